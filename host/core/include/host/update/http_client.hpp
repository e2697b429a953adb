// HTTPS GET requests over libcurl, for the updater: https only (redirects too), the
// system's certificate checks always on, bounded sizes and stalls. Portable: both backends
// use the same client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/result.hpp"

namespace host::update {

struct HttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string user_agent;
  size_t max_body = 0;
  // Trust these certificate authorities instead of the system's store (tests build it in
  // for their own server); verification itself is never turned off.
  std::optional<std::filesystem::path> ca_file;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

// Whether a header of this name (any letter case) is in the list.
bool has_header(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name);

// The whole answer in memory; a body over max_body fails.
Result<HttpResponse> http_get(const HttpRequest& request);

// The body of a successful (2xx) answer is handed to the sink piece by piece; a sink
// failure stops the transfer and is the result. Any other status fails.
Result<void> http_download(const HttpRequest& request,
                           const std::function<Result<void>(std::string_view)>& sink);

}  // namespace host::update
