// The built-in facilities, seen by their handles (host/facilities.hpp).
#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/app.hpp"
#include "host/facilities.hpp"

namespace host {

struct AppCore;

// The page scripts embedded at build time from host/core/scripts.
namespace page_scripts {
std::string_view opener();
std::string_view dialog();
}  // namespace page_scripts

class DeepLinkFacility final : public Facility {
 public:
  std::string name() const override { return facility_names::deep_link; }
  Result<void> setup(App& app) override;
  std::vector<FacilityCommand> commands() override;

  std::vector<std::string> schemes;
  std::mutex mutex;
  std::optional<std::vector<std::string>> current;
  OpenUrlsListener listener;

  // The arguments that parse as links of a configured scheme, as parsed addresses.
  std::vector<std::string> links_in(const std::vector<std::string>& args, size_t first) const;
};

class GlobalShortcutFacility final : public Facility {
 public:
  explicit GlobalShortcutFacility(ShortcutHandler handler) : handler(std::move(handler)) {}
  std::string name() const override { return facility_names::global_shortcut; }
  std::vector<FacilityCommand> commands() override;

  ShortcutHandler handler;
  mutable std::mutex mutex;
  std::vector<Shortcut> registered;
};

class DialogFacility final : public Facility {
 public:
  std::string name() const override { return facility_names::dialog; }
  std::optional<std::string> page_script() const override { return std::string(page_scripts::dialog()); }
  std::vector<FacilityCommand> commands() override;
};

class OpenerFacility final : public Facility {
 public:
  std::string name() const override { return facility_names::opener; }
  std::optional<std::string> page_script() const override { return std::string(page_scripts::opener()); }
  std::vector<FacilityCommand> commands() override;
};

class ClipboardFacility final : public Facility {
 public:
  std::string name() const override { return facility_names::clipboard; }
  std::vector<FacilityCommand> commands() override;
};

// Command names the catalogue knows but that no page may run.
std::vector<FacilityCommand> names_only(std::initializer_list<const char*> names);

template <class F>
F* facility_of(const std::shared_ptr<AppCore>& app, const char* name);

}  // namespace host
