/*
 * Implements the updater: a facility that keeps its options and registers command names, and an
 * Updater built from it and from the app's configuration. from_app gathers the endpoints, the
 * minisign public key, the current version and the executable path. check asks the endpoints in
 * turn and returns the first usable answer. download_and_install parses the signature, streams the
 * download into a private temporary file, verifies that file by reading it back, and then
 * atomically replaces the executable with it.
 */
#include "host/updater.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "builtin.hpp"
#include "host/detail/app_core.hpp"
#include "host/update/http_client.hpp"
#include "host/update/install.hpp"
#include "host/update/manifest.hpp"

namespace host {
namespace {

// 4 MiB (4194304 bytes) for a manifest; downloads are capped at 1 GiB (1073741824 bytes).
constexpr size_t kManifestLimit = 4u << 20;
constexpr size_t kDownloadLimit = 1u << 30;

class UpdaterFacility final : public Facility {
 public:
  // The options are fixed at registration and copied into each Updater by from_app.
  explicit UpdaterFacility(UpdaterOptions options) : options(std::move(options)) {}
  std::string name() const override { return facility_names::updater; }
  std::vector<FacilityCommand> commands() override {
    return names_only({"host:updater.check", "host:updater.download", "host:updater.install",
                       "host:updater.download_and_install"});
  }

  const UpdaterOptions options;
};

// This build's platform in the manifest's and the endpoint's terms.
update::EndpointValues platform_values(const Semver& current, const UpdaterOptions& options) {
  // The OS and architecture are fixed strings; an empty bundle_type is sent as "unknown".
  return {current.to_string(), "linux", "x86_64",
          options.bundle_type.empty() ? "unknown" : options.bundle_type};
}

// Loops over partial writes and retries on EINTR, so each piece is written in full or fails.
Result<void> write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return error(ErrorKind::io, std::string("cannot keep the download: ") + std::strerror(errno));
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// pread with an explicit offset reads from the start regardless of where the earlier writes left
// the file position.
Result<void> verify_file(int fd, update::MinisignVerifier& verifier) {
  char buffer[1 << 16];
  off_t offset = 0;
  while (true) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return error(ErrorKind::io, std::string("cannot read the download: ") + std::strerror(errno));
    if (n == 0) break;
    verifier.update(std::string_view(buffer, static_cast<size_t>(n)));
    offset += n;
  }
  // The verdict comes only after every byte has been fed to the verifier.
  return verifier.finish();
}

}  // namespace

std::unique_ptr<Facility> updater_facility(UpdaterOptions options) {
  return std::make_unique<UpdaterFacility>(std::move(options));
}

Result<Updater> Updater::from_app(const App& app) {
  // Null when no facility has this name or the one registered is of another type.
  auto* facility = dynamic_cast<UpdaterFacility*>(app.core()->find_facility(facility_names::updater));
  if (!facility) return error(ErrorKind::not_found, "the updater facility is not registered");
  const auto& all = app.config().facilities;
  auto settings = all.find(facility_names::updater);
  if (settings == all.end() || !settings->second.is_object())
    return error(ErrorKind::invalid_argument, "the updater has no settings");
  const auto& s = settings->second;

  Updater updater;
  // A missing or non-array "endpoints" leaves the list empty, which is refused below; any
  // non-string entry fails the whole configuration.
  if (auto endpoints = s.find("endpoints"); endpoints != s.end() && endpoints->is_array())
    for (const auto& e : *endpoints) {
      if (!e.is_string()) return error(ErrorKind::invalid_argument, "an update endpoint is not a text");
      updater.endpoints_.push_back(e.get<std::string>());
    }
  if (updater.endpoints_.empty())
    return error(ErrorKind::invalid_argument, "no update endpoint is configured");
  auto pubkey = s.find("pubkey");
  if (pubkey == s.end() || !pubkey->is_string())
    return error(ErrorKind::invalid_argument, "no update public key is configured");
  // The key is parsed here, so a malformed key fails at construction rather than at check time.
  updater.key_ = HOST_TRY(update::parse_minisign_key(pubkey->get<std::string>()));
  updater.current_ = app.package_info().version;
  // For a product named Editor at version 1.2.0, the user agent is "Editor/1.2.0".
  updater.user_agent_ = app.config().product_name + "/" + updater.current_.to_string();
  updater.options_ = facility->options;
  updater.executable_ = HOST_TRY(app.core()->environment().executable_path());
  return updater;
}

Result<std::optional<Update>> Updater::check() const {
  const auto values = platform_values(current_, options_);
  std::optional<Error> last;
  // Endpoints are tried in order; a transport failure, a status outside 2xx or an unparseable
  // manifest moves on, and each records its error in last.
  for (const auto& endpoint : endpoints_) {
    update::HttpRequest request;
    request.url = update::fill_endpoint(endpoint, values);
    if (!update::has_header(request.headers, "Accept"))
      request.headers.emplace_back("Accept", "application/json");
    request.user_agent = user_agent_;
    request.max_body = kManifestLimit;
    request.ca_file = options_.ca_file;
    auto response = update::http_get(request);
    if (!response) {
      last = std::move(response).error();
      continue;
    }
    // 204 means no update and ends the search without asking the remaining endpoints.
    if (response->status == 204) return std::optional<Update>();
    if (response->status < 200 || response->status > 299) {
      last = error(ErrorKind::io, request.url + " answered with status " + std::to_string(response->status));
      continue;
    }
    auto release = update::parse_manifest(response->body, values);
    if (!release) {
      last = std::move(release).error();
      continue;
    }
    // Only a strictly newer version counts; an equal one is reported as no update.
    if (!(release->semver > current_)) return std::optional<Update>();
    return std::optional<Update>(
        Update{release->version, release->notes, release->pub_date, release->url, release->signature});
  }
  // from_app guarantees at least one endpoint, and every path that continues sets last, so here it
  // holds the final endpoint's error.
  return std::move(*last);
}

Result<void> Updater::download_and_install(const Update& update) const {
  // The signature is read before anything is fetched: a bad one costs no download.
  const auto signature = HOST_TRY(update::parse_minisign_signature(update.signature));
  auto file = HOST_TRY(update::private_temp_file());
  update::HttpRequest request;
  request.url = update.url;
  request.headers.emplace_back("Accept", "application/octet-stream");
  request.user_agent = user_agent_;
  request.max_body = kDownloadLimit;
  request.ca_file = options_.ca_file;
  // Each piece is written as it arrives; a failed write ends the download through HOST_TRY.
  HOST_TRY(
      update::http_download(request, [&](std::string_view piece) { return write_all(file.get(), piece); }));
  // Verification reads back what was stored in the file rather than trusting the bytes as they
  // were received.
  update::MinisignVerifier verifier(key_, signature);
  HOST_TRY(verify_file(file.get(), verifier));
  // Only what was verified, read back from the same private file, is put in place. This is
  // where a Windows build would start the downloaded installer and end the program; here the
  // download is the program file itself, and the caller restarts into it.
  return update::replace_file_atomically(executable_, file.get());
}

}  // namespace host
