// Everything the shell knows: four records registered with the application, and three
// process-wide values. Each mutable part has a lock of its own or is atomic; no lock
// covers two parts.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/app.hpp"
#include "link_types.hpp"
#include "locked.hpp"
#include "pending_for_page.hpp"

namespace talvo {

struct InstanceRecord {
  uint32_t index = 0;
  std::string server;
  bool operator==(const InstanceRecord&) const = default;
};

struct CloudList {
  std::vector<InstanceRecord> clouds;  // in file order
  uint32_t next = 1;                   // the index the next new instance gets
  uint32_t principal = 0;
  bool operator==(const CloudList&) const = default;
};

// The instance list: one lock over all of it.
struct Clouds : Locked<CloudList> {
  using Locked<CloudList>::Locked;
};

struct PendingOAuth {
  std::string label;
  std::chrono::steady_clock::time_point since;
};

struct SsoPart {
  std::vector<std::string> ready_labels;                       // each at most once
  std::optional<std::pair<std::string, std::string>> pending;  // (label, payload)
};

struct DeepLinkState {
  DeepLinkState();
  Locked<std::optional<PendingOAuth>> pending_oauth;
  Locked<SsoPart> sso;
  Locked<std::optional<StartupAction>> startup;
  Locked<std::set<uint32_t>> ready;  // instances whose page has finished loading
  // What waits for an instance's page: its sign-in script, a route, a call-window message.
  PendingForPage<ParsedAuthLink> pending_auth_links;
  PendingForPage<std::string> pending_targets;
  PendingForPage<std::string> pending_calls;
  std::atomic<bool> principal_loaded{false};
};

// The framework keeps every check mark, found by its item's id: the records name the items.
struct TrayState {
  explicit TrayState(bool voice_mode) : voice(voice_mode) {}
  std::string text_item = "tray-text";
  std::string voice_item = "tray-voice";
  Locked<bool> voice;  // the call mode: true for voice
  std::atomic<bool> signed_in{false};
};

struct MobileView {
  std::string item = "mobile-view";  // "Format téléphone" in the menu bar
  Locked<std::pair<double, double>> saved_size{{1280.0, 800.0}};
};

// Process-wide values, plain atomics in static storage.
struct ProcessValues {
  std::atomic<uint32_t> last_active{0};
  std::atomic<bool> recreate_call_window{false};
  std::atomic<uint64_t> last_update_check{0};
};
ProcessValues& process_values();

// The principal instance of the list registered with the application.
uint32_t principal_index(const host::App& app);

}  // namespace talvo
