/*
 * Runs HTTPS-only GET requests through libcurl, either collecting the body in memory or streaming
 * it to a caller's sink. perform configures one easy handle (redirects, TLS checks, timeouts, size
 * caps) and points curl's write callback at a Transfer holding that request's state. on_body
 * counts bytes across every piece, stops the transfer on overflow or sink failure, and records
 * why. After the transfer, perform checks the sink error first, then the size cap, then curl's own
 * code, and finally returns the final status.
 */
#include "host/update/http_client.hpp"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace host::update {
namespace {

bool init_curl() {
  // A function-local static is initialised once, even across threads; a failed start stays failed
  // for the rest of the process.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

bool is_https(std::string_view url) {
  if (url.size() < 8) return false;
  std::string scheme;
  for (char c : url.substr(0, 8)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "https://";
}

// Shared between perform and on_body through CURLOPT_WRITEDATA; easy is kept so the callback can
// ask for the response code.
struct Transfer {
  CURL* easy = nullptr;
  size_t max_body = 0;
  size_t received = 0;
  bool too_large = false;
  std::function<Result<void>(std::string_view)> sink;
  bool only_success = false;
  std::optional<Error> sink_error;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // With only_success, bodies of non-2xx responses are swallowed: returning n keeps curl running
  // without counting the bytes or passing them to the sink.
  if (t->only_success) {
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return n;  // an error page is not the download
  }
  t->received += n;
  // Returning anything other than n makes curl abort with a write error; too_large and sink_error
  // tell perform which cause it was.
  if (t->received > t->max_body) {
    t->too_large = true;
    return 0;
  }
  auto done = t->sink(std::string_view(data, n));
  if (!done) {
    t->sink_error = std::move(done).error();
    return 0;
  }
  return n;
}

// Runs one GET; gives the final status.
Result<long> perform(const HttpRequest& request, Transfer& transfer) {
  if (!is_https(request.url)) return error(ErrorKind::not_allowed, "not an https address: " + request.url);
  if (!init_curl()) return error(ErrorKind::unavailable, "libcurl cannot start");
  char errors[CURL_ERROR_SIZE] = {};  // outlives the handle that writes into it
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return error(ErrorKind::unavailable, "libcurl cannot start");
  CURL* c = easy.get();
  transfer.easy = c;
  transfer.max_body = request.max_body;

  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const auto& [name, value] : request.headers) {
    curl_slist* grown = curl_slist_append(headers.get(), (name + ": " + value).c_str());
    if (!grown) return error(ErrorKind::io, "out of memory");
    // curl_slist_append may return the same head pointer; resetting to that pointer without
    // releasing first would free the list still in use.
    headers.release();
    headers.reset(grown);
  }
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  // Redirects are limited to https as well, so a redirect to plain http fails instead of being
  // followed.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (request.ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, request.ca_file->c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // A transfer that stalls (under one byte a second for a minute) is given up.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  // Refuses up front when the announced length is too big; a body with no announced length is
  // caught by on_body's running count.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body));
  // An empty string offers every encoding curl supports and decodes automatically, so max_body
  // counts decoded bytes.
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  if (!request.user_agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, request.user_agent.c_str());
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);

  const CURLcode rc = curl_easy_perform(c);
  // Checked first, so the sink's own message wins over curl's generic write error.
  if (transfer.sink_error) return std::move(*transfer.sink_error);
  if (transfer.too_large || rc == CURLE_FILESIZE_EXCEEDED)
    return error(ErrorKind::io, "the answer from " + request.url + " is too large");
  if (rc != CURLE_OK)
    return error(ErrorKind::io,
                 request.url + ": " + (errors[0] ? std::string(errors) : curl_easy_strerror(rc)));
  long status = 0;
  // With redirects followed, this is the status of the last response.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace

// Header names are compared without regard to ASCII case; a name of a different length is skipped
// without comparing any characters.
bool has_header(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
  for (const auto& [n, v] : headers) {
    if (n.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < n.size() && same; ++i)
      same =
          std::tolower(static_cast<unsigned char>(n[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (same) return true;
  }
  return false;
}

Result<HttpResponse> http_get(const HttpRequest& request) {
  HttpResponse response;
  Transfer transfer;
  // Captures response by reference; the lambda is used only while perform runs below.
  transfer.sink = [&](std::string_view piece) -> Result<void> {
    response.body.append(piece);
    return {};
  };
  // Any status, including non-2xx, comes back with its body; judging the status is left to the
  // caller.
  response.status = HOST_TRY(perform(request, transfer));
  return response;
}

Result<void> http_download(const HttpRequest& request,
                           const std::function<Result<void>(std::string_view)>& sink) {
  Transfer transfer;
  transfer.sink = sink;
  transfer.only_success = true;
  // A non-2xx answer is an error here, and its body never reached the sink.
  const long status = HOST_TRY(perform(request, transfer));
  if (status < 200 || status > 299)
    return error(ErrorKind::io, request.url + " answered with status " + std::to_string(status));
  return {};
}

}  // namespace host::update
