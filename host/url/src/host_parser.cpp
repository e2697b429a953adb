#include "host_parser.hpp"

#include <climits>

#include <unicode/uidna.h>

#include "ip_address.hpp"
#include "percent_encoding.hpp"
#include "utf8.hpp"

namespace host::url::detail {

namespace {

// https://url.spec.whatwg.org/#forbidden-host-code-point
bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// https://url.spec.whatwg.org/#forbidden-domain-code-point
bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// UTS #46 with CheckBidi, CheckJoiners and nontransitional processing; UseSTD3ASCIIRules
// is off. CheckHyphens and VerifyDnsLength are off too: ICU always checks them, so their
// errors are ignored below. An IDNA instance is immutable and safe to share.
const UIDNA* uts46() {
  static const UIDNA* const instance = [] {
    UErrorCode error = U_ZERO_ERROR;
    const UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                            UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                        &error);
    return U_SUCCESS(error) ? idna : nullptr;
  }();
  return instance;
}

constexpr std::uint32_t kIgnoredIdnaErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                             UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                             UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

std::optional<std::string> icu_to_ascii(std::string_view domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr || domain.size() > INT32_MAX / 4) return std::nullopt;
  std::string result(domain.size() * 2 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode error = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), result.data(),
                               static_cast<int32_t>(result.size()), &info, &error);
    if (error == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      result.assign(static_cast<std::size_t>(length) + 1, '\0');
      continue;
    }
    if (U_FAILURE(error) || (info.errors & ~kIgnoredIdnaErrors) != 0) return std::nullopt;
    result.resize(static_cast<std::size_t>(length));
    return result;
  }
  return std::nullopt;
}

// The opaque-host parser.
// https://url.spec.whatwg.org/#concept-opaque-host-parser
std::optional<Host> parse_opaque_host(std::string_view input) {
  for (char c : input) {  // 1
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  std::string output;  // 3 (2 is validation errors only)
  percent_encode_append(output, input, EncodeSet::c0_control);
  const HostKind kind = output.empty() ? HostKind::empty : HostKind::opaque;
  return Host{kind, std::move(output)};
}

}  // namespace

// https://url.spec.whatwg.org/#concept-domain-to-ascii
std::optional<std::string> domain_to_ascii(std::string_view domain) {
  std::optional<std::string> result;
  if (is_ascii(domain)) {
    // 1-2: for an ASCII domain ToASCII either lowercases it or fails (only on "xn--"
    // labels), and on failure an ASCII domain falls back to being lowercased, so both
    // paths give the lowercased domain; the forbidden code points are checked below.
    result.emplace(domain);
    for (char& c : *result) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  } else {
    result = icu_to_ascii(domain);     // 1
    if (!result) return std::nullopt;  // 2
  }
  if (result->empty()) return std::nullopt;  // 3.1
  for (char c : *result) {                   // 3.2
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return result;  // 4
}

// https://url.spec.whatwg.org/#concept-host-parser
std::optional<Host> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {  // 1
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return Host{HostKind::ipv6, "[" + serialize_ipv6(*address) + "]"};
  }
  if (is_opaque) return parse_opaque_host(input);  // 2
  // 3: the callers never pass an empty input here.
  const std::string domain = utf8_sanitize(percent_decode_bytes(input));  // 4
  auto ascii_domain = domain_to_ascii(domain);                            // 5
  if (!ascii_domain) return std::nullopt;                                 // 6
  if (ends_in_a_number(*ascii_domain)) {                                  // 7
    const auto ipv4 = parse_ipv4(*ascii_domain);
    if (!ipv4) return std::nullopt;
    return Host{HostKind::ipv4, serialize_ipv4(*ipv4)};
  }
  return Host{HostKind::domain, std::move(*ascii_domain)};  // 8
}

}  // namespace host::url::detail
