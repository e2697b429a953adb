// The hand-over reader on arbitrary bytes, fed in pieces as a socket delivers them: never
// a crash, never memory beyond what arrived, and every frame it accepts encodes back to
// the very same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "handoff_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;  // the size of each read
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  host::HandoffReader reader;
  size_t used = 0;
  while (reader.state() == host::HandoffReader::State::reading && used < input.size()) {
    const size_t n = std::min({piece, reader.wanted(), input.size() - used});
    reader.feed(input.substr(used, n));
    used += n;
  }
  if (reader.state() == host::HandoffReader::State::complete) {
    auto again = host::encode_handoff(reader.message());
    if (!again || *again != input.substr(0, used)) std::abort();
  }

  // The body decoder alone: what it accepts, the encoder writes back behind its length.
  if (auto body = host::decode_handoff_body(input)) {
    auto again = host::encode_handoff(*body);
    if (!again || std::string_view(*again).substr(4) != input) std::abort();
  }
  return 0;
}
