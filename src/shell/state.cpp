/*
 * Builds the link state's three page queues, each given the script that delivers one of its items.
 * Also holds the process-wide values and the principal lookup.
 */
#include "state.hpp"

#include "page_scripts.hpp"

namespace talvo {

DeepLinkState::DeepLinkState()
    : pending_auth_links([](const ParsedAuthLink& link) { return auth_link_js(link.cloud, link.secret); }),
      pending_targets([](const std::string& target) { return set_hash_js(target); }),
      pending_calls([](const std::string& text) { return dispatch_event_js("talvo-call", text); },
                    [](const std::string& text) { return kept_call_js(text); }) {}

ProcessValues& process_values() {
  // A function-local static, made once on first use and the same object for the whole process.
  static ProcessValues values;
  return values;
}

uint32_t principal_index(const host::App& app) {
  return app.state<Clouds>().with([](CloudList& c) { return c.principal; });
}

}  // namespace talvo
