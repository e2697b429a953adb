// The update server's answers on arbitrary bytes: the release manifest, and the minisign key
// and signature files, given as they are and as the base64 text the updater reads. Never a
// crash; what the manifest reader accepts has its fields, and what the minisign readers
// accept writes back to a file that reads the same.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/semver.hpp"
#include "host/update/manifest.hpp"
#include "host/update/minisign.hpp"

namespace {

using namespace host::update;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_update: %s\n", what);
  std::abort();
}

std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

template <size_t N>
std::string bytes_of(const std::array<uint8_t, N>& a) {
  return std::string(a.begin(), a.end());
}

void check_manifest(std::string_view json) {
  for (const char* bundle : {"deb", "unknown"}) {
    auto release = parse_manifest(json, EndpointValues{"1.59.0", "linux", "x86_64", bundle});
    if (!release) continue;
    if (release->version.empty() || release->url.empty() || release->signature.empty())
      fail("an accepted manifest lacks a field");
    auto semver = host::Semver::parse(release->version);
    if (!semver || !(*semver == release->semver)) fail("the version does not read back");
    // The updater reads the signature field next.
    (void)parse_minisign_signature(release->signature);
  }
}

void check_key(std::string_view base64_file) {
  auto key = parse_minisign_key(base64_file);
  if (!key) return;
  const std::string file =
      "untrusted comment: again\n" + base64("Ed" + bytes_of(key->key_id) + bytes_of(key->public_key));
  auto again = parse_minisign_key(base64(file));
  if (!again || again->key_id != key->key_id || again->public_key != key->public_key)
    fail("an accepted key does not read back");
}

void check_signature(std::string_view base64_file, std::string_view data) {
  auto sig = parse_minisign_signature(base64_file);
  if (!sig) return;
  if (sig->trusted_comment.find('\n') != std::string::npos) fail("the trusted comment holds a line end");
  const std::string file =
      "untrusted comment: again\n" +
      base64((sig->prehashed ? "ED" : "Ed") + bytes_of(sig->key_id) + bytes_of(sig->signature)) +
      "\ntrusted comment: " + sig->trusted_comment + "\n" + base64(bytes_of(sig->global_signature)) + "\n";
  auto again = parse_minisign_signature(base64(file));
  if (!again || again->prehashed != sig->prehashed || again->key_id != sig->key_id ||
      again->signature != sig->signature || again->global_signature != sig->global_signature)
    fail("an accepted signature does not read back");
  // A trusted comment that ends in CR loses it on the way back, like a CRLF file's line.
  if (again->trusted_comment != sig->trusted_comment && again->trusted_comment + "\r" != sig->trusted_comment)
    fail("the trusted comment does not read back");
  // The check itself on whatever the signature claims: it may refuse, never crash.
  MinisignKey key;
  key.key_id = sig->key_id;
  (void)verify_minisign(key, *sig, data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (sodium_init() < 0) fail("libsodium cannot start");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_manifest(input);
  // As the setting and the manifest give them (base64 of the file), and as the file itself.
  const std::string encoded = base64(input);
  for (std::string_view text : {input, std::string_view(encoded)}) {
    check_key(text);
    check_signature(text, input);
  }
  return 0;
}
