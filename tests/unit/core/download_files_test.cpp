/*
 * Tests the download placement helpers. safe_file_name reduces a suggested name to one harmless
 * file name, and numbered_name numbers that name after a collision. DownloadFile reserves a name
 * in a target directory and lets the engine write into a private staging directory beside it; the
 * download is then either completed or abandoned. The fixture gives each test a fresh temporary
 * root that holds the download directory and one file outside it. listing() snapshots the
 * directory, so each test can check that nothing was added, replaced or followed. The order used
 * is reserve, write to staging_path, then complete or abandon.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "host/detail/download_files.hpp"

namespace fs = std::filesystem;
using host::downloads::DownloadFile;
using host::downloads::numbered_name;
using host::downloads::safe_file_name;

namespace {

TEST(DownloadNames, SafeFileName) {
  struct Case {
    const char* suggested;
    const char* name;
  } cases[] = {
      {"rapport.pdf", "rapport.pdf"},
      {"../../etc/passwd", "passwd"},
      {"a/b/c.txt", "c.txt"},
      {".bashrc", "bashrc"},
      {" . .profile ", "profile"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {"dossier/", "download"},
      {"a\nb\tc\r\x1b\x7f.txt", "abc.txt"},
      {"x\xc2\x85y.txt", "xy.txt"},        // C1 control (NEL)
      {"\xe2\x80\xaetxt.exe", "txt.exe"},  // right-to-left override
      {"a\xe2\x81\xa6"
       "b\xe2\x80\x8f.txt",
       "ab.txt"},  // isolate, right-to-left mark
      {"caf\xc3\xa9 \xe2\x80\x94 menu.txt", "caf\xc3\xa9 \xe2\x80\x94 menu.txt"},
      {"notes..txt", "notes..txt"},
      {"x", "x"},
  };
  // Expected: only the last path component is kept, leading dots and spaces are trimmed, and
  // control characters and bidirectional marks are removed. A name left empty becomes "download",
  // while dots inside a name and ordinary non-ASCII characters stay.
  for (const auto& c : cases) EXPECT_EQ(safe_file_name(c.suggested), c.name) << c.suggested;
}

TEST(DownloadNames, LongNamesKeepTheirExtensionAndWholeCharacters) {
  const std::string long_ascii = std::string(300, 'a') + ".pdf";
  const std::string ascii = safe_file_name(long_ascii);
  // The 304-byte name must shrink to at most 200 bytes and still end with ".pdf", so the cut falls
  // before the extension.
  EXPECT_LE(ascii.size(), 200u);
  EXPECT_TRUE(ascii.ends_with("a.pdf")) << ascii;

  std::string accents;
  for (int i = 0; i < 150; ++i) accents += "\xc3\xa9";  // é, two bytes each
  const std::string cut = safe_file_name(accents);
  EXPECT_LE(cut.size(), 200u);
  // The input is 300 bytes of two-byte characters, so an odd result length would mean a character
  // was split.
  EXPECT_EQ(cut.size() % 2, 0u) << "cut inside a character";
  // The cut keeps the beginning of the name.
  EXPECT_EQ(cut, accents.substr(0, cut.size()));
}

TEST(DownloadNames, Numbered) {
  struct Case {
    const char* name;
    unsigned n;
    const char* numbered;
  } cases[] = {
      {"a.txt", 0, "a.txt"},
      {"a.txt", 1, "a (1).txt"},
      {"x", 2, "x (2)"},
      {"download", 12, "download (12)"},
      {"archive.tar.gz", 1, "archive.tar (1).gz"},
  };
  // The number goes before the last extension only, e.g. "archive.tar.gz" with 1 gives
  // "archive.tar (1).gz"; 0 leaves the name as it is.
  for (const auto& c : cases) EXPECT_EQ(numbered_name(c.name, c.n), c.numbered) << c.name << " " << c.n;
}

class DownloadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/download-files-test-XXXXXX";
    // mkdtemp gives each test its own root, so no test sees another test's files.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // A non-ASCII directory name, so paths are exercised beyond plain ASCII.
    dir_ = root_ / "Téléchargements";
    fs::create_directory(dir_);
    outside_ = root_ / "outside.txt";
    // A file outside the download directory serves as a link target, to show that no write passes
    // through a link.
    write(outside_, "hors du dossier");
  }
  void TearDown() override { fs::remove_all(root_); }

  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Every entry of the download directory: a file's content, a link's target.
  std::map<std::string, std::string> listing() const {
    std::map<std::string, std::string> seen;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename();
      // Links are checked first, so a link is recorded by its target and is never read through.
      seen[name] = entry.is_symlink()     ? "-> " + fs::read_symlink(entry.path()).string()
                   : entry.is_directory() ? "dir"
                                          : read(entry.path());
    }
    return seen;
  }
  // Writes the text into staging, completes, and returns the final file name, or an empty string
  // after recording a failure.
  static std::string finish(DownloadFile& file, const std::string& text) {
    write(file.staging_path(), text);
    auto placed = file.complete();
    EXPECT_TRUE(placed) << (placed ? "" : placed.error().message);
    return placed ? placed->filename().string() : "";
  }

  fs::path root_, dir_, outside_;
};

TEST_F(DownloadFileTest, FreshNameIsReservedAndTheFileTakesIt) {
  auto file = DownloadFile::reserve(dir_, "rapport.pdf");
  ASSERT_TRUE(file) << file.error().message;
  EXPECT_EQ(file->path(), dir_ / "rapport.pdf");
  // reserve creates the final name at once, as an empty regular file that holds the name.
  EXPECT_TRUE(fs::is_regular_file(file->path()) && fs::file_size(file->path()) == 0);
  // The engine writes in a private directory of ours, beside the reserved name.
  const fs::path staging = file->staging_path().parent_path();
  // The staging directory sits directly inside the download directory and must be private to the
  // owner.
  EXPECT_EQ(staging.parent_path(), dir_);
  struct stat st {};
  ASSERT_EQ(::lstat(staging.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  EXPECT_EQ(finish(*file, "contenu"), "rapport.pdf");
  // Afterwards only the final file is left: the placeholder now holds the content and the staging
  // directory is gone.
  EXPECT_EQ(listing(), (std::map<std::string, std::string>{{"rapport.pdf", "contenu"}}));
}

TEST_F(DownloadFileTest, NeverReplacesNorFollowsWhatIsThere) {
  write(dir_ / "a.txt", "ancien");
  // Both a working link and a dangling link count as taken names, so numbering has to skip past
  // them to 3.
  fs::create_symlink(outside_, dir_ / "a (1).txt");
  fs::create_symlink(root_ / "not-yet", dir_ / "a (2).txt");  // dangling
  auto before = listing();

  auto file = DownloadFile::reserve(dir_, "a.txt");
  ASSERT_TRUE(file) << file.error().message;
  EXPECT_EQ(file->path(), dir_ / "a (3).txt");
  EXPECT_EQ(finish(*file, "nouveau"), "a (3).txt");

  before["a (3).txt"] = "nouveau";
  // Existing entries are unchanged, the link target keeps its text, and the dangling target is
  // never created.
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(read(outside_), "hors du dossier");
  EXPECT_FALSE(fs::exists(root_ / "not-yet"));
}

TEST_F(DownloadFileTest, APlaceholderTakenOverMeanwhileIsLeftAlone) {
  auto file = DownloadFile::reserve(dir_, "b.txt");
  ASSERT_TRUE(file);
  // The placeholder is replaced by another file before completion; complete must then pick the
  // next free name rather than overwrite that file.
  fs::remove(file->path());
  write(file->path(), "arrivé entre-temps");

  EXPECT_EQ(finish(*file, "téléchargé"), "b (1).txt");
  EXPECT_EQ(listing(), (std::map<std::string, std::string>{{"b.txt", "arrivé entre-temps"},
                                                           {"b (1).txt", "téléchargé"}}));
}

TEST_F(DownloadFileTest, AbandonedDownloadsLeaveNothing) {
  write(dir_ / "c.txt", "ancien");
  const auto before = listing();
  {
    auto file = DownloadFile::reserve(dir_, "c.txt");
    ASSERT_TRUE(file);
    write(file->staging_path(), "à moitié");
    // The engine may leave other files in staging, and abandon has to remove those too.
    write(file->staging_path().string() + ".partial", "temporaire du moteur");
    auto abandoned = file->abandon();
    EXPECT_TRUE(abandoned) << (abandoned ? "" : abandoned.error().message);
    EXPECT_EQ(listing(), before);
    // After an abandon, complete must fail.
    EXPECT_FALSE(file->complete());
  }
  {
    // Dropping a reservation without complete or abandon must also leave nothing, as the listing
    // check below the block shows.
    auto file = DownloadFile::reserve(dir_, "c.txt");  // dropped unfinished
    ASSERT_TRUE(file);
    write(file->staging_path(), "à moitié");
  }
  EXPECT_EQ(listing(), before);
}

TEST_F(DownloadFileTest, RefusesWhatIsDoubtful) {
  write(root_ / "a-file", "");
  // Expected refusals: a relative path, a missing directory, and a path that is a file.
  for (const fs::path& dir : {fs::path("relative/dir"), root_ / "missing", root_ / "a-file"})
    EXPECT_FALSE(DownloadFile::reserve(dir, "d.txt")) << dir;

  // Every name from 0 through kMaxNumber is filled, so no free name remains.
  for (unsigned n = 0; n <= host::downloads::kMaxNumber; ++n) write(dir_ / numbered_name("d.txt", n), "");
  const size_t count = listing().size();
  auto file = DownloadFile::reserve(dir_, "d.txt");
  ASSERT_FALSE(file);
  EXPECT_NE(file.error().message.find("no free name"), std::string::npos) << file.error().message;
  // The failed reserve must not leave a placeholder or staging directory behind.
  EXPECT_EQ(listing().size(), count);
}

}  // namespace
