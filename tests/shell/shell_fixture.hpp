// The whole shell on the headless backend: the real builder, facilities and hooks, with
// state files written before start-up and everything observable afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "config.hpp"
#include "host/detail/app_core.hpp"
#include "host/detail/menu_tree.hpp"
#include "host/headless.hpp"
#include "startup.hpp"
#include "state.hpp"

namespace talvo::testing {

using Files = std::map<std::string, std::string>;

class Shell {
 public:
  using Prepare = std::function<void(host::headless::HeadlessBackend&, host::headless::FakeEnvironment&)>;
  using Configure = std::function<void(host::Context&)>;

  // The update check is held back (the last one is "now") and its endpoint is on loopback,
  // so no test reaches the network; the update tests set both themselves.
  explicit Shell(Files files = {}, Prepare prepare = {}, Configure configure = {},
                 host::UpdaterOptions updater = updater_options()) {
    auto& pv = process_values();
    pv.last_active = 0;
    pv.recreate_call_window = false;
    auto backend = std::make_unique<host::headless::HeadlessBackend>();
    auto environment = std::make_unique<host::headless::FakeEnvironment>();
    backend_ = backend.get();
    environment_ = environment.get();
    roaming_ = environment->base_dir(host::DataDir::roaming).value() / kIdentifier;
    local_ = environment->base_dir(host::DataDir::local).value() / kIdentifier;
    if (!files.empty()) std::filesystem::create_directories(roaming_);
    for (const auto& [name, content] : files) std::ofstream(roaming_ / name, std::ios::binary) << content;
    pv.last_update_check = static_cast<uint64_t>(environment->clock().unix_seconds());
    if (prepare) prepare(*backend, *environment);
    auto context = build_app_context(host::EmbeddedAssetSetData{});
    context->config.facilities["updater"]["endpoints"] = {"https://127.0.0.1:9/latest.json"};
    if (configure) configure(*context);
    auto app = make_builder(std::move(updater))
                   .build(std::move(context.value()), std::move(backend), std::move(environment));
    if (!app) throw std::runtime_error(app.error().message);
    app_.emplace(app.value());
    host::run(*app_);
  }

  host::headless::HeadlessBackend& backend() { return *backend_; }
  host::headless::FakeEnvironment& environment() { return *environment_; }
  host::App& app() { return *app_; }
  const std::filesystem::path& roaming() const { return roaming_; }
  const std::filesystem::path& local() const { return local_; }
  void pump() { backend_->pump(); }

  // A state file's content, or nothing when it does not exist.
  std::optional<std::string> file(const std::string& name) const {
    std::ifstream in(roaming_ / name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  CloudList clouds() { return app_->state<Clouds>().get(); }
  // The text of the installed menu bar's item with this id, or nothing.
  std::optional<std::string> menu_text(const std::string& id) const {
    std::optional<std::string> text;
    if (const auto& bar = backend_->installed_menu())
      host::for_each_menu_item(bar->items, [&](const host::MenuItem& item) {
        if (item.id == id) text = item.text;
      });
    return text;
  }
  host::headless::WindowRecord* window(const std::string& label) { return backend_->window(label); }

 private:
  host::headless::HeadlessBackend* backend_ = nullptr;
  host::headless::FakeEnvironment* environment_ = nullptr;
  std::optional<host::App> app_;
  std::filesystem::path roaming_;
  std::filesystem::path local_;
};

}  // namespace talvo::testing
