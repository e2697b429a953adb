// What the updater's tests stand on: fresh test keys (a certificate authority with a
// certificate for 127.0.0.1, a minisign key pair) and a local HTTPS server on loopback that
// serves a scratch directory. Nothing reaches the network.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace update_testing {

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view content);
std::string base64(std::string_view bytes);

// A minisign key pair made with the real minisign tool.
struct MinisignPair {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;
  std::string setting() const { return base64(read_file(public_file)); }  // as the configuration holds it
};
MinisignPair make_minisign_pair(const std::filesystem::path& dir);
// The base64 text of the signature file minisign writes for the file (legacy: the
// signature over the whole file instead of its hash).
std::string minisign_sign(const MinisignPair& pair, const std::filesystem::path& file, bool legacy = false,
                          const std::string& trusted_comment = "talvo test");

class UpdateServer {
 public:
  UpdateServer();
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  const std::filesystem::path& root() const { return root_; }  // what is served
  const std::filesystem::path& ca_file() const { return ca_; }
  const MinisignPair& keys() const { return keys_; }
  std::string url(std::string_view path) const;  // "https://127.0.0.1:<port>/<path>"

  void serve(const std::string& name, std::string_view content);
  void answer_status(const std::string& name, int status);
  // The requests received so far: {"path", "headers"} with lower-case header names.
  std::vector<nlohmann::json> requests() const;

 private:
  std::filesystem::path dir_;
  std::filesystem::path root_;
  std::filesystem::path ca_;
  MinisignPair keys_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace update_testing
