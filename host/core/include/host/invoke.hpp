// One call from a page through the bridge. Copyable: an asynchronous command keeps a
// copy and answers later from any thread; the first answer wins.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/window.hpp"

namespace host {

class App;

// Receives the page's answer. Backends supply it; the core wraps it.
using Responder = std::function<void(bool ok, const nlohmann::json& value_or_message)>;

class Invoke {
 public:
  Invoke(std::shared_ptr<struct AppCore> app, Window window, std::string command, nlohmann::json args,
         Responder responder);

  const std::string& command() const;
  const nlohmann::json& args() const;
  const Window& window() const;
  App app() const;

  void resolve(nlohmann::json value) const;
  void reject(std::string message) const;
  // The one rejection for arguments that are missing or of the wrong type:
  // "invalid args for command <command>: <what>".
  void reject_invalid_args(const std::string& what) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

using InvokeHandler = std::function<bool(Invoke&)>;

}  // namespace host
