// The self-updater facility. Its settings (endpoints, public key) are the configuration's
// "updater" entry:
//
//   {"endpoints": ["https://download.example/latest.json"], "pubkey": "<base64 minisign key>"}
//
//   auto updater = HOST_TRY(host::Updater::from_app(app));
//   if (auto update = HOST_TRY(updater.check())) HOST_TRY(updater.download_and_install(*update));
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/facility.hpp"
#include "host/result.hpp"
#include "host/semver.hpp"
#include "host/update/minisign.hpp"

namespace host {

class App;

struct UpdaterOptions {
  // The packaging's kind, as recorded when the program was packaged ("deb", "appimage", …).
  std::string bundle_type = "unknown";
  // Trust these certificate authorities instead of the system's store. Only test programs
  // give one, for their own loopback server; certificates are checked either way.
  std::optional<std::filesystem::path> ca_file;
};

std::unique_ptr<Facility> updater_facility(UpdaterOptions options = {});

// An update the server offers: newer than the running program.
struct Update {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;  // base64 of a minisign signature file
};

class Updater {
 public:
  // From the configuration's settings; fails when the facility is not registered or the
  // settings are unusable.
  static Result<Updater> from_app(const App& app);

  // Asks each endpoint in turn until one answers: no update (204, or nothing newer), an
  // update, or the last failure.
  Result<std::optional<Update>> check() const;
  // Downloads into a private file, checks the signature, and puts the program in place of
  // the running one. Nothing unverified is installed.
  Result<void> download_and_install(const Update& update) const;

  const std::vector<std::string>& endpoints() const { return endpoints_; }

 private:
  Updater() = default;
  std::vector<std::string> endpoints_;
  update::MinisignKey key_;
  Semver current_;
  std::string user_agent_;
  UpdaterOptions options_;
  std::filesystem::path executable_;
};

}  // namespace host
