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
};

// Decodes a PNG image (any colour type) into RGBA pixels.
Result<Icon> decode_png(std::span<const uint8_t> png);

}  // namespace host
