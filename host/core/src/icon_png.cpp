/*
 * Converts between PNG bytes and Icon, whose pixels are 8-bit RGBA rows, using libpng's simplified
 * png_image API. Decoding checks the size declared in the header before any pixel buffer is
 * allocated. Every failure becomes an ErrorKind result that carries libpng's message.
 */
#include <png.h>

#include <cstring>
#include <string>

#include "host/icon.hpp"

namespace host {
namespace {

// A few bytes of a PNG can declare gigabytes of pixels: no window, tray or page image needs
// more than this.
constexpr uint32_t kMaxSide = 16384;
// 16 << 20 is 16,777,216 pixels. 4096 × 4096 passes exactly, while 16384 × 16384 stays within
// kMaxSide on each side but fails this total.
constexpr uint64_t kMaxPixels = uint64_t(16) << 20;

}  // namespace

Result<Icon> decode_png(std::span<const uint8_t> png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Reads only the header, which fills in width and height; no pixel data is decoded yet.
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    return error(ErrorKind::invalid_argument, std::string("invalid PNG image: ") + image.message);
  }
  if (image.width > kMaxSide || image.height > kMaxSide ||
      uint64_t(image.width) * image.height > kMaxPixels) {
    png_image_free(&image);
    return error(ErrorKind::invalid_argument, "PNG image too large: " + std::to_string(image.width) + " × " +
                                                  std::to_string(image.height) + " pixels");
  }
  // Asking for RGBA makes libpng convert any stored colour type to 8-bit RGBA, so PNG_IMAGE_SIZE
  // below comes to width × height × 4 bytes.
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

Result<std::vector<uint8_t>> encode_png(const Icon& icon) {
  if (!icon.is_whole())
    return error(ErrorKind::invalid_argument, "the image is not width × height RGBA pixels");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = icon.width;
  image.height = icon.height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // This first pass only measures: it sets size to the encoded length without writing, so the
  // second pass gets a buffer large enough.
  if (!png_image_write_get_memory_size(image, size, 0, icon.rgba.data(), 0, nullptr))
    return error(ErrorKind::io, std::string("cannot encode the PNG image: ") + image.message);
  std::vector<uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, icon.rgba.data(), 0, nullptr))
    return error(ErrorKind::io, std::string("cannot encode the PNG image: ") + image.message);
  png.resize(size);
  return png;
}

}  // namespace host
