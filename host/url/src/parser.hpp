// The basic URL parser (without a state override: this library has no setters).
#pragma once

#include <optional>
#include <string_view>

#include "host/url.hpp"

namespace host::url::detail {

// input is UTF-8; invalid bytes are read as U+FFFD.
std::optional<UrlRecord> basic_url_parse(std::string_view input, const UrlRecord* base);

}  // namespace host::url::detail
