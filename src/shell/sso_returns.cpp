/*
 * A page becomes ready only through take_sso_return_for; after that, deliver_or_store_sso answers
 * true for it. Until then at most one return waits in pending, and it is for whichever label came
 * last.
 */
#include "sso_returns.hpp"

#include <algorithm>

namespace talvo {

void forget_webview_label(std::vector<std::string>& labels, std::string_view label) {
  std::erase_if(labels, [label](const std::string& l) { return l == label; });
}

bool deliver_or_store_sso(SsoPart& sso, std::string_view label, std::string payload) {
  if (std::find(sso.ready_labels.begin(), sso.ready_labels.end(), label) != sso.ready_labels.end())
    return true;
  sso.pending.emplace(std::string(label), std::move(payload));
  return false;
}

std::optional<std::string> take_sso_return_for(SsoPart& sso, std::string_view label) {
  if (std::find(sso.ready_labels.begin(), sso.ready_labels.end(), label) == sso.ready_labels.end())
    sso.ready_labels.emplace_back(label);
  if (!sso.pending || sso.pending->first != label) return std::nullopt;
  // The payload is moved out and then the slot is reset, so the same return is handed over at most
  // once.
  std::string payload = std::move(sso.pending->second);
  sso.pending.reset();
  return payload;
}

}  // namespace talvo
