// IPv4 and IPv6 addresses: the URL Standard's parsers and serialisers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host::url::detail {

using Ipv6Address = std::array<std::uint16_t, 8>;

// Whether a domain's last label makes it an IPv4 address to parse (or fail).
bool ends_in_a_number(std::string_view input);

std::optional<std::uint32_t> parse_ipv4(std::string_view input);
std::optional<Ipv6Address> parse_ipv6(std::string_view input);

std::string serialize_ipv4(std::uint32_t address);
std::string serialize_ipv6(const Ipv6Address& address);  // without brackets

}  // namespace host::url::detail
