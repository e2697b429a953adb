#include <gtest/gtest.h>

#include "host/url.hpp"
#include "web_guard.hpp"

namespace {

TEST(WebGuard, KeepsPagesOnTheLocalOrigin) {
  struct Case {
    const char* address;
    bool allowed;
  } cases[] = {
      // The local origin is app://talvo.localhost; over http(s) that host is a loopback
      // address that any local listener can answer.
      {"http://talvo.localhost/", false},
      {"https://talvo.localhost:8443/any/path?q=1#frag", false},
      {"HTTP://TALVO.LOCALHOST/index.html", false},
      {"http://sub.talvo.localhost/", false},
      {"http://talvo.localhost.evil.com/", false},
      {"https://example.com/", false},
      {"HTTPS://EXAMPLE.COM/", false},
      {"http://127.0.0.1/", false},
      {"http://[::1]/", false},
      {"app://talvo.localhost/index.html", true},
      {"APP://talvo.localhost/index.html#x", true},  // judged after the parser lowers the scheme
      {"app://talvo.localhost", true},
      {"app://talvo.localhost/x?q=1#f", true},
      // The local scheme stands for the local origin exactly: its other addresses serve
      // nothing, and the page would be lost.
      {"app://sub.talvo.localhost/", false},
      {"app://talvo.localhost.evil.com/", false},
      {"app://other.localhost/index.html", false},
      {"app://talvo.localhost:8080/", false},
      {"app://user@talvo.localhost/", false},
      {"app://u:p@talvo.localhost/", false},
      {"app:///index.html", false},
      {"app:talvo.localhost", false},
      {"APP://Sub.Talvo.Localhost/", false},
      {"app://TALVO.LOCALHOST/", false},  // the scheme's host is opaque: kept as written
      {"about:blank", true},
      {"data:text/html,hi", true},
      {"blob:app://talvo.localhost/1234", true},
      {"mailto:a@b.c", true},
      {"tel:+33123", true},
      {"talvo://auth/login?cloud=x#secret=y", true},
      {"javascript:alert(1)", true},
  };
  for (const auto& c : cases) {
    auto url = host::url::parse(c.address);
    ASSERT_TRUE(url) << c.address;
    EXPECT_EQ(talvo::web_guard_allows(host::Window(), *url), c.allowed) << c.address;
  }
}

}  // namespace
