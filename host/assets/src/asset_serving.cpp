/*
 * Resolves a request path to a file of the embedded asset set. The path loses one trailing slash
 * and is percent-decoded. Then up to four keys are tried in order, and the first that decodes
 * becomes the body, with a content type from asset_content_type and the given
 * Access-Control-Allow-Origin value. Only when all four are absent is the answer a 500 with a
 * plain-text message.
 */
#include "host/asset_serving.hpp"

#include <array>
#include <optional>

#include "host/content_type.hpp"

namespace host {

namespace {

constexpr std::string_view kEntryPage = "/index.html";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // `i + 2 < in.size()` makes sure both hex digits exist. "%2F" becomes '/', while "%zz" or a
    // "%" near the end is copied through unchanged.
    if (in[i] == '%' && i + 2 < in.size() && hex_value(in[i + 1]) >= 0 && hex_value(in[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2])));
      i += 2;
    } else {
      out.push_back(in[i]);
    }
  }
  return out;
}

}  // namespace

AssetResponse serve_asset(const EmbeddedAssetSet& set, std::string_view path, std::string_view allow_origin) {
  // "/docs/" becomes "/docs"; "/" becomes empty and then the entry page.
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (decoded.empty()) decoded = kEntryPage;

  // For "/about" the keys are "/about", "/about.html", "/about/index.html" and finally
  // "/index.html", so an unknown route falls back to the entry page.
  const std::array<std::string, 4> candidates{decoded, decoded + ".html", decoded + "/index.html",
                                              std::string(kEntryPage)};
  for (const std::string& key : candidates) {
    std::optional<Bytes> bytes = set.get_file(key);
    if (!bytes) continue;
    AssetResponse response;
    response.content_type = asset_content_type(key, *bytes);
    response.headers.emplace_back("Access-Control-Allow-Origin", allow_origin);
    response.body = std::move(*bytes);
    return response;
  }

  const std::string message = "asset not found: " + decoded;
  return {500, "text/plain", {}, Bytes(message.begin(), message.end())};
}

}  // namespace host
