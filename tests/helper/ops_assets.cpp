// Asset operations of the test helper: the local origin's answers from the real front.
#include <string>

#include <sodium.h>

#include "helper_registry.hpp"
#include "host/asset_serving.hpp"
#include "talvo_front_assets.hpp"

namespace {

std::string sha256_hex(const host::Bytes& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, bytes.data(), bytes.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// {"op": "assets.serve", "path": "/"} -> {status, content_type, headers {name: value},
// body_length, body_sha256}
TALVO_HELPER_OP("assets.serve", [](const helper::Json& request) {
  static const host::EmbeddedAssetSet set(talvo_front_assets_data());
  const auto path = request.at("path").get<std::string>();
  const host::AssetResponse response = host::serve_asset(set, path, "app://talvo.localhost");
  helper::Json headers = helper::Json::object();
  for (const auto& [name, value] : response.headers) headers[name] = value;
  return helper::Json{{"status", response.status},
                      {"content_type", response.content_type},
                      {"headers", headers},
                      {"body_length", response.body.size()},
                      {"body_sha256", sha256_hex(response.body)}};
});

}  // namespace
