/*
 * Tests parsing and verification of minisign public keys and signatures, using keys and signatures
 * made by the update_testing helpers. The fixture creates two key pairs in a fresh temporary
 * directory and writes the payload to a file that gets signed with pair_. Verification must accept
 * that payload, whole or in 4096-byte pieces, in both prehashed and legacy form. Changing one bit
 * of the data, signature, trusted comment, global signature or key must make it refuse. Malformed
 * key and signature texts must be refused at parse time.
 */
#include <gtest/gtest.h>

#include "host/update/minisign.hpp"
#include "update_fixture.hpp"

namespace {

using namespace host::update;
using update_testing::base64;

class Minisign : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's inside the buffer, so it gets the string's writable data() pointer.
    // A failing ASSERT here stops the test before it runs.
    std::string pattern = (std::filesystem::temp_directory_path() / "minisign-test-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    dir_ = pattern;
    pair_ = update_testing::make_minisign_pair(dir_ / "a");
    other_ = update_testing::make_minisign_pair(dir_ / "b");
    file_ = dir_ / "talvo-1.60.0";
    update_testing::write_file(file_, data_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  update_testing::MinisignPair pair_, other_;
  std::filesystem::path file_;
  // 17 bytes of header, then 100000 'x', for 100017 bytes in all. That spans 25 pieces of 4096
  // bytes, the last one 1713 bytes long, so the piecewise check includes a short final piece.
  std::string data_ = std::string(
                          "\x7f"
                          "ELF new program ",
                          17) +
                      std::string(100000, 'x');
};

TEST_F(Minisign, SignedByTheToolPassesAndEveryFlippedByteIsRefused) {
  // The helper signs the file twice, once per form, and the parsed signature reports prehashed
  // exactly when the form is not legacy.
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "prehashed");
    auto key = parse_minisign_key(pair_.setting());
    ASSERT_TRUE(key) << key.error().message;
    auto sig =
        parse_minisign_signature(update_testing::minisign_sign(pair_, file_, legacy, "timestamp:1 file:x"));
    ASSERT_TRUE(sig) << sig.error().message;
    EXPECT_EQ(sig->prehashed, !legacy);
    EXPECT_EQ(sig->trusted_comment, "timestamp:1 file:x");
    EXPECT_TRUE(verify_minisign(*key, *sig, data_).ok());

    // In pieces, as a download is read.
    MinisignVerifier pieces(*key, *sig);
    // substr clamps the last piece, so the final call receives only the 1713 remaining bytes.
    for (size_t at = 0; at < data_.size(); at += 4096)
      pieces.update(std::string_view(data_).substr(at, 4096));
    EXPECT_TRUE(pieces.finish().ok());

    std::string file = data_;
    file[file.size() / 2] ^= 1;
    EXPECT_FALSE(verify_minisign(*key, *sig, file).ok()) << "file";
    EXPECT_FALSE(verify_minisign(*key, *sig, data_ + "x").ok()) << "file grown";

    auto bad_sig = *sig;
    bad_sig.signature[10] ^= 1;
    EXPECT_FALSE(verify_minisign(*key, bad_sig, data_).ok()) << "signature";

    auto bad_comment = *sig;
    bad_comment.trusted_comment[0] ^= 1;
    // A changed trusted comment is reported with the not_allowed kind specifically, not just as a
    // failure.
    EXPECT_EQ(verify_minisign(*key, bad_comment, data_).error().kind, host::ErrorKind::not_allowed)
        << "comment";

    auto bad_global = *sig;
    bad_global.global_signature[5] ^= 1;
    EXPECT_FALSE(verify_minisign(*key, bad_global, data_).ok()) << "global signature";

    auto bad_key = *key;
    bad_key.public_key[3] ^= 1;
    EXPECT_FALSE(verify_minisign(bad_key, *sig, data_).ok()) << "key";

    auto other = parse_minisign_key(other_.setting());
    ASSERT_TRUE(other);
    auto refused = verify_minisign(*other, *sig, data_);
    ASSERT_FALSE(refused.ok());
    // A signature made by a different key is refused with a message containing "another key".
    EXPECT_NE(refused.error().message.find("another key"), std::string::npos) << refused.error().message;

    // The other key's bytes under this key's id: the id matches, the signature does not.
    auto same_id = *other;
    same_id.key_id = key->key_id;
    EXPECT_FALSE(verify_minisign(same_id, *sig, data_).ok()) << "key id only";
  }
}

TEST_F(Minisign, SignatureFilesEditedAsTextAreRefused) {
  auto key = parse_minisign_key(pair_.setting()).value();
  update_testing::minisign_sign(pair_, file_);
  const std::string file = update_testing::read_file(file_.string() + ".minisig");
  // The trusted comment line changed in the file itself.
  auto at = file.find("\ntrusted comment: ") + 18;
  std::string edited = file;
  // Switching between 'a' and 'b' guarantees the byte actually changes.
  edited[at] = edited[at] == 'a' ? 'b' : 'a';
  // The signature text is passed as base64 of the whole .minisig file, the same way setting()
  // supplies the key.
  auto sig = parse_minisign_signature(base64(edited));
  ASSERT_TRUE(sig);
  EXPECT_FALSE(verify_minisign(key, *sig, data_).ok());
  // Line ends as another system writes them still read.
  std::string crlf;
  // Every '\n' becomes "\r\n"; the signature must still parse and verify.
  for (char c : file) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  auto read = parse_minisign_signature(base64(crlf));
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_TRUE(verify_minisign(key, *read, data_).ok());
}

TEST(MinisignParse, MalformedKeysAndSignaturesAreRefused) {
  const char* key_line = "RWQiGf4PzsCEucQaTFUEc2mVa59rpY31+/sQkXX7ha42sHRaev54LKoj";
  const std::string good = std::string("untrusted comment: minisign public key\n") + key_line + "\n";
  EXPECT_TRUE(parse_minisign_key(base64(good)).ok());
  const std::string bad_keys[] = {
      "",
      "not base64!",
      base64(key_line),                                    // one line
      base64(std::string("comment\n") + key_line + "\n"),  // no untrusted comment
      base64("untrusted comment: x\nRWQiGf4PzsCEucQa\n"),  // too short
      base64("untrusted comment: x\n" + std::string(key_line).replace(0, 2, "AA") + "\n"),  // not "Ed"
      base64(good + "extra\n"),
  };
  for (const auto& k : bad_keys) EXPECT_FALSE(parse_minisign_key(k).ok()) << k;

  const std::string bad_sigs[] = {
      "",
      "%%%",
      base64("untrusted comment: x\n"),
      base64("untrusted comment: x\nAAAA\ntrusted comment: t\nAAAA\n"),
      base64(std::string("untrusted comment: x\n") + key_line + "\ntrusted comment: t\n" + key_line + "\n"),
  };
  for (const auto& s : bad_sigs) EXPECT_FALSE(parse_minisign_signature(s).ok()) << s;
}

}  // namespace
