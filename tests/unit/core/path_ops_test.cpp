// The pure path operations, with the answers Node's path.posix gives for the same input.
#include <gtest/gtest.h>

#include "host/detail/path_ops.hpp"

namespace host::path_ops {
namespace {

// Expected: normalize keeps a trailing slash, keeps ".." that climbs above a relative start, stops
// at the root, and turns an empty path into ".". dirname keeps "//" for "//a". basename may strip
// a suffix down to nothing. extname ignores a leading dot (".bashrc" has none), yet "..a" gives
// ".a".
TEST(PathOps, AgreeWithNodePosix) {
  struct Case {
    const char* op;
    std::vector<std::string> in;
    std::string out;
  } cases[] = {
      {"normalize", {""}, "."},
      {"normalize", {"./"}, "./"},
      {"normalize", {"a/../.."}, ".."},
      {"normalize", {"//a//b/./c/../"}, "/a/b/"},
      {"normalize", {"/.."}, "/"},
      {"normalize", {"a/./b/../../c"}, "c"},
      {"join", {"a", "", "../b"}, "b"},
      {"join", {""}, "."},
      {"join", {"/x/", "y/", "z"}, "/x/y/z"},
      {"resolve", {"a", "/b", "c/.."}, "/b"},
      {"resolve", {"a/b/"}, "/cwd/a/b"},
      {"resolve", {""}, "/cwd"},
      {"resolve", {"../../.."}, "/"},
      {"dirname", {"//a"}, "//"},
      {"dirname", {"/a/b/"}, "/a"},
      {"dirname", {"a"}, "."},
      {"dirname", {"///"}, "/"},
      {"dirname", {"a//b"}, "a/"},
      {"dirname", {""}, "."},
      {"basename", {"/a/b.js", ".js"}, "b"},
      {"basename", {".js", ".js"}, ""},
      {"basename", {"a/b/"}, "b"},
      {"basename", {"/"}, ""},
      {"basename", {"//a//"}, "a"},
      {"extname", {"a."}, "."},
      {"extname", {".bashrc"}, ""},
      {"extname", {"a.b.c"}, ".c"},
      {"extname", {"a.js/"}, ".js"},
      {"extname", {".."}, ""},
      {"extname", {"..a"}, ".a"},
      {"extname", {"a..b"}, ".b"},
  };
  for (const auto& c : cases) {
    const std::string op = c.op;
    std::string got;
    if (op == "normalize") got = normalize(c.in[0]);
    if (op == "join") got = join(c.in);
    // resolve is given "/cwd" as the working directory, so relative input has a fixed base; e.g.
    // "a/b/" becomes "/cwd/a/b" with the trailing slash dropped.
    if (op == "resolve") got = resolve(c.in, "/cwd");
    if (op == "dirname") got = dirname(c.in[0]);
    // A second argument is the suffix that basename strips.
    if (op == "basename") got = c.in.size() > 1 ? basename(c.in[0], c.in[1]) : basename(c.in[0]);
    if (op == "extname") got = extname(c.in[0]);
    EXPECT_EQ(got, c.out) << op << " " << ::testing::PrintToString(c.in);
  }
  EXPECT_TRUE(is_absolute("/a"));
  EXPECT_FALSE(is_absolute("a/b"));
  // An empty path is not absolute.
  EXPECT_FALSE(is_absolute(""));
}

}  // namespace
}  // namespace host::path_ops
