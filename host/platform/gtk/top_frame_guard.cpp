#include "top_frame_guard.hpp"

#include <algorithm>
#include <cstddef>

#include <nlohmann/json.hpp>

#include "host/url.hpp"

namespace host::gtk {
namespace {

// WebKitGTK's code for a load a content blocker stopped (WebKitPolicyError has no name
// for it).
constexpr int kBlockedByContentBlocker = 104;
// Bounds on one window's rules: beyond them a refused navigation is refused everywhere.
constexpr std::size_t kMaxAddresses = 256;
constexpr std::size_t kMaxAddressLength = 2048;

// The address a rule is about: without its fragment, which never reaches a server. Empty
// when no rule can stand for it: only http(s) addresses of printable ASCII (as the engine
// serialises them) are let into sub-frames.
std::string rule_key(const std::string& address) {
  const std::string key = address.substr(0, address.find('#'));
  if (key.size() > kMaxAddressLength) return {};
  for (char c : key)
    if (c <= 0x20 || c >= 0x7f) return {};
  const auto parsed = url::parse(key);
  if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return {};
  return key;
}

// A content-blocker URL filter (a small regular-expression language) matching exactly
// this address, with or without a fragment.
std::string exact_filter(const std::string& key) {
  std::string filter = "^";
  for (char c : key) {
    if (std::string_view(".*+?^$[](){}|\\").find(c) != std::string_view::npos) filter += '\\';
    filter += c;
  }
  return filter + "(#.*)?$";
}

std::string rule_list(const std::vector<std::string>& keys) {
  nlohmann::json rules = nlohmann::json::array();
  for (const auto& key : keys) {
    rules.push_back({{"trigger",
                      {{"url-filter", exact_filter(key)},
                       {"resource-type", {"document"}},
                       {"load-context", {"top-frame"}}}},
                     {"action", {{"type", "block"}}}});
  }
  return rules.dump();
}

struct SaveJob {
  std::weak_ptr<TopFrameGuard> guard;
  std::vector<std::string> keys;
  std::string identifier;
};

void on_removed(GObject* store, GAsyncResult* result, gpointer) {
  // The list lives on in the content manager; a copy left in the cache is harmless.
  GErrorPtr error;
  (void)webkit_user_content_filter_store_remove_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result,
                                                       error.out());
}

}  // namespace

TopFrameGuard::TopFrameGuard(WebKitUserContentManager* content, std::string identifier,
                             const std::string& store_dir)
    : content_(content),
      identifier_(std::move(identifier)),
      store_(GObjectPtr<WebKitUserContentFilterStore>::adopt(
          webkit_user_content_filter_store_new(store_dir.c_str()))) {}

TopFrameGuard::~TopFrameGuard() {
  for (auto& w : waiting_) webkit_policy_decision_ignore(w.decision.get());
}

bool TopFrameGuard::stopped_by_guard(const GError* error) {
  return error && error->domain == WEBKIT_POLICY_ERROR && error->code == kBlockedByContentBlocker;
}

void TopFrameGuard::let_into_sub_frames(WebKitPolicyDecision* decision, const std::string& address) {
  const std::string key = rule_key(address);
  if (key.empty()) {
    webkit_policy_decision_ignore(decision);
    return;
  }
  if (in_effect_.count(key)) {
    webkit_policy_decision_use(decision);
    return;
  }
  if (std::find(wanted_.begin(), wanted_.end(), key) == wanted_.end()) {
    if (wanted_.size() >= kMaxAddresses) {
      webkit_policy_decision_ignore(decision);
      return;
    }
    wanted_.push_back(key);
  }
  // A decision left undecided would be taken as "use": each one waiting is held here and
  // always answered.
  waiting_.push_back({key, GObjectPtr<WebKitPolicyDecision>::ref(decision)});
  if (!compiling_) compile();
}

void TopFrameGuard::compile() {
  compiling_ = true;
  const std::string source = rule_list(wanted_);
  auto bytes = GBytesPtr::adopt(g_bytes_new(source.data(), source.size()));
  auto* job = new SaveJob{weak_from_this(), wanted_, identifier_};
  webkit_user_content_filter_store_save(
      store_.get(), identifier_.c_str(), bytes.get(), nullptr,
      [](GObject* store, GAsyncResult* result, gpointer data) {
        std::unique_ptr<SaveJob> job(static_cast<SaveJob*>(data));
        GErrorPtr error;
        auto filter = WebKitUserContentFilterPtr::adopt(webkit_user_content_filter_store_save_finish(
            WEBKIT_USER_CONTENT_FILTER_STORE(store), result, error.out()));
        if (auto guard = job->guard.lock()) guard->compiled(filter.get(), job->keys);
        if (!filter) return;
        webkit_user_content_filter_store_remove(WEBKIT_USER_CONTENT_FILTER_STORE(store),
                                                job->identifier.c_str(), nullptr, on_removed, nullptr);
      },
      job);
}

void TopFrameGuard::compiled(WebKitUserContentFilter* filter, const std::vector<std::string>& keys) {
  compiling_ = false;
  if (filter) {
    // A list of the same identifier replaces the one before, which it contains.
    webkit_user_content_manager_add_filter(content_, filter);
    in_effect_ = std::set<std::string>(keys.begin(), keys.end());
  } else {
    // The addresses this list was for stay refused everywhere.
    std::erase_if(wanted_, [&](const std::string& key) {
      return !in_effect_.count(key) && std::find(keys.begin(), keys.end(), key) != keys.end();
    });
  }
  std::vector<Waiting> still;
  for (auto& w : waiting_) {
    if (in_effect_.count(w.key))
      webkit_policy_decision_use(w.decision.get());
    else if (std::find(wanted_.begin(), wanted_.end(), w.key) == wanted_.end())
      webkit_policy_decision_ignore(w.decision.get());
    else
      still.push_back(std::move(w));
  }
  waiting_ = std::move(still);
  if (!waiting_.empty()) compile();
}

}  // namespace host::gtk
