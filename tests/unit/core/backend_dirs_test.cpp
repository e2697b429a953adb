// The real process's directory rules (host::ProcessEnvironment's base_dir and runtime_dir,
// which the headless FakeEnvironment replaces), with the variables set around each case.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "host/environment.hpp"

namespace {

namespace fs = std::filesystem;

// Sets (or unsets) one variable for the scope.
class Env {
 public:
  // Saves the current value before changing it, so the destructor can restore it; a null value
  // unsets the variable instead.
  Env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  // Puts the earlier value back, or unsets the variable if it had none, so each case leaves the
  // process environment as it found it.
  ~Env() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The current user's home from the password database, which is the home the tests expect when HOME
// cannot be used.
fs::path password_home() {
  return ::getpwuid(::getuid())->pw_dir;
}

TEST(BackendDirs, BaseDirTakesTheHomeFromThePasswordDatabaseWithoutAnAbsoluteHome) {
  // Both XDG variables are unset for the whole test, so base_dir has to derive both directories
  // from the home.
  Env config("XDG_CONFIG_HOME", nullptr), data("XDG_DATA_HOME", nullptr);
  struct Case {
    const char* home;
    fs::path expected;
  };
  // An unset, empty or relative HOME each expect the password home; only an absolute HOME is taken
  // as given.
  const Case cases[] = {{nullptr, password_home()},
                        {"", password_home()},
                        {"relative/home", password_home()},
                        {"/some/where", "/some/where"}};
  for (const auto& c : cases) {
    Env home("HOME", c.home);
    host::ProcessEnvironment environment;
    auto roaming = environment.base_dir(host::DataDir::roaming);
    auto local = environment.base_dir(host::DataDir::local);
    ASSERT_TRUE(roaming) << (c.home ? c.home : "(unset)") << ": " << roaming.error().message;
    ASSERT_TRUE(local) << (c.home ? c.home : "(unset)");
    // For example, HOME=/some/where gives /some/where/.config for roaming and
    // /some/where/.local/share for local.
    EXPECT_EQ(*roaming, c.expected / ".config");
    EXPECT_EQ(*local, c.expected / ".local" / "share");
  }
}

TEST(BackendDirs, BaseDirPrefersAbsoluteXdgVariables) {
  // Roaming takes the absolute XDG_CONFIG_HOME as is. Local ignores the relative XDG_DATA_HOME
  // and, with HOME unset, falls back to the password home.
  Env home("HOME", nullptr), config("XDG_CONFIG_HOME", "/x/config"), data("XDG_DATA_HOME", "relative");
  host::ProcessEnvironment environment;
  EXPECT_EQ(environment.base_dir(host::DataDir::roaming).value(), "/x/config");
  EXPECT_EQ(environment.base_dir(host::DataDir::local).value(), password_home() / ".local" / "share");
}

TEST(BackendDirs, RuntimeDirFallsBackToAPrivateDirectoryOfOurOwn) {
  char pattern[] = "/tmp/backend-dirs-XXXXXX";
  ASSERT_TRUE(::mkdtemp(pattern));
  const fs::path tmp = pattern;
  // The fallback is expected under TMPDIR, named after the user id: uid 1000 gives
  // <tmp>/host-runtime-1000.
  const fs::path fallback = tmp / ("host-runtime-" + std::to_string(::getuid()));
  Env tmpdir("TMPDIR", tmp.c_str());
  // One environment object serves both cases, so the second call must accept the directory that
  // the first call left in place.
  host::ProcessEnvironment environment;
  for (const char* runtime : {static_cast<const char*>(nullptr), "relative/run"}) {
    Env xdg("XDG_RUNTIME_DIR", runtime);
    auto dir = environment.runtime_dir();
    ASSERT_TRUE(dir) << dir.error().message;
    EXPECT_EQ(*dir, fallback);
    struct stat st {};
    ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The fallback must be owner-only, with permission bits of exactly 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  // One that others may enter is refused, and so is a link.
  ::chmod(fallback.c_str(), 0755);
  // With no usable variable, the fallback that is now 0755 is expected to be refused rather than
  // reused.
  Env xdg("XDG_RUNTIME_DIR", nullptr);
  EXPECT_FALSE(environment.runtime_dir());
  fs::remove(fallback);
  fs::create_directory(tmp / "elsewhere");
  ::chmod((tmp / "elsewhere").c_str(), 0700);
  // A symlink to a 0700 directory now takes the fallback's name; runtime_dir must refuse it even
  // though the target's mode would pass.
  fs::create_directory_symlink(tmp / "elsewhere", fallback);
  EXPECT_FALSE(environment.runtime_dir());
  fs::remove_all(tmp);
}

}  // namespace
