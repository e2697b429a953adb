// How the local origin answers a request from the embedded asset set.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/embedded_asset_set.hpp"

namespace host {

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // besides the content type
  Bytes body;
};

// `path` is the request's path (no query, no fragment). Unknown paths get the entry page
// "/index.html" so the front can route by its own address; only a set without that page
// answers 500. Pages go out unchanged: no content security policy is applied.
AssetResponse serve_asset(const EmbeddedAssetSet& set, std::string_view path, std::string_view allow_origin);

}  // namespace host
