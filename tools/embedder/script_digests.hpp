// Content-security-policy digests of a page's inline scripts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace embedder {

// The text of every <script> element without a src attribute, in document order.
// Scripts inside HTML comments are not scripts and are skipped.
std::vector<std::string_view> inline_scripts(std::string_view html);

// "'sha256-" + the base64 (with padding) of the text's SHA-256 + "'": a CSP source
// expression, 53 characters.
std::string csp_sha256(std::string_view text);

}  // namespace embedder
