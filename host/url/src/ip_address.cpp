/*
 * Parses and serialises the two kinds of IP host address in the URL Standard. The IPv4 parser
 * splits a domain on dots and reads each part with the number parser, which accepts decimal, octal
 * after a leading 0, and hex after 0x. It then packs the parts into 32 bits, the last part filling
 * every byte the others leave. ends_in_a_number decides beforehand whether a domain goes down that
 * path at all. The IPv6 parser walks the text with a pointer into eight 16-bit pieces, handling
 * one "::" compression and a dotted IPv4 tail, and the serialisers turn both forms back into
 * canonical text.
 */
#include "ip_address.hpp"

#include <utility>
#include <vector>

namespace host::url::detail {

namespace {

// Values at or above 2^32 are all equally out of range; saturating there keeps the
// arithmetic exact for the comparisons the parser makes, however long the digits run.
constexpr std::uint64_t kIpv4Saturation = std::uint64_t{1} << 32;

// One parsed part: its value, saturated at 2^32, and whether it was written in hex or octal.
// parse_ipv4 reads only the value, and ends_in_a_number only whether parsing succeeded.
struct Ipv4Number {
  std::uint64_t value;
  bool validation_error;
};

int digit_value(char c, int radix) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  // A digit at or above the radix, such as '8' in octal or 'a' in decimal, gives -1 like any other
  // non-digit.
  return value < radix ? value : -1;
}

// The IPv4 number parser.
// https://url.spec.whatwg.org/#ipv4-number-parser
std::optional<Ipv4Number> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;                                              // 1
  bool validation_error = false;                                                       // 2
  int radix = 10;                                                                      // 3
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {  // 4
    validation_error = true;
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {  // 5
    validation_error = true;
    input.remove_prefix(1);
    radix = 8;
  }
  // Only "0x" or "0X" with nothing after it reaches this point, since the octal branch needs two
  // characters and keeps one; it reads as zero.
  if (input.empty()) return Ipv4Number{0, true};  // 6
  std::uint64_t output = 0;
  for (char c : input) {  // 7-8
    const int digit = digit_value(c, radix);
    if (digit < 0) return std::nullopt;
    output = output * radix + digit;
    // Once output passes 2^32 it is held there, so the next output * 16 + 15 cannot overflow 64
    // bits, however many digits follow.
    if (output > kIpv4Saturation) output = kIpv4Saturation;
  }
  return Ipv4Number{output, validation_error};  // 9
}

std::vector<std::string_view> split_on_dots(std::string_view input) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = input.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(input.substr(start));
      return parts;
    }
    parts.push_back(input.substr(start, dot - start));
    start = dot + 1;
  }
}

std::uint64_t power_of_256(std::size_t exponent) {
  return std::uint64_t{1} << (8 * exponent);
}

int hex_value(char c) {
  return digit_value(c, 16);
}

}  // namespace

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool ends_in_a_number(std::string_view input) {
  // 1-2: the last item of the dot-split, ignoring one trailing empty item.
  if (input.empty()) return false;
  // Drops a single trailing dot, as the standard drops a single trailing empty item. "1.2.3."
  // checks "3", but "1.2.3.." checks "", which is not a number.
  if (input.back() == '.') input.remove_suffix(1);
  const std::size_t dot = input.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);       // 3
  // An all-decimal last label such as "4" decides at once. Otherwise the number parser decides:
  // "0x1f" counts, while "com" or "0xg" does not.
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;  // 4
  return parse_ipv4_number(last).has_value();                                                        // 5-6
}

// The IPv4 parser.
// https://url.spec.whatwg.org/#concept-ipv4-parser
std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_on_dots(input);      // 1
  // "1.2.3.4." becomes four parts, and a lone empty part is kept, so parts is never empty here.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();  // 2
  if (parts.size() > 4) return std::nullopt;                       // 3
  std::vector<std::uint64_t> numbers;                              // 4
  for (std::string_view part : parts) {                            // 5
    const auto result = parse_ipv4_number(part);
    if (!result) return std::nullopt;
    numbers.push_back(result->value);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {  // 7 (6 is a validation error only)
    if (numbers[i] > 255) return std::nullopt;
  }
  if (numbers.back() >= power_of_256(5 - numbers.size())) return std::nullopt;  // 8
  std::uint64_t ipv4 = numbers.back();                                          // 9
  numbers.pop_back();                                                           // 10
  for (std::size_t counter = 0; counter < numbers.size(); ++counter) {          // 11-12
    // Counter 0 is the most significant byte, so earlier parts land in the higher bytes.
    ipv4 += numbers[counter] * power_of_256(3 - counter);
  }
  return static_cast<std::uint32_t>(ipv4);  // 13
}

