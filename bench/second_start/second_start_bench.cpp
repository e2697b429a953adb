// Wall time of a second start: from exec of a second copy to its exit, while the first
// copy runs. The first copy gets private XDG directories (runtime, config, data, cache)
// so that neither the user's running program nor the user's files are touched.
//
//   second_start_bench --program PATH [--runs N] [--warmup N] [-- ARGS...]
//
// ARGS are the second start's arguments (none by default).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Settings from the command line; `runs` is the number of timed second starts kept for the
// statistics, and `warmup` is the number of second starts run and timed before them but discarded.
struct Options {
  std::string program;
  int runs = 50;
  int warmup = 5;
  std::vector<std::string> args;
};

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: second_start_bench --program PATH [--runs N] [--warmup N] [-- ARGS...]\n");
  std::exit(2);
}

// Each flag takes the next argument as its value; a flag with no value after it, or an unknown
// argument, ends the process through usage with exit code 2. Everything after "--" becomes the
// second start's arguments.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      for (++i; i < argc; ++i) o.args.push_back(argv[i]);
    } else if (a == "--program" && i + 1 < argc) {
      o.program = argv[++i];
    } else if (a == "--runs" && i + 1 < argc) {
      o.runs = std::atoi(argv[++i]);
    } else if (a == "--warmup" && i + 1 < argc) {
      o.warmup = std::atoi(argv[++i]);
    } else {
      usage();
    }
  }
  // atoi gives 0 for text that is not a number, so "--runs x" is refused here while "--warmup x"
  // passes as 0 warm-up runs.
  if (o.program.empty() || o.runs < 1 || o.warmup < 0) usage();
  return o;
}

// The environment with private XDG directories under root.
std::vector<std::string> private_environment(const std::filesystem::path& root) {
  // Copies the current environment minus the four XDG variables, then appends them pointing at
  // fresh subdirectories of root, so both copies find each other under root and nowhere else.
  std::vector<std::string> env;
  const std::vector<std::pair<std::string, std::string>> dirs = {{"XDG_RUNTIME_DIR", "run"},
                                                                 {"XDG_CONFIG_HOME", "config"},
                                                                 {"XDG_DATA_HOME", "data"},
                                                                 {"XDG_CACHE_HOME", "cache"}};
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    // Matching name plus "=" at position 0 drops only the exact variable, so a longer name that
    // merely starts the same way is kept.
    for (const auto& [name, sub] : dirs) replaced = replaced || entry.rfind(name + "=", 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, sub] : dirs) {
    std::filesystem::create_directories(root / sub);
    // Each directory is narrowed to owner read, write and execute, whatever the process umask gave
    // it.
    std::filesystem::permissions(root / sub, std::filesystem::perms::owner_all);
    env.push_back(name + "=" + (root / sub).string());
  }
  env.push_back("NO_AT_BRIDGE=1");
  return env;
}

// argv[0] is the program path itself; posix_spawn does no PATH search, so `program` must be a
// path. With `quiet`, the child's stdout and stderr go to /dev/null. On failure the whole
// benchmark exits with 1.
pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env, bool quiet) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  // posix_spawn returns the error number instead of setting errno, hence strerror on its result.
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed) {
    std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(failed));
    std::exit(1);
  }
  return pid;
}

// The error_code overloads make a missing or unreadable directory count as "no socket" instead of
// throwing.
bool has_socket(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_socket(ec)) return true;
  return false;
}

// Linear interpolation between sorted neighbours; `v` must not be empty, which runs ≥ 1
// guarantees. Example: [1,2,3,4,5] with p = 0.9 gives rank 3.6, lo 3, hi 4, result 4 + (5 − 4) ×
// 0.6 = 4.6.
double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const double rank = p * double(v.size() - 1);
  const size_t lo = size_t(rank);
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (rank - double(lo));
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  // mkdtemp replaces the X's in place, so after success the array holds the created directory's
  // path.
  char root_template[] = "/tmp/talvo-second-start-XXXXXX";
  if (!mkdtemp(root_template)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path root = root_template;
  const auto env = private_environment(root);

  // The first copy is ready once its single-instance socket exists.
  const pid_t first = spawn(options.program, {}, env, true);
  // Polls every 5 ms for up to 30 seconds; gives up early if waitpid with WNOHANG reports that the
  // first copy has already exited.
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (!has_socket(root / "run")) {
    int status = 0;
    if (waitpid(first, &status, WNOHANG) == first || Clock::now() > deadline) {
      std::fprintf(stderr, "the first copy did not come up\n");
      std::filesystem::remove_all(root);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Let it finish starting (windows, setup) so that it answers as it does in use.
  std::this_thread::sleep_for(std::chrono::seconds(2));

  std::vector<double> times;
  int failures = 0;
  for (int i = 0; i < options.warmup + options.runs; ++i) {
    // The clock starts before the spawn, so each time covers exec, the second copy's whole run and
    // its exit.
    const auto start = Clock::now();
    const pid_t second = spawn(options.program, options.args, env, true);
    int status = 0;
    waitpid(second, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Failures are counted for warm-up runs too, though their times are dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
    if (i >= options.warmup) times.push_back(ms);
  }

  // The first copy is reaped before its directories are removed.
  kill(first, SIGTERM);
  waitpid(first, nullptr, 0);
  std::filesystem::remove_all(root);

  std::printf("second start of %s (%d runs after %d warm-up)\n", options.program.c_str(), options.runs,
              options.warmup);
  // times holds exactly options.runs values, at least one, so min_element and max_element never
  // return an end iterator.
  std::printf("  min %.2f ms  median %.2f ms  p90 %.2f ms  max %.2f ms\n",
              *std::min_element(times.begin(), times.end()), percentile(times, 0.5), percentile(times, 0.9),
              *std::max_element(times.begin(), times.end()));
  // The statistics are printed even when some starts failed; the exit code alone reports the
  // failure.
  if (failures) {
    std::printf("  %d second start(s) did not end with exit code 0\n", failures);
    return 1;
  }
  return 0;
}
