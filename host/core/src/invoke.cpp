/*
 * Invoke carries one bridge call from a page to its handler. The command, args, calling window and
 * app live in one shared State, so every copy of an Invoke answers the same call. Whichever copy
 * first calls resolve or reject sends the answer, the responder runs at most once, and later
 * answers are dropped.
 */
#include "host/invoke.hpp"

#include <atomic>

#include "host/app.hpp"
#include "host/detail/app_core.hpp"

namespace host {

struct Invoke::State {
  std::shared_ptr<AppCore> app;
  Window window;
  std::string command;
  nlohmann::json args;
  Responder responder;
  std::atomic<bool> answered{false};
};

Invoke::Invoke(std::shared_ptr<AppCore> app, Window window, std::string command, nlohmann::json args,
               Responder responder)
    : state_(std::make_shared<State>()) {
  state_->app = std::move(app);
  state_->window = std::move(window);
  state_->command = std::move(command);
  state_->args = std::move(args);
  state_->responder = std::move(responder);
}

const std::string& Invoke::command() const {
  return state_->command;
}
const nlohmann::json& Invoke::args() const {
  return state_->args;
}
const Window& Invoke::window() const {
  return state_->window;
}
App Invoke::app() const {
  return App(state_->app);
}
void Invoke::reject_invalid_args(const std::string& what) const {
  reject("invalid args for command " + state_->command + ": " + what);
}

bool Invoke::answered() const {
  return state_->answered.load();
}

void Invoke::resolve(nlohmann::json value) const {
  // exchange returns the old value, so only the first of any concurrent resolve or reject calls
  // sees false and goes on.
  if (state_->answered.exchange(true)) return;
  state_->responder(true, value);
}

void Invoke::reject(std::string message) const {
  if (state_->answered.exchange(true)) return;
  state_->responder(false, nlohmann::json(std::move(message)));
}

}  // namespace host
