// The compiled application configuration and the context the application is built from.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/icon.hpp"
#include "host/permissions.hpp"
#include "host/semver.hpp"

namespace host {

class EmbeddedAssetSet;

// A window of the configuration. The defaults are the framework's.
struct WindowConfig {
  std::string label = "main";
  std::string url = "index.html";
  std::string title = "host window";
  double width = 800;
  double height = 600;
  bool create = true;  // created when the application is built
  std::optional<std::string> additional_browser_args;
};

struct BuildConfig {
  std::string frontend_dist;
  std::vector<std::string> icons;
};

struct SecurityConfig {
  std::optional<std::string> csp;  // none: pages go out without a policy
  bool freeze_prototype = false;
  bool asset_protocol = false;  // no local-file protocol
  bool isolation = false;       // plain page pattern, no isolation frame
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  BuildConfig build;
  SecurityConfig security;
  // One settings object per facility that needs one, keyed by the facility's name.
  std::map<std::string, nlohmann::json> facilities;
};

struct PackageInfo {
  std::string name;
  Semver version;
  std::string description;
  std::string package_name;
  // The packaging's kind, as recorded when the program was packaged ("deb", …).
  std::string bundle_type = "unknown";
};

// Everything the application is built from; created once on its own thread and
// read-only afterwards.
struct Context {
  AppConfig config;
  PackageInfo package;
  std::optional<Icon> default_icon;
  std::shared_ptr<const EmbeddedAssetSet> assets;
  Capability capability;
  // The facilities' global page scripts; absent, not empty, when none are configured.
  std::optional<std::vector<std::string>> global_page_scripts;
};

}  // namespace host
