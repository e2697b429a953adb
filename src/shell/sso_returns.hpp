// The SSO part of DeepLinkState: which pages are ready for sign-in returns, and the one
// return kept for a page that is not. The callers hold the SSO part's lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state.hpp"

namespace talvo {

// Removes every element equal to the label, keeping the order of the others.
void forget_webview_label(std::vector<std::string>& labels, std::string_view label);

// True when the page of this label is ready, so the return is to be delivered now (nothing
// is stored); otherwise the return becomes the one pending return, replacing any earlier
// one whichever window it was for, and the answer is false.
bool deliver_or_store_sso(SsoPart& sso, std::string_view label, std::string payload);

// What the page of this label asks for when it is ready: marks it ready (once) and takes
// the pending return when it carries this label; a return for another window stays.
std::optional<std::string> take_sso_return_for(SsoPart& sso, std::string_view label);

}  // namespace talvo
