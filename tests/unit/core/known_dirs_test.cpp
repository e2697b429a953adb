// The well-known directories from a faked environment: the XDG variables and the user's
// directories of user-dirs.dirs.
#include <gtest/gtest.h>

#include <fstream>

#include "host/detail/known_dirs.hpp"
#include "host/headless.hpp"

namespace host {
namespace {

TEST(KnownDirs, UserDirsFile) {
  const std::filesystem::path home = "/home/u";
  const std::string file =
      "# written by xdg-user-dirs-update\n"
      "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
      "  XDG_MUSIC_DIR=\"/srv/music\"\n"
      "XDG_VIDEOS_DIR=\"$HOME/\"\n"     // the home itself: not set up
      "XDG_PICTURES_DIR=relative\n"     // no quotes: not one of the two forms
      "XDG_TEMPLATES_DIR=\"$HOMEx\"\n"  // not "$HOME" followed by a slash
      "XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n";  // the last line stands
  // A "$HOME/" prefix is replaced by the home, leading spaces before the key are allowed, and an
  // absolute quoted path is taken as is.
  EXPECT_EQ(parse_user_dir(file, "XDG_DOWNLOAD_DIR", home), home / "Téléchargements");
  EXPECT_EQ(parse_user_dir(file, "XDG_MUSIC_DIR", home), std::filesystem::path("/srv/music"));
  EXPECT_EQ(parse_user_dir(file, "XDG_VIDEOS_DIR", home), std::nullopt);
  EXPECT_EQ(parse_user_dir(file, "XDG_PICTURES_DIR", home), std::nullopt);
  EXPECT_EQ(parse_user_dir(file, "XDG_TEMPLATES_DIR", home), std::nullopt);
  EXPECT_EQ(parse_user_dir(file, "XDG_DOCUMENTS_DIR", home), home / "b");
  // A key that is absent from the file gives no path.
  EXPECT_EQ(parse_user_dir(file, "XDG_DESKTOP_DIR", home), std::nullopt);
}

TEST(KnownDirs, FromTheEnvironment) {
  // The fake environment supplies the home and base directories; the test writes user-dirs.dirs
  // into its roaming config directory, where known_dir reads it.
  headless::FakeEnvironment env;
  const auto home = env.home_dir().value();
  const auto config = env.base_dir(DataDir::roaming).value();
  const auto data = env.base_dir(DataDir::local).value();
  std::filesystem::create_directories(config);
  // Only the download directory is set in the file: desktop then falls back to home/Desktop, while
  // audio has no fallback and is expected to be not_found.
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/dl\"\n";
  env.set_variable("XDG_CACHE_HOME", "relative/cache");  // ignored: not absolute
  env.set_variable("TMPDIR", "/scratch");
  const std::string id = "com.example.app";
  struct Case {
    const char* name;
    std::optional<std::filesystem::path> path;  // none: not found
  } cases[] = {
      {"download", home / "dl"},
      {"desktop", home / "Desktop"},
      {"audio", std::nullopt},
      {"config", config},
      {"data", data},
      {"cache", home / ".cache"},
      {"home", home},
      {"runtime", std::nullopt},
      {"temp", std::filesystem::path("/scratch")},
      {"font", data / "fonts"},
      {"executable", home / ".local/bin"},
      {"app_config", config / id},
      {"app_data", data / id},
      {"app_cache", home / ".cache" / id},
      {"app_log", data / id / "logs"},
  };
  // A case with a path must succeed with exactly that path; a case without one must fail with
  // not_found rather than any other kind.
  for (const auto& c : cases) {
    auto got = known_dir(c.name, env, id);
    if (c.path) {
      ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().message;
      EXPECT_EQ(got.value(), *c.path) << c.name;
    } else {
      ASSERT_FALSE(got.ok()) << c.name;
      EXPECT_EQ(got.error().kind, ErrorKind::not_found) << c.name;
    }
  }
  // Runtime had no default; once the variable is set to an absolute path it is returned unchanged.
  env.set_variable("XDG_RUNTIME_DIR", "/run/user/1000");
  EXPECT_EQ(known_dir("runtime", env, id).value(), std::filesystem::path("/run/user/1000"));
  env.set_executable_path("/opt/talvo/bin/talvo");
  // Resource is the directory holding the executable.
  EXPECT_EQ(known_dir("resource", env, id).value(), std::filesystem::path("/opt/talvo/bin"));
  // An unknown name is invalid_argument, which keeps it apart from a known directory that is
  // simply not found.
  EXPECT_EQ(known_dir("nowhere", env, id).error().kind, ErrorKind::invalid_argument);
  // The number of known names is pinned, so adding or removing one means updating this count.
  EXPECT_EQ(known_dir_names().size(), 23u);
}

}  // namespace
}  // namespace host
