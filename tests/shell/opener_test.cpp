// The opener command launches what its scopes judged: the address's serialisation, not the
// text the page sent.
#include <gtest/gtest.h>

#include "shell_fixture.hpp"

namespace talvo {
namespace {

using testing::Shell;

TEST(Opener, LaunchesTheSerialisedAddressItChecked) {
  Shell shell;
  struct Case {
    const char* sent;
    const char* launched;
  } cases[] = {
      {"https://example.com/a?b#c", "https://example.com/a?b#c"},
      {"http://example.com", "http://example.com/"},
      {"HTTPS://Example.COM/a b", "https://example.com/a%20b"},
      {"  https://exa\tmple.com/x\n", "https://example.com/x"},
      {"https://example.com/a/../b/./c", "https://example.com/b/c"},
      {"https:example.com\\path", "https://example.com/path"},
      {"https://ex\xC3\xA4mple.com/", "https://xn--exmple-cua.com/"},
      {"MAILTO:a@b.c", "mailto:a@b.c"},
      {"https://example.com:443/x", "https://example.com/x"},  // the default port is no port
      {"http://localhost:03000", "http://localhost:3000/"},
  };
  std::vector<std::string> launched;
  for (const auto& c : cases) {
    auto answer = shell.backend().call("main", "host:opener.open_url", {{"url", c.sent}});
    EXPECT_TRUE(answer.ok) << c.sent << ": " << answer.value;
    launched.push_back(c.launched);
  }
  EXPECT_EQ(shell.backend().opened_urls(), launched);
}

}  // namespace
}  // namespace talvo
