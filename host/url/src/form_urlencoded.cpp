// The application/x-www-form-urlencoded parser.
#include "host/url.hpp"
#include "percent_encoding.hpp"
#include "utf8.hpp"

namespace host::url {

namespace {

// Turns '+' into space before percent-decoding, so a bare '+' becomes ' ' while an encoded "%2B"
// still decodes to '+'. The decoded bytes are then made valid UTF-8.
std::string decode_form_part(std::string_view part) {
  std::string bytes(part);
  for (char& c : bytes) {  // 3.4
    if (c == '+') c = ' ';
  }
  return detail::utf8_sanitize(detail::percent_decode_bytes(bytes));  // 3.5
}

}  // namespace

// https://url.spec.whatwg.org/#concept-urlencoded-parser
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view input) {
  std::vector<std::pair<std::string, std::string>> output;  // 2
  std::size_t start = 0;
  // The <= reads the piece after the last '&'. Setting start to end + 1 past the final piece ends
  // the loop. Empty input gives one empty piece, which is skipped, so the result is empty.
  while (start <= input.size()) {  // 1, 3: each piece between '&'s
    std::size_t end = input.find('&', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view bytes = input.substr(start, end - start);
    start = end + 1;
    if (bytes.empty()) continue;                 // 3.1
    const std::size_t equals = bytes.find('=');  // 3.2-3.3
    const std::string_view name = bytes.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : bytes.substr(equals + 1);
    output.emplace_back(decode_form_part(name), decode_form_part(value));  // 3.6
  }
  return output;  // 4
}

}  // namespace host::url
