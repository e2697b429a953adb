// One running copy per user and application identifier. The first copy holds an
// advisory lock for its whole life and listens on a Unix socket beside it; a later copy
// fails to take the lock, hands its arguments over the socket and ends. The lock makes
// two simultaneous starts end up as one, and a crashed copy's socket is simply replaced.
//
// Sign-in links travel this way, so no peer may end, stall or confuse the running copy:
// the listener serves connections side by side, each with a total deadline, and reads
// frames through a reader that checks every length before it grows. A second copy
// gives up after a few seconds rather than wait for a frozen first one, and the first one
// acts on a second start only once its acknowledgement has reached that copy: a start that
// ended in an error is never acted on later, so the user's retry is the only one.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <thread>

#include "builtin.hpp"
#include "guard_place.hpp"
#include "handoff_message.hpp"
#include "host/detail/app_core.hpp"

namespace host {
namespace {

using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kAck = 'k';
// A real second copy sends its whole message at once; this only bounds what an idle or
// trickling peer may hold.
constexpr auto kServeDeadline = 1s;
// The most connections served side by side; a new one pushes out the oldest.
constexpr size_t kMaxConnections = 32;
// After accept fails for want of descriptors or memory, the listener pauses this long.
constexpr auto kAcceptBackoff = 100ms;
// A second copy's whole hand-over, connecting included.
constexpr auto kHandoverDeadline = 3s;
// Launch ids remembered to drop a message sent again.
constexpr size_t kRememberedLaunches = 1024;

int millis_until(SteadyClock::time_point when, SteadyClock::time_point now) {
  if (when <= now) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(when - now).count());
}

LaunchId new_launch_id() {
  LaunchId id{};
  size_t got = 0;
  while (got < id.size()) {
    const ssize_t n = ::getrandom(id.data() + got, id.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < id.size()) {
    // Without the kernel's randomness, the process and the moment still tell launches apart.
    const uint64_t pid = static_cast<uint64_t>(::getpid());
    const uint64_t now = static_cast<uint64_t>(SteadyClock::now().time_since_epoch().count());
    std::memcpy(id.data(), &pid, sizeof pid);
    std::memcpy(id.data() + sizeof pid, &now, sizeof now);
  }
  return id;
}

std::string activation_token() {
  for (const char* var : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    if (const char* v = std::getenv(var); v && *v) return v;
  }
  return {};
}

enum class Exchange { acknowledged, broken, timed_out };

// At the deadline: the reading side is shut first, so that an acknowledgement the running copy
// writes from now on fails (and that copy drops the start), then one written before is taken.
Exchange last_look(int fd) {
  ::shutdown(fd, SHUT_RD);
  char ack = 0;
  ssize_t r;
  do {
    r = ::recv(fd, &ack, 1, MSG_DONTWAIT);
  } while (r < 0 && errno == EINTR);
  return r == 1 && ack == kAck ? Exchange::acknowledged : Exchange::timed_out;
}

// Sends the frame and waits for the acknowledgement, never past the deadline.
Exchange exchange(int fd, std::string_view frame, SteadyClock::time_point deadline) {
  while (!frame.empty()) {
    const ssize_t w = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    if (w > 0) {
      frame.remove_prefix(static_cast<size_t>(w));
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Exchange::broken;
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, millis_until(deadline, SteadyClock::now()));
    if (ready == 0) return Exchange::timed_out;
    if (ready < 0 && errno != EINTR) return Exchange::broken;
  }
  // The answer comes after the running copy has read the frame: wait first, then read.
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, millis_until(deadline, SteadyClock::now()));
    if (ready == 0) return last_look(fd);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Exchange::broken;
    }
    char ack = 0;
    const ssize_t r = ::recv(fd, &ack, 1, 0);
    if (r == 1) return ack == kAck ? Exchange::acknowledged : Exchange::broken;
    if (r == 0) return Exchange::broken;
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return Exchange::broken;
  }
}

class SingleInstanceFacility final : public Facility {
 public:
  explicit SingleInstanceFacility(SecondInstanceCallback callback) : callback_(std::move(callback)) {}
  ~SingleInstanceFacility() override {
    if (listener_.joinable()) {
      const uint64_t one = 1;
      while (::write(wake_.get(), &one, sizeof one) < 0 && errno == EINTR) {
      }
      listener_.join();
    }
    if (listening_) {
      listen_fd_.reset();
      // Still under our lock: the socket file is ours to remove.
      ::unlinkat(place_.at(), place_.socket_at().c_str(), 0);
    }
  }

  std::string name() const override { return facility_names::single_instance; }

