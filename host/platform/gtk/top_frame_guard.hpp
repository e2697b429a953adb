// Keeps the navigations the filters refused out of a window's top frame, while its
// sub-frames may still show them.
//
// The filters are about a page navigating itself, but WebKitGTK asks the same navigation
// policy for every frame and does not say which frame a navigation is for (2.50 has no
// such call on the navigation action). Its content blockers do tell a top-frame document
// load from a sub-frame's, before any request is sent. So a refused http(s) navigation
// first becomes a content-blocker rule for the top frame, and only then goes ahead: an
// iframe loads it, the top frame never sends it. Whatever cannot be handled so (another
// scheme, an address too long for a rule, a rule list that could not be made) is refused
// everywhere, as before.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "glib_ptr.hpp"

namespace host::gtk {

class TopFrameGuard : public std::enable_shared_from_this<TopFrameGuard> {
 public:
  // The guard adds its rule list to `content` (which must outlive it) under `identifier`;
  // compiled lists live under `store_dir` only while they are being handed over.
  TopFrameGuard(WebKitUserContentManager* content, std::string identifier, const std::string& store_dir);
  ~TopFrameGuard();  // navigations still waiting are refused
  TopFrameGuard(const TopFrameGuard&) = delete;
  TopFrameGuard& operator=(const TopFrameGuard&) = delete;

  // Takes over a navigation decision the filters refused: it goes ahead once `address` is
  // blocked in the top frame, or is refused when that cannot be done.
  void let_into_sub_frames(WebKitPolicyDecision* decision, const std::string& address);

  // Whether a failed load is one the guard's rules stopped in the top frame.
  static bool stopped_by_guard(const GError* error);

 private:
  struct Waiting {
    std::string key;
    GObjectPtr<WebKitPolicyDecision> decision;
  };

  void compile();
  void compiled(WebKitUserContentFilter* filter, const std::vector<std::string>& addresses);

  WebKitUserContentManager* content_;
  std::string identifier_;
  GObjectPtr<WebKitUserContentFilterStore> store_;
  std::vector<std::string> wanted_;  // every address the rules are to block, in order
  std::set<std::string> in_effect_;  // those the list now in the content manager blocks
  std::vector<Waiting> waiting_;
  bool compiling_ = false;
};

}  // namespace host::gtk
