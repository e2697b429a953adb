/*
 * Looks up keys in the set's constant data through its perfect-hash maps. The file map and the
 * page-digest map share find_in_map and the set's hash key. Each file read decompresses the file's
 * Brotli slice of the blob anew, and nothing is cached between calls.
 */
#include "host/embedded_asset_set.hpp"

#include "host/brotli_stream.hpp"

namespace host {

namespace {

// The perfect hash yields a single candidate slot even for a key that is not in the map, so the
// stored key must be compared before the entry is returned.
template <typename Entry>
const Entry* find_in_map(std::uint64_t hash_key, std::span<const PhfDisplacement> displacements,
                         std::span<const Entry> entries, std::string_view key) {
  const auto slot = phf_candidate_slot(hash_key, displacements, entries.size(), key);
  if (!slot) return nullptr;
  const Entry& entry = entries[*slot];
  return entry.key == key ? &entry : nullptr;
}

}  // namespace

const EmbeddedFile* EmbeddedAssetSet::find(std::string_view key) const {
  return find_in_map(data_->hash_key, data_->file_displacements, data_->files, key);
}

// A slice of the shared blob; entries with identical contents give the same slice.
std::span<const std::uint8_t> EmbeddedAssetSet::value_of(const EmbeddedFile& file) const {
  return data_->blob.subspan(file.offset, file.size);
}

std::optional<Bytes> EmbeddedAssetSet::get_file(std::string_view key) const {
  const EmbeddedFile* file = find(key);
  if (!file) return std::nullopt;
  return brotli_decode_stream(value_of(*file));
}

std::optional<std::span<const std::uint8_t>> EmbeddedAssetSet::stored_value(std::string_view key) const {
  const EmbeddedFile* file = find(key);
  if (!file) return std::nullopt;
  return value_of(*file);
}

std::vector<CspDigest> EmbeddedAssetSet::script_digests(std::string_view page_key) const {
  // Global digests come first, then the page's own; a page with no map entry gets the globals
  // alone.
  std::vector<CspDigest> digests(data_->global_digests.begin(), data_->global_digests.end());
  if (const PageDigests* page =
          find_in_map(data_->hash_key, data_->page_displacements, data_->page_digests, page_key)) {
    digests.insert(digests.end(), page->digests.begin(), page->digests.end());
  }
  return digests;
}

std::vector<AssetFile> EmbeddedAssetSet::all_files() const {
  std::vector<AssetFile> files;
  files.reserve(data_->files.size());
  for (const EmbeddedFile& file : data_->files) {
    // An entry whose stream fails to decode is skipped, so the result can be shorter than the file
    // table.
    if (auto bytes = brotli_decode_stream(value_of(file))) files.push_back({file.key, std::move(*bytes)});
  }
  return files;
}

}  // namespace host
