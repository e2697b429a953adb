// What the embedder turns a distribution directory into: the compressed values (each
// distinct content once), the perfect-hash order of the keys and the script digests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "phf_builder.hpp"

namespace embedder {

struct SourceFile {
  std::string key;  // "/" + the path under the directory, "/" between parts
  std::string bytes;
};

struct SourceTree {
  std::vector<SourceFile> files;              // sorted by key
  std::vector<std::filesystem::path> inputs;  // every file and directory read
};

// Reads every regular file under `dir` (following symbolic links). Nothing, with
// `error` set, when the directory cannot be read.
std::optional<SourceTree> read_source_tree(const std::filesystem::path& dir, std::string& error);

struct StoredValue {
  std::uint32_t offset;
  std::uint32_t size;
};

struct AssetPlan {
  std::string blob;  // every distinct value, back to back
  std::size_t distinct_values = 0;
  PhfLayout layout;                         // slots index into `keys` / `values`
  std::vector<std::string> keys;            // as read, sorted
  std::vector<StoredValue> values;          // per key
  std::vector<std::string> global_digests;  // of the entry page's inline scripts
};

// Brotli quality 11 for each distinct content. Nothing, with `error` set, when a value
// cannot be compressed, the blob would pass 4 GiB or no perfect hash is found.
std::optional<AssetPlan> plan_assets(const std::vector<SourceFile>& files, std::string_view entry_key,
                                     std::string& error);

}  // namespace embedder
