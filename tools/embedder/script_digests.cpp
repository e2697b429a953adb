/*
 * Finds the inline script texts of an HTML page and turns a text into a CSP hash source.
 * inline_scripts jumps from '<' to '<' and skips comments. At each script start tag,
 * read_start_tag finds where the tag ends and whether it has src. The text is then taken up to the
 * next case-insensitive "</script". The returned views point into the input, so the page must
 * outlive them.
 */
#include "script_digests.hpp"

#include <algorithm>
#include <cctype>

#include <sodium.h>

namespace embedder {

namespace {

// Goes through unsigned char because std::tolower on a negative char is undefined.
char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Only `s` is folded to lower case, so `prefix` must already be lowercase. It returns false when
// the prefix would run past the end.
bool starts_with_ci(std::string_view s, std::size_t at, std::string_view prefix) {
  if (s.size() < at + prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(s[at + i]) != prefix[i]) return false;
  }
  return true;
}

std::size_t find_ci(std::string_view s, std::size_t from, std::string_view needle) {
  for (std::size_t i = from; i + needle.size() <= s.size(); ++i) {
    if (starts_with_ci(s, i, needle)) return i;
  }
  return std::string_view::npos;
}

// HTML whitespace only; a vertical tab does not count.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

struct Tag {
  // Staying npos means the tag never closed before the page ended.
  std::size_t end = std::string_view::npos;  // index just past '>'
  bool has_src = false;
};

// Reads the attributes of a start tag from `at` (just after "<script") to its '>'.
Tag read_start_tag(std::string_view html, std::size_t at) {
  Tag tag;
  // Each pass skips spaces and '/' and then reads one attribute name with an optional value. A '>'
  // inside a quoted value does not end the tag, and an unterminated quote runs to the end of the
  // page.
  std::size_t i = at;
  while (i < html.size()) {
    while (i < html.size() && (is_space(html[i]) || html[i] == '/')) ++i;
    if (i >= html.size()) break;
    if (html[i] == '>') {
      tag.end = i + 1;
      return tag;
    }
    const std::size_t name_start = i;
    while (i < html.size() && !is_space(html[i]) && html[i] != '=' && html[i] != '>' && html[i] != '/') ++i;
    std::string name(html.substr(name_start, i - name_start));
    std::transform(name.begin(), name.end(), name.begin(), lower);
    // Only whether src is present matters, so <script src=""> still counts as external.
    if (name == "src") tag.has_src = true;
    while (i < html.size() && is_space(html[i])) ++i;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && is_space(html[i])) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i];
        const std::size_t close = html.find(quote, i + 1);
        i = close == std::string_view::npos ? html.size() : close + 1;
      } else {
        while (i < html.size() && !is_space(html[i]) && html[i] != '>') ++i;
      }
    }
  }
  return tag;
}

}  // namespace

std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  std::size_t i = 0;
  while (i < html.size()) {
    const std::size_t lt = html.find('<', i);
    if (lt == std::string_view::npos) break;
    if (html.substr(lt, 4) == "<!--") {
      const std::size_t close = html.find("-->", lt + 4);
      // An unterminated comment swallows the rest of the page.
      if (close == std::string_view::npos) break;
      i = close + 3;
      continue;
    }
    // The character after "<script" must be whitespace, '>' or '/', so "<scripts>" is not a match.
    // A page that ends right there is not one either.
    if (!starts_with_ci(html, lt, "<script") || lt + 7 >= html.size() ||
        !(is_space(html[lt + 7]) || html[lt + 7] == '>' || html[lt + 7] == '/')) {
      i = lt + 1;
      continue;
    }
    const Tag tag = read_start_tag(html, lt + 7);
    if (tag.end == std::string_view::npos) break;
    const std::size_t close = find_ci(html, tag.end, "</script");
    // A missing end tag stops the scan, and that script is dropped.
    if (close == std::string_view::npos) break;
    // The text runs from just past '>' to the end tag: "<script>a()</script>" gives "a()". An
    // element with src yields nothing, but its end tag is still consumed.
    if (!tag.has_src) scripts.push_back(html.substr(tag.end, close - tag.end));
    // Skips only "</script"; the rest of the end tag is scanned as ordinary text.
    i = close + 8;
  }
  return scripts;
}

std::string csp_sha256(std::string_view text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  // Hashes the exact bytes, with no change to whitespace or line endings.
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  // Sized by libsodium for 32 bytes, which is 44 base64 characters plus the terminating NUL.
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

}  // namespace embedder
