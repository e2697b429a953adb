// Keeps every page on the local origin: http and https only for its host.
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
