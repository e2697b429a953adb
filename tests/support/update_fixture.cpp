/*
 * Builds the updater tests' environment from real tools. run spawns a command with its standard
 * output discarded and throws unless it exits with status 0. scratch_dir makes a fresh directory
 * under the system temp path. UpdateServer owns one such directory: a shell script fills its tls
 * folder, minisign makes the keys, and a Python HTTPS server is started on its www folder, with
 * the port taken from the server's first line of output. serve and answer_status write into that
 * root, requests reads the server's log back, and the destructor stops the server and deletes the
 * directory.
 */
#include "update_fixture.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace update_testing {
namespace {

void run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The tools' chatter (where the keys went) is not the test's output.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  // Only descriptor 1 goes to /dev/null; standard error still reaches the test log, so a failing
  // tool's message shows.
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, args[0], &quiet, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  // rc is the spawn error itself, such as the tool missing from PATH, not the child's exit status.
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
}

std::filesystem::path scratch_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "update-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place and creates the directory, so pattern itself is the path
  // returned.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch directory");
  return pattern;
}

}  // namespace

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

std::string base64(std::string_view bytes) {
  // The length libsodium reports counts a terminating NUL: 3 bytes give 4 characters plus 1, hence
  // the resize below.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the NUL
  return out;
}

MinisignPair make_minisign_pair(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  MinisignPair pair{dir / "minisign.pub", dir / "minisign.key"};
  run({"minisign", "-G", "-W", "-f", "-p", pair.public_file.string(), "-s", pair.secret_file.string()});
  return pair;
}

std::string minisign_sign(const MinisignPair& pair, const std::filesystem::path& file, bool legacy,
                          const std::string& trusted_comment) {
  const auto sig = file.string() + ".minisig";
  std::vector<std::string> argv{"minisign", "-S",           "-s", pair.secret_file.string(),
                                "-m",       file.string(),  "-x", sig,
                                "-t",       trusted_comment};
  if (legacy) argv.push_back("-l");
  run(argv);
  return base64(read_file(sig));
}

// root_ and ca_ are built from dir_, which works only because dir_ is declared before them.
UpdateServer::UpdateServer() : dir_(scratch_dir()), root_(dir_ / "www"), ca_(dir_ / "tls" / "ca.pem") {
  std::filesystem::create_directories(root_);
  run({TALVO_TEST_SUPPORT_DIR "/make_update_fixture.sh", (dir_ / "tls").string()});
  keys_ = make_minisign_pair(dir_ / "keys");

  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::vector<std::string> argv{TALVO_TEST_PYTHON, TALVO_TEST_SUPPORT_DIR "/https_file_server.py",
                                      "--root",          root_.string(),
                                      "--cert",          (dir_ / "tls" / "server.pem").string(),
                                      "--key",           (dir_ / "tls" / "server.key").string()};
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int rc = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) throw std::runtime_error("cannot start the test server");
  // The server prints its port once it listens, then closes its output.
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  // E.g. 8443 then a newline gives port 8443; atoi gives 0 for an empty or non-numeric line, so an
  // early exit is caught below.
  port_ = std::atoi(line.c_str());
  if (port_ <= 0) throw std::runtime_error("the test server did not start");
}

UpdateServer::~UpdateServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string UpdateServer::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/" + std::string(path);
}

void UpdateServer::serve(const std::string& name, std::string_view content) {
  // A status left by answer_status for this name is cleared first; remove returns false without
  // error when there is none.
  std::filesystem::remove(root_ / (name + ".status"));
  write_file(root_ / name, content);
}

void UpdateServer::answer_status(const std::string& name, int status) {
  write_file(root_ / (name + ".status"), std::to_string(status));
}

std::vector<nlohmann::json> UpdateServer::requests() const {
  std::vector<nlohmann::json> out;
  std::istringstream in(read_file(root_ / "requests.log"));
  // One JSON object per log line; a log not yet written reads as empty and gives no requests, and
  // a malformed line makes parse throw.
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

}  // namespace update_testing
