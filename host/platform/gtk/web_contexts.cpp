#include "web_contexts.hpp"

#include <system_error>

#include "host/local_origin.hpp"
#include "local_scheme.hpp"

namespace host::gtk {

Result<WebKitWebContext*> WebContexts::for_directory(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::path key = std::filesystem::weakly_canonical(std::filesystem::absolute(dir, ec), ec);
  if (ec || key.empty()) return error("unusable web data directory " + dir.string());
  for (const auto& e : entries_)
    if (e.dir == key) return e.context.get();

  std::filesystem::create_directories(key, ec);
  if (ec) return error("cannot create the web data directory " + key.string() + ": " + ec.message());

  const std::string data_dir = key.string();
  const std::string cache_dir = (key / "cache").string();
  auto data = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  auto context =
      GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(data.get()));

  register_local_scheme(context.get(), assets_);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, kLocalScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kLocalScheme);

  entries_.push_back(Entry{key, std::move(data), context});
  return context.get();
}

}  // namespace host::gtk
