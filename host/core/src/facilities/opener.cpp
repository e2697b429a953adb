/*
 * Defines the opener and clipboard facilities' command lists and the calls that open an address or
 * write text through the backend. A page's open_url request is parsed and checked against the
 * call's scopes, then passed on as its serialised href to Opener::open_url. Opener::open_url, like
 * Clipboard::write_text, refuses when its facility is not registered and otherwise runs the
 * backend call through on_ui. The other commands are registered by name only.
 */
#include "builtin.hpp"
#include "host/detail/app_core.hpp"
#include "host/url.hpp"

namespace host {
namespace {

// Returns true at the first matching pattern; an empty list matches nothing.
bool any_matches(const std::vector<std::string>& patterns, const url::Url& address) {
  for (const auto& p : patterns)
    if (url::matches_url_pattern(p, address)) return true;
  return false;
}

// An address may be opened from a page when a scope allows it and none denies it.
bool scopes_allow(const CallScopes& scopes, const url::Url& address) {
  // Command scopes and the global scope are pooled; the order does not matter, because a deny in
  // any of them returns false.
  std::vector<const Scope*> all;
  for (const auto& s : scopes.command) all.push_back(&s);
  if (scopes.global) all.push_back(&*scopes.global);
  // With no scopes, or no allow match, the address is refused.
  bool allowed = false;
  for (const Scope* s : all) {
    if (any_matches(s->deny, address)) return false;
    allowed = allowed || any_matches(s->allow, address);
  }
  return allowed;
}

}  // namespace

std::vector<FacilityCommand> OpenerFacility::commands() {
  auto out = names_only({"host:opener.open_path", "host:opener.reveal_item_in_dir"});
  out.push_back(
      FacilityCommand{"host:opener.open_url", [](Invoke& call, const CallScopes& scopes) {
                        const auto& args = call.args();
                        // Rejects arguments that are not an object, lack "url", or hold a
                        // non-string value.
                        if (!args.is_object() || !args.contains("url") || !args["url"].is_string()) {
                          call.reject("invalid args for command host:opener.open_url: url must be a string");
                          return;
                        }
                        const std::string address = args["url"].get<std::string>();
                        const auto parsed = url::parse(address);
                        // An unparseable address gets the same rejection as a disallowed one.
                        if (!parsed || !scopes_allow(scopes, *parsed)) {
                          call.reject("not allowed to open url " + address);
                          return;
                        }
                        // The system's handler gets the address the scopes judged, as
                        // its serialisation: never a text it might read otherwise.
                        auto opened = call.app().opener().open_url(parsed->href());
                        if (opened) {
                          call.resolve(nullptr);
                        } else {
                          // The backend's error message is passed through to the page unchanged.
                          call.reject(opened.error().message);
                        }
                      }});
  return out;
}

std::unique_ptr<Facility> opener_facility() {
  return std::make_unique<OpenerFacility>();
}

Result<void> Opener::open_url(const std::string& address) {
  // Without the facility registered, app code cannot open addresses either.
  if (!app_->find_facility(facility_names::opener))
    return error(ErrorKind::not_found, "the opener facility is not registered");
  // Returns the backend's result as on_ui hands it back.
  return app_->on_ui([&] { return app_->backend->open_url(address); });
}

std::vector<FacilityCommand> ClipboardFacility::commands() {
  return names_only({"host:clipboard.write_text", "host:clipboard.read_text", "host:clipboard.write_html",
                     "host:clipboard.write_image", "host:clipboard.read_image", "host:clipboard.clear"});
}

std::unique_ptr<Facility> clipboard_facility() {
  return std::make_unique<ClipboardFacility>();
}

Result<void> Clipboard::write_text(const std::string& text) {
  if (!app_->find_facility(facility_names::clipboard))
    return error(ErrorKind::not_found, "the clipboard facility is not registered");
  // Like open_url: runs the backend write through on_ui and returns its result.
  return app_->on_ui([&] { return app_->backend->write_clipboard(text); });
}

}  // namespace host
