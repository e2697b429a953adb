// Window and tray images as straight RGBA pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/result.hpp"

namespace host {

struct Icon {
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, row-major
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const Icon&) const = default;
  // Not empty, and exactly width × height pixels.
  bool is_whole() const { return width != 0 && height != 0 && rgba.size() == size_t(width) * height * 4; }
};

// Decodes a PNG image (any colour type) into RGBA pixels.
Result<Icon> decode_png(std::span<const uint8_t> png);
// The pixels as a PNG file's bytes (where a protocol carries images as files).
Result<std::vector<uint8_t>> encode_png(const Icon& icon);

}  // namespace host