  Result<void> setup(App& app) override {
    auto core = app.core();
    const std::string id = app.config().identifier;
    if (!valid_identifier(id))
      return error(ErrorKind::invalid_argument, "the identifier cannot name a file: " + id);
    const auto deadline = SteadyClock::now() + kHandoverDeadline;
    std::string why;
    for (const auto& candidate : guard_candidates(core->environment().runtime_dir())) {
      PlaceSurvey survey = survey_place(candidate, id);
      if (survey.kind == PlaceSurvey::Kind::foreign) {
        // Another user's copy may live there: it is never handed anything.
        UniqueFd fd;
        if (connect_once(survey.place.address, fd) == 0 && !peer_is_same_user(fd.get()))
          return error(ErrorKind::io, "the single-instance socket " + survey.place.socket_path() +
                                          " belongs to another user");
      }
      if (survey.kind != PlaceSurvey::Kind::usable) {
        why += (why.empty() ? "" : "; ") + survey.reason;
        continue;
      }
      auto settled = settle(core, std::move(survey.place), deadline);
      if (!settled) return settled.error();
      if (settled->empty()) return {};  // the first copy, listening
      why += (why.empty() ? "" : "; ") + *settled;
    }
    // The program still starts; later copies may then start in full too.
    std::fprintf(stderr, "single-instance: no place for the guard (%s); running without it\n",
                 why.empty() ? "no runtime directory" : why.c_str());
    return {};
  }

 private:
  // Either the first copy (listening: an empty string), or a second one that hands over
  // and ends, or a reason to try the next place.
  Result<std::string> settle(const std::shared_ptr<AppCore>& core, GuardPlace place,
                             SteadyClock::time_point deadline) {
    std::optional<std::string> frame;
    auto delay = 5ms;
    for (;;) {
      // The running copy may have ended meanwhile: then the lock is ours to take.
      if (::flock(place.lock.get(), LOCK_EX | LOCK_NB) == 0) {
        auto listening = listen(core, std::move(place));
        if (listening) return std::string();
        return listening.error().message;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return place.dir_path + ": cannot lock";
      if (!frame) {
        auto encoded = encode_handoff({new_launch_id(), core->environment().process_arguments(),
                                       core->environment().current_dir(), activation_token()});
        if (!encoded) return encoded.error();
        frame = std::move(encoded.value());
      }
      UniqueFd fd;
      const int failed = connect_once(place.address, fd);
      if (!failed) {
        // The arguments may carry a sign-in secret: hand them only to our own user.
        if (!peer_is_same_user(fd.get()))
          return error(ErrorKind::not_allowed,
                       "the single-instance socket " + place.socket_path() + " belongs to another user");
        const Exchange result = exchange(fd.get(), *frame, deadline);
        if (result == Exchange::acknowledged) {
          core->environment().exit_process(0);
          return error(ErrorKind::io, "handed over to the running copy");
        }
        if (result == Exchange::timed_out) break;
        // Broken before the answer: send again; the running copy drops what it already has.
      } else if (failed != ENOENT && failed != ECONNREFUSED && failed != EAGAIN) {
        return error(ErrorKind::io,
                     "cannot connect to " + place.socket_path() + ": " + std::strerror(failed));
      }
      // Not listening yet (between taking the lock and listening), or its queue is full.
      if (SteadyClock::now() + delay >= deadline) break;
      std::this_thread::sleep_for(delay);
      delay = std::min(delay * 2, std::chrono::milliseconds(50));
    }
    return error(ErrorKind::io, "the running copy did not take the hand-over within " +
                                    std::to_string(std::chrono::seconds(kHandoverDeadline).count()) +
                                    " s on " + place.socket_path());
  }

  // Under the lock: listen, or give the lock back and say why.
  Result<void> listen(const std::shared_ptr<AppCore>& core, GuardPlace place) {
    auto give_up = [&](const std::string& what, int e = errno) {
      ::flock(place.lock.get(), LOCK_UN);
      return error(ErrorKind::io, place.dir_path + ": " + what + ": " + std::strerror(e));
    };
    // Left by a copy that crashed: we hold the lock now.
    if (::unlinkat(place.at(), place.socket_at().c_str(), 0) != 0 && errno != ENOENT)
      return give_up("cannot remove the old socket");
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return give_up("socket");
    const mode_t old_mask = ::umask(0077);  // owner-only from the moment it exists
    const int bound = ::bind(fd.get(), reinterpret_cast<sockaddr*>(&place.address), sizeof place.address);
    ::umask(old_mask);
    if (bound != 0) return give_up("cannot bind the socket");
    if (::listen(fd.get(), 64) == 0) wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake_) {
      const int e = errno;
      ::unlinkat(place.at(), place.socket_at().c_str(), 0);
      return give_up("cannot listen", e);
    }
    listen_fd_ = std::move(fd);
    place_ = std::move(place);
    listening_ = true;
    // No reference of the listener's own: the core owns this facility, whose destructor joins
    // the listener, so the core is there as long as the listener runs, and its last reference
    // can never go on this thread (whose join would then wait for itself).
    core_ = core.get();
    listener_ = std::thread([this] { listen_loop(); });
    return {};
  }

  struct Connection {
    UniqueFd fd;
    HandoffReader reader;
    SteadyClock::time_point deadline;
    bool done = false;
  };

