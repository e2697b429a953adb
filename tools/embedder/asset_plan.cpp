/*
 * Reads a directory into files keyed by their path from the root and turns them into an asset
 * plan. The plan has one blob, in which each distinct content is Brotli-compressed once and
 * addressed by a 32-bit offset and size. Each key gets a value, and a perfect-hash layout is built
 * over the keys. CSP SHA-256 digests are collected for the inline scripts of the entry file.
 * read_source_tree sorts files by key, so the plan does not depend on directory listing order.
 */
#include "asset_plan.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>

#include <brotli/encode.h>

#include "script_digests.hpp"

namespace embedder {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<std::string> brotli_compress(const std::string& bytes) {
  // The buffer is at least 16 bytes even when the bound is smaller. size goes in as the capacity
  // and comes back as the compressed length, which the buffer is then trimmed to.
  std::string out(std::max<std::size_t>(BrotliEncoderMaxCompressedSize(bytes.size()), 16), '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

}  // namespace

// inputs records the root, every directory and every regular file read. Directory symlinks are
// followed, and other entries are skipped. Keys are "/" plus the relative path with forward
// slashes, so dir/a/b.js gets "/a/b.js". Any listing error ends the loop and is reported after it.
std::optional<SourceTree> read_source_tree(const fs::path& dir, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    error = "not a directory: " + dir.string();
    return std::nullopt;
  }
  SourceTree tree;
  tree.inputs.push_back(dir);
  fs::recursive_directory_iterator it(dir, fs::directory_options::follow_directory_symlink, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    if (it->is_directory(ec)) {
      tree.inputs.push_back(path);
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    auto bytes = read_file(path);
    if (!bytes) {
      error = "cannot read " + path.string();
      return std::nullopt;
    }
    tree.inputs.push_back(path);
    tree.files.push_back({"/" + path.lexically_relative(dir).generic_string(), std::move(*bytes)});
  }
  if (ec) {
    error = "cannot list " + dir.string() + ": " + ec.message();
    return std::nullopt;
  }
  std::sort(tree.files.begin(), tree.files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
  return tree;
}

std::optional<AssetPlan> plan_assets(const std::vector<SourceFile>& files, std::string_view entry_key,
                                     std::string& error) {
  AssetPlan plan;
  // Keys are views into the caller's files, which outlive this map. Repeated content reuses its
  // stored offset and size without compressing again.
  std::map<std::string_view, StoredValue> by_content;  // identical files share one value
  for (const SourceFile& file : files) {
    plan.keys.push_back(file.key);
    auto known = by_content.find(file.bytes);
    if (known != by_content.end()) {
      plan.values.push_back(known->second);
      continue;
    }
    auto compressed = brotli_compress(file.bytes);
    if (!compressed) {
      error = "cannot compress " + file.key;
      return std::nullopt;
    }
    // Offsets and sizes are uint32, so the blob may not pass 4 GiB minus one byte.
    if (plan.blob.size() + compressed->size() > std::numeric_limits<std::uint32_t>::max()) {
      error = "the compressed files pass 4 GiB";
      return std::nullopt;
    }
    const StoredValue value{static_cast<std::uint32_t>(plan.blob.size()),
                            static_cast<std::uint32_t>(compressed->size())};
    plan.blob += *compressed;
    by_content.emplace(file.bytes, value);
    plan.values.push_back(value);
  }
  // distinct_values counts the stored contents, which can be fewer than the keys.
  plan.distinct_values = by_content.size();

  // The views point into plan.keys, which is not changed from here on.
  const std::vector<std::string_view> key_views(plan.keys.begin(), plan.keys.end());
  auto layout = build_phf(key_views);
  if (!layout) {
    error = "no perfect hash found for the keys";
    return std::nullopt;
  }
  plan.layout = std::move(*layout);

  // Inline-script digests come only from files whose key equals entry_key, in the order the
  // scripts are found.
  for (const SourceFile& file : files) {
    if (file.key != entry_key) continue;
    for (std::string_view script : inline_scripts(file.bytes))
      plan.global_digests.push_back(csp_sha256(script));
  }
  return plan;
}

}  // namespace embedder
