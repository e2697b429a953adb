/*
 * Clears an instance page's ready mark and its SSO return registration, so later items wait for
 * its next page.
 */
#include "page_readiness.hpp"

#include "sso_returns.hpp"

namespace talvo {

void forget_page(DeepLinkState& links, uint32_t index, std::string_view label) {
  links.ready.with([index](std::set<uint32_t>& ready) { ready.erase(index); });
  links.sso.with([label](SsoPart& sso) { forget_webview_label(sso.ready_labels, label); });
}

}  // namespace talvo
