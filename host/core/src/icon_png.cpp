#include <png.h>

#include <cstring>

#include "host/icon.hpp"

namespace host {

Result<Icon> decode_png(std::span<const uint8_t> png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    return error(ErrorKind::invalid_argument, std::string("invalid PNG image: ") + image.message);
  }
  image.format = PNG_FORMAT_RGBA;
  Icon icon;
  icon.width = image.width;
  icon.height = image.height;
  icon.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return error(ErrorKind::invalid_argument, "invalid PNG image: " + message);
  }
  return icon;
}

}  // namespace host
