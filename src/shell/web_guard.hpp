// Keeps every page on the local origin: no http or https address, and of the local scheme
// only the local origin itself.
#pragma once

#include <memory>

#include "host/facility.hpp"
#include "host/url.hpp"
#include "host/window.hpp"

namespace talvo {

bool web_guard_allows(const host::Window& window, const host::url::Url& target);

// The facility "web-guard": one navigation filter, nothing else.
std::unique_ptr<host::Facility> web_guard_facility();

}  // namespace talvo
