// Whether an instance window's page can be handed things at once. It can from the finish of
// its load until the next navigation starts or the window goes.
#pragma once

#include <cstdint>
#include <string_view>

#include "state.hpp"

namespace talvo {

// The window's page is going (a navigation starts) or gone (the window was destroyed): what
// comes for it from now on waits for its next page, which must also ask again for a sign-in
// return. Two lock sections, one after the other.
void forget_page(DeepLinkState& links, uint32_t index, std::string_view label);

}  // namespace talvo
