// The process around the program: its arguments and working directory, the XDG base and
// runtime directories, the clock, and ending at once. Kept apart from host::Backend (the
// toolkit's work) because a second copy of the program needs only this before it hands over
// and ends, so it never loads the toolkit; and tests replace each on its own
// (host::headless::FakeEnvironment beside the headless backend).
//
//   host::ProcessEnvironment env;                       // the real process
//   auto config = HOST_TRY(env.base_dir(host::DataDir::roaming));
//   builder.build(context, std::move(backend));         // on host::process_environment()
//
// Facilities and backends reach it as `core.environment()`.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/clock.hpp"
#include "host/result.hpp"

namespace host {

enum class DataDir { roaming, local };

class Environment {
 public:
  virtual ~Environment() = default;

  // The arguments the program was started with, the program first.
  virtual std::vector<std::string> process_arguments() const = 0;
  // Empty when it cannot be had (removed meanwhile).
  virtual std::string current_dir() const = 0;
  // The XDG base directories ($XDG_CONFIG_HOME, $XDG_DATA_HOME, else under the home).
  virtual Result<std::filesystem::path> base_dir(DataDir kind) const = 0;
  // Where the single-instance socket lives ($XDG_RUNTIME_DIR, else a private one of ours).
  virtual Result<std::filesystem::path> runtime_dir() const = 0;
  // The user's home ($HOME when absolute, else the password database's entry).
  virtual Result<std::filesystem::path> home_dir() const = 0;
  // One of the process's environment variables (the other XDG directories), if set.
  virtual std::optional<std::string> variable(const std::string& name) const = 0;
  virtual const Clock& clock() const = 0;
  // The program's own file, as found when the process started: what the updater replaces
  // and what a restart runs (whatever is at that path by then).
  virtual Result<std::filesystem::path> executable_path() const = 0;
  // Ends the process at once with the code: no clean-up, no toolkit (a fake records it).
  virtual void exit_process(int code) = 0;
};

// The real process. Its arguments come from /proc/self/cmdline, unless given here.
class ProcessEnvironment : public Environment {
 public:
  ProcessEnvironment() = default;
  explicit ProcessEnvironment(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

  std::vector<std::string> process_arguments() const override;
  std::string current_dir() const override;
  Result<std::filesystem::path> base_dir(DataDir kind) const override;
  Result<std::filesystem::path> runtime_dir() const override;
  Result<std::filesystem::path> home_dir() const override;
  std::optional<std::string> variable(const std::string& name) const override;
  const Clock& clock() const override { return clock_; }
  Result<std::filesystem::path> executable_path() const override;
  void exit_process(int code) override;

 private:
  std::optional<std::vector<std::string>> arguments_;
  Clock clock_;
  // Read at construction: once the file is replaced, /proc/self/exe names the old one.
  std::filesystem::path executable_ = read_executable_path();
  static std::filesystem::path read_executable_path();
};

std::unique_ptr<Environment> process_environment();

}  // namespace host
