/*
 * Assembles the configuration compiled into the program and, from it, the context the builder
 * consumes. app_config fills in the identity, the one main window, the bundle paths, and the
 * deep-link and updater facility settings. build_app_context adds a boxed copy of the asset
 * description, the decoded default icon, package information parsed from the version string, and
 * the resolved capability. It returns an error only when the version does not parse or the
 * capability step fails.
 */
#include "config.hpp"

#include "build_settings.hpp"
#include "embedded_icons.hpp"
#include "page_permissions.hpp"

namespace talvo {

const char* update_endpoint() {
  return build_settings::kUpdateEndpoint;
}
const char* update_public_key() {
  return build_settings::kUpdatePublicKey;
}

host::UpdaterOptions updater_options() {
  host::UpdaterOptions options;
  // An empty bundle-type setting leaves the options' default in place, so only a non-empty string
  // is applied.
  if (*build_settings::kBundleType) options.bundle_type = build_settings::kBundleType;
  return options;
}

host::AppConfig app_config() {
  host::AppConfig config;
  config.product_name = kProductName;
  config.version = kVersion;
  config.identifier = kIdentifier;

  host::WindowConfig main_window;  // the framework's defaults but for two settings
  main_window.label = "main";
  main_window.url = "index.html";
  main_window.create = false;
  main_window.additional_browser_args = kMainAdditionalBrowserArgs;
  config.windows.push_back(main_window);

  config.build.frontend_dist = "../www";
  config.build.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                        "icons/icon.ico"};

  config.facilities["deep-link"] = {{"desktop", {{"schemes", {kLinkScheme}}}}};
  config.facilities["updater"] = {{"endpoints", {update_endpoint()}}, {"pubkey", update_public_key()}};
  return config;
}

host::Result<host::Context> build_app_context(const host::EmbeddedAssetSetData& assets) {
  host::Context context;
  context.config = app_config();

  // The set keeps pointing into its own boxed copy of the description.
  struct Box {
    host::EmbeddedAssetSetData data;
    host::EmbeddedAssetSet set;
    // Declaration order matters: data is constructed before set, so set is built over the box's
    // own copy and not over the caller's assets.
    explicit Box(const host::EmbeddedAssetSetData& d) : data(d), set(data) {}
  };
  auto box = std::make_shared<Box>(assets);
  // The aliasing constructor shares ownership of the whole Box while pointing at its set, so the
  // copied data lives as long as any holder of context.assets.
  context.assets = std::shared_ptr<const host::EmbeddedAssetSet>(box, &box->set);

  // Without a usable icon the context has none and start-up goes on.
  if (auto icon = host::decode_png(embedded_icons::app_icon()))
    context.default_icon = std::move(icon.value());

  // kVersion "1.59.0" parses; a string that does not parse returns invalid_argument with the
  // string in the message.
  auto version = host::Semver::parse(context.config.version);
  if (!version)
    return host::error(host::ErrorKind::invalid_argument, "invalid version " + context.config.version);
  context.package = host::PackageInfo{kProductName, *version, kDescription, kPackageName};
  // The package takes the same bundle type the updater is given, so the two agree.
  context.package.bundle_type = updater_options().bundle_type;

  context.capability = HOST_TRY(resolve_capability());
  return context;
}

}  // namespace talvo
