// Images a page makes (from PNG bytes, from a file of the program's embedded set, or from
// RGBA pixels) and reads back; each is a resource of the page, released by its number.
#include "command_table.hpp"
#include "host/app.hpp"
#include "host/detail/app_core.hpp"
#include "host/embedded_asset_set.hpp"
#include "host/icon.hpp"
#include "page_objects.hpp"

namespace host::commands {
namespace {

// Reads a JSON array of integers from 0 to 255 as bytes; unlike the shared readers, a null value
// is rejected here, while an empty array gives an empty vector.
Result<std::vector<uint8_t>> bytes_arg(const nlohmann::json& args, const char* name) {
  auto it = args.is_object() ? args.find(name) : args.end();
  if (it == args.end() || !it->is_array())
    return error(ErrorKind::invalid_argument, std::string("invalid argument ") + name + ": expected bytes");
  std::vector<uint8_t> bytes;
  bytes.reserve(it->size());
  for (const auto& b : *it) {
    // One out-of-range element, as in [0, 256], rejects the whole array.
    if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255)
      return error(ErrorKind::invalid_argument,
                   std::string("invalid argument ") + name + ": expected numbers from 0 to 255");
    bytes.push_back(static_cast<uint8_t>(b.get<int64_t>()));
  }
  return bytes;
}

// Stores the image as a resource under the caller's window label and answers {"rid": n}; the page
// passes that number back to read or release the image.
Result<nlohmann::json> keep(Invoke& call, Icon image) {
  const uint32_t id = call.app().core()->page_resources.add(
      call.window().label(), std::make_shared<ImageResource>(std::move(image)));
  return nlohmann::json{{"rid", id}};
}

Result<std::shared_ptr<ImageResource>> image_of(Invoke& call) {
  const uint32_t id = HOST_TRY(id_arg(call.args(), "rid"));
  // The lookup is keyed by the caller's window label as well as the number.
  auto image = call.app().core()->page_resources.get<ImageResource>(call.window().label(), id);
  if (!image) return error(ErrorKind::not_found, "no image " + std::to_string(id));
  return image;
}

}  // namespace

void add_image_commands(Table& table) {
  table.add("host:image.new", [](Invoke& c) -> Result<nlohmann::json> {
    Icon image;
    image.rgba = HOST_TRY(bytes_arg(c.args(), "rgba"));
    image.width = HOST_TRY(id_arg(c.args(), "width"));
    image.height = HOST_TRY(id_arg(c.args(), "height"));
    // The product is taken in 64 bits so a large width and height cannot wrap; for example, 2 by 3
    // needs exactly 24 bytes.
    if (image.width == 0 || image.height == 0 ||
        uint64_t(image.width) * image.height * 4 != image.rgba.size())
      return error(ErrorKind::invalid_argument, "the pixels do not match the size: width × height × 4 bytes");
    return keep(c, std::move(image));
  });
  table.add("host:image.from_bytes", [](Invoke& c) -> Result<nlohmann::json> {
    const auto bytes = HOST_TRY(bytes_arg(c.args(), "bytes"));
    // A decoding failure rejects the call before any resource is stored.
    return keep(c, HOST_TRY(decode_png(bytes)));
  });
  // Only the program's own embedded files: the page names one, never a file on the disk.
  table.add("host:image.from_path", [](Invoke& c) -> Result<nlohmann::json> {
    std::string path = HOST_TRY(string_arg(c.args(), "path"));
    while (path.starts_with('/')) path.erase(0, 1);
    const auto& assets = c.app().context().assets;
    // When the program has no embedded asset set, every path is not_found.
    auto bytes = assets ? assets->get_file("/" + path) : std::nullopt;
    if (!bytes) return error(ErrorKind::not_found, "no resource " + path);
    return keep(c, HOST_TRY(decode_png(*bytes)));
  });
  table.add("host:image.rgba", [](Invoke& c) -> Result<nlohmann::json> {
    auto image = HOST_TRY(image_of(c));
    // The pixels are answered as a JSON array of numbers, one per byte.
    return nlohmann::json(image->image.rgba);
  });
  table.add("host:image.size", [](Invoke& c) -> Result<nlohmann::json> {
    auto image = HOST_TRY(image_of(c));
    return to_json(PhysicalSize{image->image.width, image->image.height});
  });
  table.add("host:resources.close", [](Invoke& c) -> Result<nlohmann::json> {
    const uint32_t id = HOST_TRY(id_arg(c.args(), "rid"));
    // The release is by number under the caller's label, so it applies to any of the page's
    // resources, including menu nodes.
    if (!c.app().core()->page_resources.release(c.window().label(), id))
      return error(ErrorKind::not_found, "no resource " + std::to_string(id));
    return nlohmann::json(nullptr);
  });
}

}  // namespace host::commands