  // Serves every connection side by side from one thread: a peer that sends nothing, or
  // a byte at a time, holds only its own slot until its deadline.
  void listen_loop() {
    std::deque<Connection> connections;
    // Accepting resumes at this moment (the past: accepting now).
    SteadyClock::time_point paused_until{};
    std::vector<pollfd> polled;
    for (;;) {
      auto now = SteadyClock::now();
      const bool paused = now < paused_until;
      polled.clear();
      polled.push_back({wake_.get(), POLLIN, 0});
      polled.push_back({paused ? -1 : listen_fd_.get(), POLLIN, 0});
      auto next = paused ? paused_until : SteadyClock::time_point::max();
      for (const auto& c : connections) {
        polled.push_back({c.fd.get(), POLLIN, 0});
        next = std::min(next, c.deadline);
      }
      const int timeout = next == SteadyClock::time_point::max() ? -1 : millis_until(next, now);
      const int ready = ::poll(polled.data(), polled.size(), timeout);
      if (ready < 0 && errno != EINTR) {
        std::this_thread::sleep_for(kAcceptBackoff);  // never a reason to stop listening
        continue;
      }
      if (polled[0].revents) return;  // the facility is going away
      now = SteadyClock::now();
      for (size_t i = 0; i < connections.size(); ++i) {
        if (polled[i + 2].revents) serve_safely(connections[i]);
        if (now >= connections[i].deadline) connections[i].done = true;
      }
      if (polled[1].revents) accept_all(connections, paused_until, now);
      std::erase_if(connections, [](const Connection& c) { return c.done; });
    }
  }

  void accept_all(std::deque<Connection>& connections, SteadyClock::time_point& paused_until,
                  SteadyClock::time_point now) {
    for (;;) {
      UniqueFd fd(::accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!fd) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        // Out of descriptors or memory for a moment: pause, the queued peers wait.
        if (errno != EAGAIN && errno != EWOULDBLOCK) paused_until = now + kAcceptBackoff;
        return;
      }
      if (!peer_is_same_user(fd.get())) continue;  // another user's process never reaches us
      if (connections.size() >= kMaxConnections) connections.pop_front();
      connections.push_back({std::move(fd), HandoffReader{}, now + kServeDeadline});
      // A second copy sends at once: its frame is often here already.
      serve_safely(connections.back());
    }
  }

  void serve_safely(Connection& c) {
    try {
      serve(c);
    } catch (const std::exception&) {
      c.done = true;  // out of memory for one peer: drop it, serve the rest
    }
  }

  void serve(Connection& c) {
    char buffer[16384];
    for (;;) {
      const size_t want = std::min(c.reader.wanted(), sizeof buffer);
      const ssize_t r = ::recv(c.fd.get(), buffer, want, 0);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (r <= 0) {
        c.done = true;
        return;
      }
      const auto state = c.reader.feed(std::string_view(buffer, static_cast<size_t>(r)));
      if (state == HandoffReader::State::reading) continue;
      c.done = true;
      if (state == HandoffReader::State::complete) hand_over(c.fd.get(), c.reader.take_message());
      return;
    }
  }

  // Acknowledges a second start, then posts it to the UI thread, once per launch id: a
  // repeat is acknowledged but not delivered again. A start whose acknowledgement cannot be
  // written is dropped: its copy has given up (it shuts its reading side at its deadline,
  // while this one was frozen, say) and ended with an error, and the user may start again.
  void hand_over(int fd, HandoffMessage message) {
    // A core being destroyed takes no more starts; the copy retries, and starts in full once
    // this one has ended.
    if (core_->weak_from_this().expired()) return;
    const bool repeat = delivered_.contains(message.launch_id);
    ssize_t sent;
    do {
      sent = ::send(fd, &kAck, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    if (sent != 1 || repeat) return;
    delivered_.insert(message.launch_id);
    delivered_order_.push_back(message.launch_id);
    if (delivered_order_.size() > kRememberedLaunches) {
      delivered_.erase(delivered_order_.front());
      delivered_order_.pop_front();
    }
    // A second start is an event like the others: on the UI thread, in turn, and not before
    // set-up has finished even when it arrives while the toolkit is still loading. The UI
    // thread takes the core's reference, this thread never does.
    core_->deliver_event([weak = core_->weak_from_this(), args = std::move(message.args),
                          cwd = std::move(message.cwd), token = std::move(message.token),
                          callback = callback_]() mutable {
      auto core = weak.lock();
      if (!core) return;
      if (!token.empty()) core->set_activation_token(std::move(token));
      App app(core);
      if (callback) callback(app, std::move(args), std::move(cwd));
    });
  }

  SecondInstanceCallback callback_;
  AppCore* core_ = nullptr;  // the core that owns this facility, once listening
  GuardPlace place_;
  UniqueFd listen_fd_;
  UniqueFd wake_;
  bool listening_ = false;
  std::thread listener_;
  // Touched by the listener thread only.
  std::set<LaunchId> delivered_;
  std::deque<LaunchId> delivered_order_;
};

}  // namespace

std::unique_ptr<Facility> single_instance_facility(SecondInstanceCallback callback) {
  return std::make_unique<SingleInstanceFacility>(std::move(callback));
}

}  // namespace host
