// A state file is always either its old or its new content, whenever the writer dies.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include <gtest/gtest.h>

#include "state_files.hpp"

namespace talvo {
namespace {

TEST(StateFiles, KilledWriterLeavesOldOrNewContent) {
  char pattern[] = "/tmp/atomic-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const std::filesystem::path file = std::filesystem::path(pattern) / "app" / "clouds";
  // Two contents of different lengths, so a torn write could not pass for either.
  const std::string a(20000, 'a');
  const std::string b = std::string(7000, 'b') + "\n";
  ASSERT_TRUE(write_state_file(file, a).ok());
  std::mt19937 random(1234);
  for (int round = 0; round < 40; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (bool flip = false;; flip = !flip) host::ignore_failure(write_state_file(file, flip ? a : b));
    }
    usleep(200 + random() % 3000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    auto content = read_state_file(file);
    ASSERT_TRUE(content);
    ASSERT_TRUE(*content == a || *content == b) << "torn content of " << content->size() << " bytes";
  }
  std::filesystem::remove_all(pattern);
}

TEST(StateFiles, ReadRefusesInvalidUtf8AndMissingFiles) {
  char pattern[] = "/tmp/state-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const std::filesystem::path dir = pattern;
  EXPECT_FALSE(read_state_file(dir / "none"));
  ASSERT_TRUE(write_state_file(dir / "bad", "1\t\xff\xfe\n").ok());
  EXPECT_FALSE(read_state_file(dir / "bad"));
  ASSERT_TRUE(write_state_file(dir / "surrogate", "\xed\xa0\x80").ok());
  EXPECT_FALSE(read_state_file(dir / "surrogate"));
  ASSERT_TRUE(write_state_file(dir / "overlong", "1\t\xc0\xaf\n").ok());  // "/" in two bytes
  EXPECT_FALSE(read_state_file(dir / "overlong"));
  ASSERT_TRUE(write_state_file(dir / "good", "1\tbücher\n").ok());
  EXPECT_EQ(read_state_file(dir / "good"), "1\tbücher\n");
  // Creates missing directories; fails quietly where it cannot write.
  EXPECT_TRUE(write_state_file(dir / "a" / "b" / "next", "3").ok());
  EXPECT_FALSE(write_state_file("/proc/version/next", "3").ok());
  std::filesystem::remove_all(dir);
}

// Whatever sits at a state file's path, reading it gives the content or nothing, at once.
TEST(StateFiles, ReadTakesOnlyBoundedRegularFiles) {
  char pattern[] = "/tmp/state-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const std::filesystem::path dir = pattern;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "directory");
  std::filesystem::create_symlink("/dev/zero", dir / "zero");
  // Sparse, so the test costs no disk: one byte over the bound, and exactly at it.
  for (const char* name : {"huge", "largest"}) ASSERT_TRUE(write_state_file(dir / name, "").ok());
  std::filesystem::resize_file(dir / "huge", kMaxStateFileSize + 1);
  std::filesystem::resize_file(dir / "largest", kMaxStateFileSize);
  ASSERT_TRUE(write_state_file(dir / "target", "0\texample.com\n").ok());
  std::filesystem::create_symlink(dir / "target", dir / "link");
  for (const char* absent : {"fifo", "directory", "zero", "huge"})
    EXPECT_FALSE(read_state_file(dir / absent)) << absent;
  auto largest = read_state_file(dir / "largest");
  ASSERT_TRUE(largest);
  EXPECT_EQ(largest->size(), kMaxStateFileSize);
  EXPECT_EQ(read_state_file(dir / "link"), "0\texample.com\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace talvo
