// One running copy per user and application identifier. The first copy holds an
// advisory lock for its whole life and listens on a Unix socket beside it; a later copy
// fails to take the lock, hands its arguments over the socket and ends. The lock makes
// two simultaneous starts end up as one, and a crashed copy's socket is simply replaced.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "host/detail/app_core.hpp"
#include "builtin.hpp"

namespace host {
namespace {

constexpr uint32_t kMaxMessage = 1 << 20;
constexpr char kAck = 'k';

void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put_string(std::string& out, const std::string& s) {
  put_u32(out, static_cast<uint32_t>(s.size()));
  out += s;
}

struct Reader {
  std::string_view data;
  bool ok = true;
  uint32_t u32() {
    if (data.size() < 4) return ok = false, 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    data.remove_prefix(4);
    return v;
  }
  std::string string() {
    uint32_t n = u32();
    if (!ok || data.size() < n) return ok = false, std::string();
    std::string s(data.substr(0, n));
    data.remove_prefix(n);
    return s;
  }
};

bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool read_all(int fd, char* p, size_t n) {
  while (n > 0) {
    ssize_t r = ::recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool peer_is_same_user(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == getuid();
}

void set_timeout(int fd, int seconds) {
  timeval tv{seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  if (s.size() >= sizeof addr.sun_path) return error("single-instance socket path too long: " + s);
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return addr;
}

class SingleInstanceFacility final : public Facility {
 public:
  explicit SingleInstanceFacility(SecondInstanceCallback callback) : callback_(std::move(callback)) {}
  ~SingleInstanceFacility() override {
    stopping_ = true;
    if (listen_fd_ >= 0) ::shutdown(listen_fd_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    if (listen_fd_ >= 0) {
      ::close(listen_fd_);
      ::unlink(socket_path_.c_str());
    }
    if (lock_fd_ >= 0) ::close(lock_fd_);
  }

  std::string name() const override { return facility_names::single_instance; }

  Result<void> setup(App& app) override {
    auto core = app.core();
    auto dir = core->backend->runtime_dir();
    if (!dir) return dir.error();
    const std::string id = app.config().identifier;
    socket_path_ = *dir / (id + ".sock");
    const auto lock_path = *dir / (id + ".lock");
    lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd_ < 0) return error("cannot open " + lock_path.string() + ": " + std::strerror(errno));
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return listen(core);
    return forward(core);
  }

 private:
  Result<void> listen(const std::shared_ptr<AppCore>& core) {
    auto addr = socket_address(socket_path_);
    if (!addr) return addr.error();
    ::unlink(socket_path_.c_str());  // left by a copy that crashed: we hold the lock now
    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) return error(std::string("socket: ") + std::strerror(errno));
    const mode_t old_mask = ::umask(0077);  // owner-only from the moment it exists
    const int bound = ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr.value()), sizeof(sockaddr_un));
    ::umask(old_mask);
    if (bound != 0 || ::listen(listen_fd_, 8) != 0)
      return error("cannot listen on " + socket_path_.string() + ": " + std::strerror(errno));
    std::weak_ptr<AppCore> weak = core;
    acceptor_ = std::thread([this, weak] { accept_loop(weak); });
    return {};
  }

  void accept_loop(std::weak_ptr<AppCore> weak) {
    while (!stopping_) {
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR) continue;
        return;
      }
      serve(fd, weak);
      ::close(fd);
    }
  }

  void serve(int fd, const std::weak_ptr<AppCore>& weak) {
    if (!peer_is_same_user(fd)) return;  // another user's process never reaches us
    set_timeout(fd, 2);
    char header[4];
    if (!read_all(fd, header, 4)) return;
    Reader size_reader{std::string_view(header, 4)};
    const uint32_t size = size_reader.u32();
    if (size > kMaxMessage) return;
    std::string body(size, '\0');
    if (!read_all(fd, body.data(), size)) return;
    Reader r{body};
    std::vector<std::string> args(r.u32());
    if (!r.ok || args.size() > 4096) return;
    for (auto& a : args) a = r.string();
    std::string cwd = r.string();
    std::string token = r.string();
    if (!r.ok) return;
    auto core = weak.lock();
    if (!core) return;
    core->backend->post([core, args = std::move(args), cwd = std::move(cwd), token = std::move(token),
                         callback = callback_]() mutable {
      if (!token.empty()) {
        std::lock_guard lock(core->token_mutex);
        core->activation_token = token;
      }
      App app(core);
      if (callback) callback(app, std::move(args), std::move(cwd));
    });
    write_all(fd, &kAck, 1);
  }

  Result<void> forward(const std::shared_ptr<AppCore>& core) {
    auto addr = socket_address(socket_path_);
    if (!addr) return addr.error();
    std::string body;
    const auto args = core->backend->process_arguments();
    put_u32(body, static_cast<uint32_t>(args.size()));
    for (const auto& a : args) put_string(body, a);
    put_string(body, core->backend->current_dir());
    std::string token;
    for (const char* var : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
      if (const char* v = std::getenv(var); v && *v) {
        token = v;
        break;
      }
    }
    put_string(body, token);
    std::string message;
    put_u32(message, static_cast<uint32_t>(body.size()));
    message += body;
    // The running copy may be between taking the lock and listening: retry briefly.
    for (int attempt = 0; attempt < 300; ++attempt) {
      int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return error(std::string("socket: ") + std::strerror(errno));
      if (::connect(fd, reinterpret_cast<sockaddr*>(&addr.value()), sizeof(sockaddr_un)) == 0) {
        // The arguments may carry a sign-in secret: hand them only to our own user.
        if (!peer_is_same_user(fd)) {
          ::close(fd);
          return error("the single-instance socket belongs to another user");
        }
        set_timeout(fd, 5);
        char ack = 0;
        const bool delivered = write_all(fd, message.data(), message.size()) && read_all(fd, &ack, 1) && ack == kAck;
        ::close(fd);
        if (delivered) {
          core->backend->exit_process(0);
          return error("handed over to the running copy");
        }
      } else {
        ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return error("another copy is running but does not answer on " + socket_path_.string());
  }

  SecondInstanceCallback callback_;
  std::filesystem::path socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
};

}  // namespace

std::unique_ptr<Facility> single_instance_facility(SecondInstanceCallback callback) {
  return std::make_unique<SingleInstanceFacility>(std::move(callback));
}

}  // namespace host
