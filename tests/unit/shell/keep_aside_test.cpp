// What a write must not destroy: a state file that cannot be used moves aside, whole,
// under a name of its own; the temporaries of killed writes go at the next start.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "state_files.hpp"

namespace talvo {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kNow = 1700000000;  // 2023-11-14T22:13:20Z
const std::string kKept = "clouds.unreadable-2023-11-14";

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/aside-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string random_bytes(size_t n) {
  std::mt19937 random(42);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(random() & 0xff);
  return out;
}

// The user's list, one byte away from valid UTF-8.
const std::string kListWithOneBadByte = "0\tacme.example\n4\tbeta.example\n7\tcaf\xe9.example\n";

struct Unusable {
  const char* kind;
  std::function<void(const fs::path&)> make;
  // What must be found under the kept name.
  std::function<void(const fs::path& kept, const fs::path& dir)> still_there;
};

std::vector<Unusable> unusable_kinds() {
  return {
      {"not UTF-8", [](const fs::path& p) { put(p, kListWithOneBadByte); },
       [](const fs::path& kept, const fs::path&) { EXPECT_EQ(bytes_of(kept), kListWithOneBadByte); }},
      {"random binary", [](const fs::path& p) { put(p, random_bytes(4096)); },
       [](const fs::path& kept, const fs::path&) { EXPECT_EQ(bytes_of(kept), random_bytes(4096)); }},
      {"a link to nothing", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "moved-away", p); },
       [](const fs::path& kept, const fs::path& dir) {
         // The link itself, still pointing where it did; nothing made at its target.
         EXPECT_TRUE(fs::is_symlink(kept));
         EXPECT_EQ(fs::read_symlink(kept), dir / "moved-away");
         EXPECT_FALSE(fs::exists(dir / "moved-away"));
       }},
      {"a link to an unusable file",
       [](const fs::path& p) {
         put(p.parent_path() / "elsewhere", kListWithOneBadByte);
         fs::create_symlink("elsewhere", p);
       },
       [](const fs::path& kept, const fs::path& dir) {
         EXPECT_TRUE(fs::is_symlink(kept));
         EXPECT_EQ(bytes_of(dir / "elsewhere"), kListWithOneBadByte);  // the target untouched
       }},
      {"over 64 MiB",
       [](const fs::path& p) {
         // Sparse: the test costs no disk.
         put(p, "0\tacme.example\n");
         fs::resize_file(p, kMaxStateFileSize + 1);
       },
       [](const fs::path& kept, const fs::path&) {
         EXPECT_EQ(fs::file_size(kept), kMaxStateFileSize + 1);
         std::ifstream in(kept, std::ios::binary);
         std::string head(15, '\0');
         in.read(head.data(), 15);
         EXPECT_EQ(head, "0\tacme.example\n");
       }},
      {"a directory",
       [](const fs::path& p) {
         fs::create_directory(p);
         put(p / "inside", "kept");
       },
       [](const fs::path& kept, const fs::path&) { EXPECT_EQ(bytes_of(kept / "inside"), "kept"); }},
  };
}

TEST(KeepAside, EachUnusableKindMovesAsideWhole) {
  for (const auto& row : unusable_kinds()) {
    SCOPED_TRACE(row.kind);
    TempDir dir;
    const fs::path file = dir.path() / "clouds";
    row.make(file);
    ASSERT_FALSE(read_state_file(file));  // counts as absent, as before
    auto aside = keep_unusable_aside(file, kNow);
    ASSERT_TRUE(aside.ok()) << aside.error().message;
    ASSERT_TRUE(aside.value());
    EXPECT_EQ(aside.value()->kept, dir.path() / kKept);
    EXPECT_FALSE(aside.value()->reason.empty());
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));  // the place is free for the new list
    row.still_there(dir.path() / kKept, dir.path());
    // The new list then takes the place; what was kept stays.
    ASSERT_TRUE(write_state_file(file, "0\ttalvo.app\n").ok());
    EXPECT_EQ(read_state_file(file), "0\ttalvo.app\n");
    row.still_there(dir.path() / kKept, dir.path());
  }
}

// Without read permission the file is kept like any other. As root nothing stops the read:
// the file is usable there, loaded at start, and replaced like any usable file.
TEST(KeepAside, AFileWithoutPermissionsIsKeptUnlessItCanBeReadAfterAll) {
  TempDir dir;
  const fs::path file = dir.path() / "clouds";
  put(file, "0\tacme.example\n");
  fs::permissions(file, fs::perms::none);
  const bool readable = ::access(file.c_str(), R_OK) == 0;  // root
  EXPECT_EQ(read_state_file(file).has_value(), readable);
  auto aside = keep_unusable_aside(file, kNow);
  ASSERT_TRUE(aside.ok()) << aside.error().message;
  if (readable) {
    EXPECT_FALSE(aside.value());
    EXPECT_TRUE(fs::exists(file));
    return;
  }
  ASSERT_TRUE(aside.value());
  EXPECT_EQ(aside.value()->reason, std::strerror(EACCES));
  const fs::path kept = dir.path() / kKept;
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::none);  // kept as it was, mode and all
  fs::permissions(kept, fs::perms::owner_read);
  EXPECT_EQ(bytes_of(kept), "0\tacme.example\n");
}

