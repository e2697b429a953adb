// Decoding of one stored Brotli stream.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "host/embedded_asset_set.hpp"

namespace host {

// Feeds the stream to the decoder in 4,096-byte blocks and collects its output in a
// growing buffer. Nothing for a stream that is corrupt, truncated or followed by more bytes.
std::optional<Bytes> brotli_decode_stream(std::span<const std::uint8_t> stream);

}  // namespace host
