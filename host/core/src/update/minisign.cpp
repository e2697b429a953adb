/*
 * Parses minisign public keys and signatures, each given as base64 of the whole file text, and
 * checks data against them with libsodium's Ed25519. MinisignVerifier takes data in pieces through
 * update and decides in finish. For a prehashed signature, the data is hashed as it arrives with
 * crypto_generichash (BLAKE2b, 64-byte digest); otherwise the whole data is buffered. finish
 * checks that the key ids match, then the signature over the message, then the global signature
 * over the signature bytes plus the trusted comment. verify_minisign does all of this for data
 * held in one piece.
 */
#include "host/update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace host::update {
namespace {

Error bad(std::string message) {
  return error(ErrorKind::invalid_argument, std::move(message));
}

// Every 4 base64 characters give at most 3 bytes, plus 3 spare; no characters are ignored, and end
// must reach the end of the text, so whitespace or trailing junk is refused.
Result<std::string> base64_decode(std::string_view text, const char* what) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return bad(std::string(what) + " is not valid base64");
  out.resize(len);
  return out;
}

// The file's lines, without their LF or CRLF ends; a last line end is optional.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// Copies exactly N bytes, so callers must pass at least N; each call below follows a length check.
template <size_t N>
void copy_to(std::array<uint8_t, N>& out, std::string_view bytes) {
  std::copy_n(reinterpret_cast<const uint8_t*>(bytes.data()), N, out.begin());
}

bool init_sodium() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

Result<MinisignKey> parse_minisign_key(std::string_view base64_file) {
  if (!init_sodium()) return error(ErrorKind::unavailable, "libsodium cannot start");
  const std::string file = HOST_TRY(base64_decode(base64_file, "the public key"));
  auto lines = lines_of(file);
  // The key file must be exactly two lines; a final line end does not add a third.
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted))
    return bad("the public key is not a minisign key");
  const std::string raw = HOST_TRY(base64_decode(lines[1], "the public key line"));
  // 42 bytes = 2 for the algorithm ("Ed") + 8 for the key id + 32 for the public key.
  if (raw.size() != 42 || raw.compare(0, 2, "Ed") != 0)
    return bad("the public key is not an Ed25519 minisign key");
  MinisignKey key;
  copy_to(key.key_id, std::string_view(raw).substr(2, 8));
  copy_to(key.public_key, std::string_view(raw).substr(10, 32));
  return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view base64_file) {
  if (!init_sodium()) return error(ErrorKind::unavailable, "libsodium cannot start");
  const std::string file = HOST_TRY(base64_decode(base64_file, "the signature"));
  auto lines = lines_of(file);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return bad("the signature is not a minisign signature");
  const std::string raw = HOST_TRY(base64_decode(lines[1], "the signature line"));
  // 74 bytes = 2 for the algorithm + 8 for the key id + 64 for the signature.
  if (raw.size() != 74) return bad("the signature has the wrong length");
  MinisignSignature sig;
  // "ED" marks a signature over the digest and "Ed" one over the raw data; the comparison is
  // case-sensitive.
  if (raw.compare(0, 2, "ED") == 0)
    sig.prehashed = true;
  else if (raw.compare(0, 2, "Ed") != 0)
    return bad("the signature uses an unknown algorithm");
  copy_to(sig.key_id, std::string_view(raw).substr(2, 8));
  copy_to(sig.signature, std::string_view(raw).substr(10, 64));
  // The text after the prefix, already without its line end, is exactly what the global signature
  // covers.
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  const std::string global = HOST_TRY(base64_decode(lines[3], "the global signature"));
  if (global.size() != 64) return bad("the global signature has the wrong length");
  copy_to(sig.global_signature, global);
  return sig;
}

struct MinisignVerifier::Hash {
  crypto_generichash_state state;
};

MinisignVerifier::MinisignVerifier(MinisignKey key, MinisignSignature signature)
    : key_(key), signature_(std::move(signature)) {
  // The hash state exists only for prehashed signatures and only when libsodium started; without
  // it, finish reports unavailable.
  if (signature_.prehashed && init_sodium()) {
    hash_ = std::make_unique<Hash>();
    crypto_generichash_init(&hash_->state, nullptr, 0, crypto_generichash_BYTES_MAX);
  }
}

MinisignVerifier::~MinisignVerifier() = default;

void MinisignVerifier::update(std::string_view data) {
  // With no hash state for a prehashed signature, data is dropped; finish fails in that case
  // anyway.
  if (hash_)
    crypto_generichash_update(&hash_->state, reinterpret_cast<const unsigned char*>(data.data()),
                              data.size());
  else if (!signature_.prehashed)
    data_.append(data);
}

Result<void> MinisignVerifier::finish() {
  if (!init_sodium()) return error(ErrorKind::unavailable, "libsodium cannot start");
  // Compared byte for byte as arrays, before any cryptographic work is done.
  if (signature_.key_id != key_.key_id)
    return error(ErrorKind::not_allowed, "the signature was made with another key");
  std::string message;
  if (signature_.prehashed) {
    if (!hash_) return error(ErrorKind::unavailable, "libsodium cannot start");
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&hash_->state, digest, sizeof digest);
    message.assign(reinterpret_cast<const char*>(digest), sizeof digest);
  } else {
    // data_ is moved out, so the buffered data is gone after finish.
    message = std::move(data_);
  }
  if (crypto_sign_verify_detached(signature_.signature.data(),
                                  reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                  key_.public_key.data()) != 0)
    return error(ErrorKind::not_allowed, "the signature does not match the download");
  // The trusted comment is covered by the global signature, together with the signature.
  std::string global(signature_.signature.begin(), signature_.signature.end());
  global += signature_.trusted_comment;
  if (crypto_sign_verify_detached(signature_.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global.data()), global.size(),
                                  key_.public_key.data()) != 0)
    return error(ErrorKind::not_allowed, "the signature's trusted comment does not match");
  return {};
}

Result<void> verify_minisign(const MinisignKey& key, const MinisignSignature& signature,
                             std::string_view data) {
  // Buffers or hashes data once and checks it, with the same results as the streaming form.
  MinisignVerifier verifier(key, signature);
  verifier.update(data);
  return verifier.finish();
}

}  // namespace host::update
