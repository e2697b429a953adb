// The generated C++ table of an embedded set; the values themselves go in a blob file that
// the set's assembler file pulls in with .incbin.
#pragma once

#include <string>
#include <string_view>

#include "asset_plan.hpp"

namespace embedder {

// Defines `const host::EmbeddedAssetSetData& <name>_data()` (declared in "<name>.hpp") over
// the symbol <name>_blob.
std::string render_table(const AssetPlan& plan, std::string_view name);

// A C++ string literal for arbitrary bytes (with the sv suffix, so embedded NULs count).
std::string cpp_literal(std::string_view bytes);

}  // namespace embedder
