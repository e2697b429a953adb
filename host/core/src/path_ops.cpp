/*
 * Performs POSIX-style path operations on text alone, never touching the file system. fold drops
 * "." and empty parts and cancels ".." against the part before it. normalize, join and resolve
 * build on fold, while dirname, basename and extname split a path at its slashes.
 */
#include "host/detail/path_ops.hpp"

namespace host::path_ops {
namespace {

// The parts of a path with "." dropped and ".." taken back where a part is left to take
// back; above the root only when allowed (relative paths).
std::string fold(std::string_view path, bool allow_above_root) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." after another ".." cannot cancel it, so relative "../../a" keeps both. At the root
      // of an absolute path it is dropped, so "/../b" folds to "b".
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (allow_above_root)
        parts.push_back(part);
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

// The last part without its trailing slashes ("" for the root alone).
std::string_view last_part(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return {};
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool is_absolute(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = is_absolute(path);
  const bool trailing = path.back() == '/';
  std::string out = fold(path, !absolute);
  if (out.empty()) {
    if (absolute) return "/";
    // Relative "a/.." gives ".", and "a/../" keeps its trailing slash as "./".
    return trailing ? "./" : ".";
  }
  if (trailing) out += '/';
  return absolute ? "/" + out : out;
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  // Empty parts are skipped: join({"a", "", "../b"}) is "b", and a join of only empty parts is
  // ".".
  return joined.empty() ? "." : normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  std::string path;
  bool absolute = false;
  // Walks the parts right to left, prepending each, with cwd taken last. It stops after the first
  // absolute part, so resolve({"a", "/b", "c"}, "/w") is "/b/c".
  for (size_t i = parts.size() + 1; i-- > 0 && !absolute;) {
    const std::string_view part = i > 0 ? std::string_view(parts[i - 1]) : cwd;
    if (part.empty()) continue;
    path = std::string(part) + "/" + path;
    absolute = is_absolute(part);
  }
  std::string out = fold(path, !absolute);
  if (absolute) return "/" + out;
  return out.empty() ? "." : out;
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  const bool root = is_absolute(path);
  size_t end = std::string_view::npos;
  bool in_slashes = true;
  // Scans back past trailing slashes to the slash before the last part. Index 0 is never examined,
  // so "/a" finds no slash and returns the root.
  for (size_t i = path.size() - 1; i >= 1; --i) {
    if (path[i] == '/') {
      if (!in_slashes) {
        end = i;
        break;
      }
    } else {
      in_slashes = false;
    }
  }
  if (end == std::string_view::npos) return root ? "/" : ".";
  if (root && end == 1) return "//";
  return std::string(path.substr(0, end));
}

std::string basename(std::string_view path, std::optional<std::string_view> ext) {
  std::string_view base = last_part(path);
  // The suffix is removed only when it matches: basename("/x/f.txt", ".txt") is "f".
  if (ext && !ext->empty() && base.ends_with(*ext)) base.remove_suffix(ext->size());
  return std::string(base);
}

std::string extname(std::string_view path) {
  const std::string_view base = last_part(path);
  const auto dot = base.rfind('.');
  // A leading dot marks a hidden name, not an extension, so ".bashrc" and ".." give "", while "a."
  // gives ".".
  if (dot == std::string_view::npos || dot == 0 || base == "..") return "";
  return std::string(base.substr(dot));
}

}  // namespace host::path_ops
