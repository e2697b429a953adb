// The host parser: domains (to ASCII through UTS #46), IPv4, IPv6 and opaque hosts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/url.hpp"

namespace host::url::detail {

struct Host {
  HostKind kind;
  std::string serialized;  // IPv6 in brackets
};

// input is UTF-8 (the parser's buffer). is_opaque: the URL is not special.
std::optional<Host> parse_host(std::string_view input, bool is_opaque);

// Domain to ASCII with beStrict false; input is UTF-8 (already percent-decoded).
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace host::url::detail