// The IPv6 parser. Works on bytes: any non-ASCII byte is an invalid code point anyway.
// https://url.spec.whatwg.org/#concept-ipv6-parser
std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  constexpr int kEof = -1;
  Ipv6Address address{};                // 1
  std::size_t piece_index = 0;          // 2
  std::optional<std::size_t> compress;  // 3
  std::size_t pointer = 0;              // 4
  // Returns the byte as a non-negative int, or kEof past the end, so comparisons with characters
  // and with EOF never mix signedness.
  const auto c = [&]() -> int {
    return pointer < input.size() ? static_cast<unsigned char>(input[pointer]) : kEof;
  };
  const auto remaining_starts_with = [&](char x) {
    return pointer + 1 < input.size() && input[pointer + 1] == x;
  };

  if (c() == ':') {                                        // 5
    if (!remaining_starts_with(':')) return std::nullopt;  // 5.1
    pointer += 2;                                          // 5.2
    // A leading "::" reserves piece 0. For "::1", compress is 1 and piece 1 gets 1; step 7 then
    // moves that piece to position 7.
    compress = ++piece_index;                              // 5.3
  }
  while (c() != kEof) {                         // 6
    if (piece_index == 8) return std::nullopt;  // 6.1
    if (c() == ':') {                           // 6.2
      // A second "::" anywhere fails, since compress is already set.
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;  // 6.3
    int length = 0;
    while (length < 4 && c() != kEof && hex_value(static_cast<char>(c())) >= 0) {  // 6.4
      value = value * 0x10 + hex_value(static_cast<char>(c()));
      ++pointer;
      ++length;
    }
    if (c() == '.') {                            // 6.5
      if (length == 0) return std::nullopt;      // 6.5.1
      pointer -= length;                         // 6.5.2
      // The dotted tail needs two free pieces, so it must start at piece 6 or earlier.
      if (piece_index > 6) return std::nullopt;  // 6.5.3
      int numbers_seen = 0;                      // 6.5.4
      while (c() != kEof) {                      // 6.5.5
        std::optional<unsigned> ipv4_piece;      // 6.5.5.1
        if (numbers_seen > 0) {                  // 6.5.5.2
          if (c() != '.' || numbers_seen >= 4) return std::nullopt;
          ++pointer;
        }
        if (c() == kEof || c() < '0' || c() > '9') return std::nullopt;  // 6.5.5.3
        while (c() != kEof && c() >= '0' && c() <= '9') {                // 6.5.5.4
          const unsigned number = static_cast<unsigned>(c() - '0');
          if (ipv4_piece && *ipv4_piece == 0) return std::nullopt;  // no leading zeros
          ipv4_piece = ipv4_piece ? *ipv4_piece * 10 + number : number;
          if (*ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);  // 6.5.5.5
        ++numbers_seen;                                                              // 6.5.5.6
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;                   // 6.5.5.7
      }
      if (numbers_seen != 4) return std::nullopt;  // 6.5.6
      // The dotted tail must end the address, so the outer loop stops here.
      break;                                       // 6.5.7
    } else if (c() == ':') {                       // 6.6
      ++pointer;
      // A single ':' at the very end fails; a trailing "::" gets here with another ':' still to
      // read.
      if (c() == kEof) return std::nullopt;
    } else if (c() != kEof) {  // 6.7
      return std::nullopt;
    }
    // Reached after a ':' separator or at EOF after hex digits, so the last piece before the end
    // is stored here too.
    address[piece_index] = static_cast<std::uint16_t>(value);  // 6.8
    ++piece_index;                                             // 6.9
  }
  if (compress) {  // 7
    // Moves the pieces written after the compression point to the end of the address. It works
    // from the back, so no piece is overwritten before it moves. For "1::2", compress is 2 and
    // piece_index is 3, and one swap puts 2 in piece 7, giving 1:0:0:0:0:0:0:2.
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {  // 8
    // Without "::" all eight pieces must have been written.
    return std::nullopt;
  }
  return address;  // 9
}

// https://url.spec.whatwg.org/#concept-ipv4-serializer
std::string serialize_ipv4(std::uint32_t address) {
  std::string output;
  for (int shift = 24; shift >= 0; shift -= 8) {
    output += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) output.push_back('.');
  }
  return output;
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer
std::string serialize_ipv6(const Ipv6Address& address) {
  // 2: the first longest run of two or more zero pieces is compressed.
  std::optional<std::size_t> compress;
  // Starting at 1 means a lone zero piece is never compressed, and the strict > keeps the first of
  // equally long runs. Example: [1,0,0,2,0,0,0,3] compresses at 4, giving "1:0:0:2::3".
  std::size_t longest = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > longest) {
      longest = end - i;
      compress = i;
    }
    i = end;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string output;
  bool ignore0 = false;                                                // 3
  for (std::size_t piece_index = 0; piece_index < 8; ++piece_index) {  // 4
    if (ignore0 && address[piece_index] == 0) continue;                // 4.1
    ignore0 = false;                                                   // 4.2
    if (compress == piece_index) {                                     // 4.3
      // At piece 0 no colon has been written yet, so "::" is needed. Elsewhere the previous piece
      // already wrote its ':', so one more makes "::".
      output += piece_index == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const std::uint16_t piece = address[piece_index];  // 4.4: shortest lowercase hex
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      // The shift == 0 case keeps a single "0" for a zero piece that is not compressed.
      if (digit != 0 || started || shift == 0) {
        output.push_back(kHex[digit]);
        started = true;
      }
    }
    if (piece_index != 7) output.push_back(':');  // 4.5
  }
  return output;
}

}  // namespace host::url::detail
