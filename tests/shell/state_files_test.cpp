// A state file that cannot be used counts as absent; its first rewrite keeps it aside, says
// so once, and the temporaries of killed writes are gone after the next start.
#include <gtest/gtest.h>

#include <functional>

#include "shell_fixture.hpp"

namespace talvo {
namespace {

using testing::Shell;

// The fake clock's day.
constexpr const char* kDay = "2027-01-15";

// Returns, in order, every line of `text` that contains `what` anywhere; this lets the checks
// below count only the shell's "state file" messages and ignore any other standard-error output.
std::vector<std::string> lines_naming(const std::string& text, const std::string& what) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(what) != std::string::npos) found.push_back(line);
  return found;
}

TEST(ShellStateFiles, AnUnusableFileIsKeptAsideAtItsFirstRewrite) {
  // One state file per case: `others` seeds files it depends on, `change` makes the shell rewrite
  // it, and `written` is its content after the first rewrite.
  struct Case {
    const char* file;
    testing::Files others;
    std::function<void(Shell&, bool again)> change;
    const char* written;
  };
  // Two plausible lines followed by the bytes 0xff 0xfe, which are not valid UTF-8, so the whole
  // file is unusable.
  const std::string unusable = "0\tacme.example\n3\tbeta.example\n\xff\xfe";
  const std::vector<Case> cases = {
      {"clouds",
       {},
       [](Shell& s, bool again) {
         // The second call picks a different value, so the second rewrite must differ from
         // `written`.
         const char* server = again ? "other.app" : "talvo.app";
         ASSERT_TRUE(s.backend().call("main", "learn_cloud", {{"index", 0}, {"server", server}}).ok);
       },
       "0\ttalvo.app\n"},
      {"next", {}, [](Shell& s, bool) { ASSERT_TRUE(s.backend().click_menu("cloud-new")); }, "2"},
      {"principal",
       {{"clouds", "0\ta.org\n2\tb.org\n"}},
       [](Shell& s, bool again) {
         // The seeded clouds list instances 0 and 2, so both menu items name a known instance.
         ASSERT_TRUE(s.backend().click_menu(again ? "principal:0" : "principal:2"));
       },
       "2"},
      {"call-mode",
       {},
       [](Shell& s, bool again) { ASSERT_TRUE(s.backend().click_menu(again ? "tray-text" : "tray-voice")); },
       "voice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    testing::Files files = c.others;
    files[c.file] = unusable;
    Shell shell(files);
    // The kept copy is named after the file and the fake clock's day, for example
    // "clouds.unreadable-2027-01-15" in the roaming directory.
    const auto kept = shell.roaming() / (std::string(c.file) + ".unreadable-" + kDay);
    // Start-up reads it as absent and leaves it alone.
    EXPECT_EQ(shell.file(c.file), unusable);
    EXPECT_FALSE(std::filesystem::exists(kept));

    ::testing::internal::CaptureStderr();
    c.change(shell, false);
    shell.pump();
    const auto said = lines_naming(::testing::internal::GetCapturedStderr(), "state file");
    EXPECT_EQ(shell.file(c.file), c.written);
    EXPECT_EQ(shell.file(kept.filename().string()), unusable);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find((shell.roaming() / c.file).string()), std::string::npos) << said[0];
    EXPECT_NE(said[0].find(kept.string()), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("not UTF-8"), std::string::npos) << said[0];

    // Afterwards the file is the program's own: rewritten in place, nothing more kept or said.
    ::testing::internal::CaptureStderr();
    c.change(shell, true);
    shell.pump();
    EXPECT_NE(shell.file(c.file), c.written);
    EXPECT_TRUE(lines_naming(::testing::internal::GetCapturedStderr(), "state file").empty());
    EXPECT_EQ(shell.file(kept.filename().string()), unusable);
    // The roaming directory holds only the seeded files, the rewritten file and its one kept copy.
    // In the principal case that is clouds, principal and principal.unreadable-2027-01-15, so 3
    // entries.
    const auto entries = std::distance(std::filesystem::directory_iterator(shell.roaming()), {});
    EXPECT_EQ(static_cast<size_t>(entries), c.others.size() + 2);
  }
}

TEST(ShellStateFiles, StartUpClearsTheTemporariesOfKilledWrites) {
  // The two dotted entries with partial contents stand for writes that were killed midway.
  const testing::Files files{{"clouds", "0\ta.org\n"},
                             {".clouds.Xy12Zq", "0\ta.o"},
                             {".call-mode.000abc", "voi"},
                             {".clouds.notes", "the user's"}};
  Shell shell(files);
  // The instance list comes from the complete clouds file alone.
  EXPECT_EQ(shell.clouds().clouds, (std::vector<InstanceRecord>{{0, "a.org"}}));
  EXPECT_FALSE(shell.file(".clouds.Xy12Zq"));
  EXPECT_FALSE(shell.file(".call-mode.000abc"));
  EXPECT_EQ(shell.file(".clouds.notes"), "the user's");  // not a name the program makes
  EXPECT_EQ(shell.file("clouds"), "0\ta.org\n");
}

}  // namespace
}  // namespace talvo
