// The content type the local origin gives a file of the asset set.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace host {

// ".svg" names first; then the content's signature; then the name's extension, with
// "text/html" for an extension the table does not know.
std::string_view asset_content_type(std::string_view key, std::span<const std::uint8_t> bytes);

}  // namespace host
