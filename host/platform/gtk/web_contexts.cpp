/*
 * Hands out WebKit web contexts, one per web data directory, and reuses the one already made for
 * the same place. for_directory turns the asked directory into its canonical, writable form and
 * builds a persistent context there; when the directory is missing or unusable it falls back to an
 * in-memory context and warns once. add sets up each new context (local scheme, downloads) and
 * keeps it in entries_.
 */
#include "web_contexts.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "downloads.hpp"
#include "host/local_origin.hpp"
#include "local_scheme.hpp"

namespace host::gtk {
namespace {

// The directory made and writable, under the name it is kept by.
Result<std::filesystem::path> usable_directory(const std::filesystem::path& dir) {
  std::error_code ec;
  // Made absolute first so that weakly_canonical resolves a relative name against the current
  // directory; the canonical path becomes the key, so two spellings of one directory share a
  // context.
  std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
  if (ec) return error(ErrorKind::io, ec.message());
  std::filesystem::path key = std::filesystem::weakly_canonical(absolute, ec);
  if (ec || key.empty()) return error(ErrorKind::not_found, ec ? ec.message() : "no such place");
  std::filesystem::create_directories(key, ec);
  if (ec) return error(ErrorKind::io, ec.message());
  if (!std::filesystem::is_directory(key, ec)) return error(ErrorKind::io, "not a directory");
  // Write and search permission on the directory itself; errno from access gives the message.
  if (::access(key.c_str(), W_OK | X_OK) != 0) return error(ErrorKind::io, std::strerror(errno));
  return key;
}

}  // namespace

WebKitWebContext* WebContexts::for_directory(const Result<std::filesystem::path>& dir) {
  if (dir) {
    // A lookup by the name as given skips the filesystem work for a directory already seen under
    // that name.
    if (WebKitWebContext* known = find(false, *dir)) return known;  // fast path: asked by its own name
    auto key = usable_directory(*dir);
    if (key) {
      // A second lookup by the canonical key: "web/../data" and "data" resolve to the same key and
      // so get the same context.
      if (WebKitWebContext* known = find(false, *key)) return known;
      const std::string data_dir = key->string();
      const std::string cache_dir = (*key / "cache").string();
      return add(
          false, *key,
          GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
              "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr)));
    }
    // told_ephemeral_ keeps the in-memory warning to the first fallback only.
    if (!told_ephemeral_)
      std::fprintf(stderr,
                   "cannot use the web data directory %s (%s): this run keeps web data in memory only\n",
                   dir->c_str(), key.error().message.c_str());
  } else if (!told_ephemeral_) {
    std::fprintf(stderr, "no web data directory (%s): this run keeps web data in memory only\n",
                 dir.error().message.c_str());
  }
  told_ephemeral_ = true;
  // In-memory contexts are keyed by the name as asked, or an empty path when there was none, so
  // repeated failures for one name reuse one context.
  const std::filesystem::path name = dir ? *dir : std::filesystem::path();
  if (WebKitWebContext* known = find(true, name)) return known;
  return add(true, name,
             GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral()));
}

WebKitWebContext* WebContexts::find(bool ephemeral, const std::filesystem::path& dir) const {
  // Both fields must match, so a persistent and an in-memory entry for the same path stay apart.
  for (const auto& e : entries_)
    if (e.ephemeral == ephemeral && e.dir == dir) return e.context.get();
  return nullptr;
}

WebKitWebContext* WebContexts::add(bool ephemeral, std::filesystem::path dir,
                                   GObjectPtr<WebKitWebsiteDataManager> data) {
  auto context =
      GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  register_local_scheme(context.get(), assets_);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, kLocalScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kLocalScheme);
  handle_downloads(context.get());
  // The entry holds the context and its data manager, which is what keeps the returned raw pointer
  // usable.
  entries_.push_back(Entry{ephemeral, std::move(dir), std::move(data), context});
  return context.get();
}

}  // namespace host::gtk
