// Facilities extend the framework: each has a name and may bring a page script, a
// navigation filter, a set-up step run while the application is built, and commands
// that pages call as "host:<owner>.<command>" under the permission check.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/invoke.hpp"
#include "host/permissions.hpp"
#include "host/result.hpp"

namespace host {

namespace url {
class Url;
}

class App;

struct FacilityCommand {
  std::string name;  // full name, "host:<owner>.<command>"
  std::function<void(Invoke&, const CallScopes&)> run;
};

class Facility {
 public:
  virtual ~Facility() = default;
  virtual std::string name() const = 0;
  virtual std::optional<std::string> page_script() const { return std::nullopt; }
  virtual bool has_navigation_filter() const { return false; }
  virtual bool allows_navigation(const Window& /*window*/, const url::Url& /*target*/) const { return true; }
  // Runs in registration order while the application is built.
  virtual Result<void> setup(App& /*app*/) { return {}; }
  virtual std::vector<FacilityCommand> commands() { return {}; }
};

}  // namespace host
