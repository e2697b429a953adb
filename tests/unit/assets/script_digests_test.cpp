/*
 * Tests how embedder::inline_scripts finds inline script bodies in HTML and the quoted source form
 * that embedder::csp_sha256 returns.
 */
#include "script_digests.hpp"

#include <gtest/gtest.h>

namespace {

using Scripts = std::vector<std::string_view>;

// The cases cover tag names in any case, skipping src but not data-src, a '>' inside a quoted
// attribute, commented-out tags, look-alike tag names, an empty body kept as an empty string, and
// an unclosed tag yielding nothing.
TEST(ScriptDigests, FindsInlineScriptsOnly) {
  const struct {
    std::string_view html;
    Scripts scripts;
  } cases[] = {
      {"<p>no script</p>", {}},
      {"<script>a()</script>", {"a()"}},
      {"<SCRIPT type=module>b()</Script >", {"b()"}},
      {"<script src=\"/x.js\"></script><script>c()</script>", {"c()"}},
      {"<script type=\"module\" src=/x.js></script>", {}},
      {"<script data-note=\"a > b\">d()</script>", {"d()"}},
      {"<!-- <script>e()</script> --><script>f()</script>", {"f()"}},
      {"<scripts>g()</scripts><noscript>h</noscript>", {}},
      {"<script data-src=\"x\">i()</script>", {"i()"}},
      {"<script></script>", {""}},
      {"<script>unterminated", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(embedder::inline_scripts(c.html), c.scripts) << c.html;
}

TEST(ScriptDigests, DigestIsAQuotedSha256Source) {
  // printf '' | openssl dgst -sha256 -binary | base64
  EXPECT_EQ(embedder::csp_sha256(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  // 53 characters: the 8 of 'sha256-, 44 of base64 and the closing quote.
  EXPECT_EQ(embedder::csp_sha256("alert(1)").size(), 53u);
}

}  // namespace
