// The front's files, stored compressed inside the program and looked up through a
// perfect-hash map made at build time.
//
// Sets are produced by the CMake function talvo_embed_assets(TARGET <name> DIR <dir>)
// (tools/embedder): it builds a static library <name> whose header "<name>.hpp"
// declares
//     const host::EmbeddedAssetSetData& <name>_data();
// The program's own front is the library talvo_front_assets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/perfect_hash.hpp"

namespace host {

using Bytes = std::vector<std::uint8_t>;

// One map entry: a key ("/index.html") and its Brotli stream, a slice of the set's blob.
// Two entries with identical contents point at the same slice.
struct EmbeddedFile {
  std::string_view key;
  std::uint32_t offset;
  std::uint32_t size;
};

enum class DigestKind : std::uint8_t { script, style };

// A content-security-policy source digest: "sha256-" and 44 base64 characters.
struct CspDigest {
  DigestKind kind;
  std::string_view value;
};

struct PageDigests {
  std::string_view key;
  std::span<const CspDigest> digests;
};

// The constant description of a set, as the generator writes it. Both maps use hash_key;
// `files` and `page_digests` are in slot order.
struct EmbeddedAssetSetData {
  std::uint64_t hash_key = 0;
  std::span<const PhfDisplacement> file_displacements;
  std::span<const EmbeddedFile> files;
  std::span<const std::uint8_t> blob;
  std::span<const CspDigest> global_digests;
  std::span<const PhfDisplacement> page_displacements;
  std::span<const PageDigests> page_digests;
};

struct AssetFile {
  std::string_view key;
  Bytes bytes;
};

// A cheap, copyable view of a set; the data it refers to lives for the whole program.
// Safe to use from several threads at once: nothing in it changes.
class EmbeddedAssetSet {
 public:
  explicit EmbeddedAssetSet(const EmbeddedAssetSetData& data) : data_(&data) {}

  // The file's bytes, decompressed into a new buffer on every call; nothing when the key
  // is absent (or, never expected, when its stored stream does not decode).
  std::optional<Bytes> get_file(std::string_view key) const;

  // The stored (compressed) value of a key, without decompressing it.
  std::optional<std::span<const std::uint8_t>> stored_value(std::string_view key) const;

  // The global digests followed by the page's own.
  std::vector<CspDigest> script_digests(std::string_view page_key) const;

  // Every key with its decompressed bytes, in map order.
  std::vector<AssetFile> all_files() const;

  const EmbeddedAssetSetData& data() const { return *data_; }

 private:
  const EmbeddedFile* find(std::string_view key) const;
  std::span<const std::uint8_t> value_of(const EmbeddedFile& file) const;

  const EmbeddedAssetSetData* data_;
};

}  // namespace host
