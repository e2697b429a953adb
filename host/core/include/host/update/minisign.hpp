// minisign signatures (Ed25519), as the updater checks its downloads: the public key and
// each signature come as base64 texts of minisign's two-line key file and four-line
// signature file. Pure: libsodium only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/result.hpp"

namespace host::update {

struct MinisignKey {
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 32> public_key{};
};

struct MinisignSignature {
  bool prehashed = false;  // signs the BLAKE2b-512 of the data ("ED"), else the data ("Ed")
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<uint8_t, 64> global_signature{};
};

// From the base64 text of a key file ("untrusted comment: …" then the key line).
Result<MinisignKey> parse_minisign_key(std::string_view base64_file);
// From the base64 text of a signature file.
Result<MinisignSignature> parse_minisign_signature(std::string_view base64_file);

// Incremental check over data read in pieces: a prehashed signature needs only the hash, a
// legacy one keeps the data (bounded by the caller's download limit).
class MinisignVerifier {
 public:
  MinisignVerifier(MinisignKey key, MinisignSignature signature);
  ~MinisignVerifier();
  MinisignVerifier(const MinisignVerifier&) = delete;
  MinisignVerifier& operator=(const MinisignVerifier&) = delete;

  void update(std::string_view data);
  // The key id must match, the signature must hold over the data, and the global
  // signature over the signature and its trusted comment.
  Result<void> finish();

 private:
  MinisignKey key_;
  MinisignSignature signature_;
  struct Hash;
  std::unique_ptr<Hash> hash_;
  std::string data_;
};

Result<void> verify_minisign(const MinisignKey& key, const MinisignSignature& signature,
                             std::string_view data);

}  // namespace host::update