TEST(KeepAside, UsableOrMissingFilesStayWhereTheyAre) {
  TempDir dir;
  const fs::path d = dir.path();
  put(d / "empty", "");
  put(d / "list", "0\tacme.example\n");
  fs::create_symlink("list", d / "link");
  for (const char* name : {"missing", "empty", "list", "link"}) {
    auto aside = keep_unusable_aside(d / name, kNow);
    ASSERT_TRUE(aside.ok()) << name;
    EXPECT_FALSE(aside.value()) << name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 3);
}

TEST(KeepAside, AnEarlierKeptFileIsNeverReplaced) {
  TempDir dir;
  const fs::path file = dir.path() / "clouds";
  put(dir.path() / kKept, "first");
  put(dir.path() / (kKept + "-2"), "second");
  for (const char* content : {"\xff third", "\xff fourth"}) {
    put(file, content);
    ASSERT_TRUE(keep_unusable_aside(file, kNow).ok());
  }
  EXPECT_EQ(bytes_of(dir.path() / kKept), "first");
  EXPECT_EQ(bytes_of(dir.path() / (kKept + "-2")), "second");
  EXPECT_EQ(bytes_of(dir.path() / (kKept + "-3")), "\xff third");
  EXPECT_EQ(bytes_of(dir.path() / (kKept + "-4")), "\xff fourth");
  // Another day, another name.
  put(file, "\xff");
  auto later = keep_unusable_aside(file, kNow + 86400);
  ASSERT_TRUE(later.ok() && later.value());
  EXPECT_EQ(later.value()->kept, dir.path() / "clouds.unreadable-2023-11-15");
}

// What cannot be kept aside is not written over; the new content, already on disk beside it
// when the keeping is tried, goes again.
TEST(KeepAside, AWriteWhoseKeepingFailsLeavesTheFileAsItWas) {
  TempDir dir;
  const fs::path file = dir.path() / "clouds";
  put(file, kListWithOneBadByte);
  bool asked = false;
  auto written = write_state_file(file, "0\ttalvo.app\n", [&]() -> host::Result<void> {
    asked = true;
    EXPECT_EQ(bytes_of(file), kListWithOneBadByte);
    return host::error(host::ErrorKind::io, "cannot move it");
  });
  EXPECT_TRUE(asked);
  EXPECT_FALSE(written.ok());
  EXPECT_EQ(bytes_of(file), kListWithOneBadByte);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(StaleTemporaries, OnlyTheProgramsOwnRegularTemporariesGo) {
  TempDir dir;
  const fs::path d = dir.path();
  const std::set<std::string> removed{".clouds.AbC123", ".next.x1Y2z3", ".principal.000000",
                                      ".call-mode.ZZZZZZ"};
  for (const auto& name : removed) put(d / name, "partial");
  const std::set<std::string> kept{"clouds",         ".clouds.AbC12",  ".clouds.AbC1234",
                                   ".clouds.AbC-12", "clouds.AbC123",  ".other.AbC123",
                                   "..clouds.AbC12", ".Clouds.AbC123", ".clouds.unreadable-2023-11-14",
                                   "link-target",    ".next.Linked",   ".principal.Folder"};
  for (const auto& name : kept) put(d / name, "keep");
  fs::remove(d / ".next.Linked");
  fs::create_symlink("link-target", d / ".next.Linked");  // a link is no temporary of ours
  fs::remove(d / ".principal.Folder");
  fs::create_directory(d / ".principal.Folder");
  remove_stale_temporaries(d, kStateFiles);
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(d)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, kept);
  EXPECT_EQ(bytes_of(d / "link-target"), "keep");
}

// A write killed halfway leaves its temporary beside the file; the clean-up finds exactly those.
TEST(StaleTemporaries, WhatKilledWritesLeaveIsCleared) {
  TempDir dir;
  const fs::path file = dir.path() / "next";
  const std::string big(2 << 20, '7');  // long enough to be killed inside the write
  // The file is there before the killed writes: on a loaded machine none of them may finish.
  ASSERT_TRUE(write_state_file(file, "7").ok());
  std::mt19937 random(99);
  int left_behind = 0;
  for (int round = 0; round < 20; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) host::ignore_failure(write_state_file(file, big));
    }
    usleep(2000 + random() % 20000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path() != file) {
        EXPECT_TRUE(is_state_temporary(e.path().filename().string(), "next")) << e.path();
        ++left_behind;
      }
  }
  EXPECT_GT(left_behind, 0);  // the fault itself: kills leave temporaries
  remove_stale_temporaries(dir.path(), kStateFiles);
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path());
  EXPECT_EQ(left, std::vector<fs::path>{file});
}

}  // namespace
}  // namespace talvo
