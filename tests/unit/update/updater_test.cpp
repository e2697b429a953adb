/*
 * Tests the updater facility on the headless backend against a local update server. The fixture
 * builds an app whose updater settings point at server URLs and whose fake environment reports an
 * executable under the server root's parent directory. It also publishes a minisign-signed
 * manifest for that server. The tests cover the check request's shape, version comparison,
 * endpoint fallback, the HTTPS and certificate rules, settings that cannot make an Updater, and
 * installation. The install tests call install_old_program, then publish, then check and
 * download_and_install on one Updater.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host/app.hpp"
#include "host/headless.hpp"
#include "host/updater.hpp"
#include "update_fixture.hpp"

namespace {

using update_testing::read_file;
using update_testing::write_file;

// The updater facility alone on the headless backend, against the local server.
class UpdaterFacility : public ::testing::Test {
 protected:
  // The executable sits in a bin directory beside the server root, so after an install the tests
  // can require that directory to hold exactly one entry.
  void SetUp() override { executable_ = server_.root().parent_path() / "bin" / "talvo"; }

  // An empty pubkey falls back to the server's own key setting. The bundle type and the server's
  // CA file go to updater_facility, so TLS to the local server succeeds and {{bundle_type}} has a
  // value.
  host::App build(std::vector<std::string> endpoints, std::string pubkey = {}, std::string bundle = "deb") {
    host::Context context;
    context.config.product_name = "Talvo";
    context.config.version = "1.59.0";
    context.config.identifier = "org.example.updatertest";
    // The running version is 1.59.0, set both as configuration text and as the package's parsed
    // Semver. Every expected offer below is judged against it.
    context.package.version = *host::Semver::parse("1.59.0");
    context.config.facilities["updater"] = {{"endpoints", endpoints},
                                            {"pubkey", pubkey.empty() ? server_.keys().setting() : pubkey}};
    auto environment = std::make_unique<host::headless::FakeEnvironment>();
    environment->set_executable_path(executable_);
    host::Builder builder;
    builder.plugin(host::updater_facility({bundle, server_.ca_file()}));
    return builder
        .build(std::move(context), std::make_unique<host::headless::HeadlessBackend>(),
               std::move(environment))
        .value();
  }
  // EXPECT_TRUE only records the error message and does not stop the test. The Updater is then
  // taken out with value().
  host::Updater updater(std::vector<std::string> endpoints) {
    auto u = host::Updater::from_app(build(std::move(endpoints)));
    EXPECT_TRUE(u) << u.error().message;
    return std::move(u).value();
  }
  // The mode 0751 is set so the install test can check that replacement keeps it.
  void install_old_program() {
    std::filesystem::create_directories(executable_.parent_path());
    write_file(executable_, "old program");
    ::chmod(executable_.c_str(), 0751);
  }
  // A new program served at bundle, and its manifest at latest.json.
  std::string publish(const std::string& version, const std::string& content, bool good_signature = true) {
    server_.serve("bundle", content);
    auto signed_file = server_.root().parent_path() / "signed";
    write_file(signed_file, good_signature ? content : content + "tampered");
    const std::string signature = update_testing::minisign_sign(server_.keys(), signed_file);
    server_.serve(
        "latest.json",
        nlohmann::json{
            {"version", version},
            {"notes", "Notes"},
            {"platforms", {{"linux-x86_64", {{"url", server_.url("bundle")}, {"signature", signature}}}}}}
            .dump());
    return signature;
  }

  update_testing::UpdateServer server_;
  std::filesystem::path executable_;
};

// The template fills {{target}} with linux, the percent-encoded %7B%7Barch%7D%7D form with x86_64,
// {{current_version}} with 1.59.0 and {{bundle_type}} with deb. A 204 answer is a successful check
// holding no update.
TEST_F(UpdaterFacility, TheRequestFillsPlaceholdersAndAsksForJson) {
  server_.answer_status("u/linux/x86_64/1.59.0/deb", 204);
  auto checked =
      updater({server_.url("u/{{target}}/%7B%7Barch%7D%7D/{{current_version}}/{{bundle_type}}")}).check();
  ASSERT_TRUE(checked) << checked.error().message;
  EXPECT_FALSE(*checked);
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["path"], "/u/linux/x86_64/1.59.0/deb");
  EXPECT_EQ(requests[0]["headers"]["accept"], "application/json");
  // Without a recorded packaging the bundle type is "unknown".
  auto plain = host::Updater::from_app(build({server_.url("v/{{bundle_type}}")}, {}, "")).value();
  // Only the recorded request path matters here, not whether the check succeeds.
  host::ignore_failure(plain.check());
  EXPECT_EQ(server_.requests().back()["path"], "/v/unknown");
}

// A 204 answer gives success with no offer. A 500 or 404 answer gives a failure whose message
// contains the status. For manifests, only versions above 1.59.0 are offered. 2.0.0-rc.1 counts as
// higher, and 1.59.0-rc.9 ranks below 1.59.0 under semver precedence.
TEST_F(UpdaterFacility, StatusesAndVersions) {
  struct Case {
    int status;           // 0: serve the manifest
    const char* version;  // the manifest's
    bool ok;
    bool offered;
  };
  const Case cases[] = {
      {204, nullptr, true, false},   {500, nullptr, false, false},    {404, nullptr, false, false},
      {0, "1.59.0", true, false},    {0, "1.58.3", true, false},      {0, "1.59.1", true, true},
      {0, "2.0.0-rc.1", true, true}, {0, "1.59.0-rc.9", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version ? c.version : std::to_string(c.status));
    if (c.status)
      server_.answer_status("latest.json", c.status);
    else
      publish(c.version, "new");
    // Each case builds a fresh Updater against the same server, whose answers the case has just
    // replaced.
    auto checked = updater({server_.url("latest.json")}).check();
    ASSERT_EQ(checked.ok(), c.ok);
    if (!c.ok) {
      EXPECT_NE(checked.error().message.find(std::to_string(c.status)), std::string::npos);
      continue;
    }
    ASSERT_EQ(checked->has_value(), c.offered);
    if (c.offered) {
      EXPECT_EQ((*checked)->version, c.version);
      EXPECT_EQ((*checked)->notes, "Notes");
    }
  }
}

// The first endpoint answers 500 and the second is a loopback URL on port 1. The check still
// succeeds from the third, so failing endpoints do not end the search.
TEST_F(UpdaterFacility, EndpointsAreTriedInTurn) {
  publish("1.59.2", "new");
  server_.answer_status("broken.json", 500);
  auto checked =
      updater({server_.url("broken.json"), "https://127.0.0.1:1/latest.json", server_.url("latest.json")})
          .check();
  ASSERT_TRUE(checked) << checked.error().message;
  ASSERT_TRUE(*checked);
  EXPECT_EQ((*checked)->version, "1.59.2");
}

TEST_F(UpdaterFacility, OnlyHttpsAndTrustedCertificates) {
  // Plain http is refused before anything is sent.
  auto plain = updater({"http://127.0.0.1:1/latest.json"}).check();
  ASSERT_FALSE(plain);
  // Plain http fails with not_allowed.
  EXPECT_EQ(plain.error().kind, host::ErrorKind::not_allowed);
  // Without the test authority the server's certificate is not trusted.
  host::Context context;
  context.package.version = *host::Semver::parse("1.59.0");
  context.config.facilities["updater"] = {{"endpoints", {server_.url("latest.json")}},
                                          {"pubkey", server_.keys().setting()}};
  host::Builder builder;
  builder.plugin(host::updater_facility());
  auto app = builder.build(std::move(context), std::make_unique<host::headless::HeadlessBackend>(),
                           std::make_unique<host::headless::FakeEnvironment>());
  publish("1.60.0", "new");
  auto untrusted = host::Updater::from_app(app.value()).value().check();
  EXPECT_FALSE(untrusted);
  // The server recorded no request, because the TLS handshake never completed.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdaterFacility, SettingsThatCannotServe) {
  // An empty endpoint list and a pubkey setting the facility rejects both prevent an Updater from
  // being made.
  EXPECT_FALSE(host::Updater::from_app(build({})));
  EXPECT_FALSE(host::Updater::from_app(build({server_.url("latest.json")}, "bm90IGEga2V5")));
  // An app built without the updater plugin yields not_found.
  host::Builder without;
  host::Context context;
  auto app = without.build(std::move(context), std::make_unique<host::headless::HeadlessBackend>(),
                           std::make_unique<host::headless::FakeEnvironment>());
  auto none = host::Updater::from_app(app.value());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, host::ErrorKind::not_found);
}

TEST_F(UpdaterFacility, AVerifiedDownloadReplacesTheProgramKeepingItsMode) {
  install_old_program();
  publish("1.60.0", "new program");
  auto u = updater({server_.url("latest.json")});
  auto offered = u.check().value();
  ASSERT_TRUE(offered);
  auto installed = u.download_and_install(*offered);
  ASSERT_TRUE(installed) << installed.error().message;
  EXPECT_EQ(read_file(executable_), "new program");
  struct stat st {};
  ::stat(executable_.c_str(), &st);
  // The 07777 mask keeps the permission bits plus the setuid, setgid and sticky bits, and drops
  // the file-type bits.
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  // The download is requested with an octet-stream accept header, while the manifest request asked
  // for JSON.
  EXPECT_EQ(server_.requests().back()["headers"]["accept"], "application/octet-stream");
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(executable_.parent_path()), {}), 1);
}

TEST_F(UpdaterFacility, NothingUnverifiedIsInstalled) {
  install_old_program();
  auto u = updater({server_.url("latest.json")});
  const std::string good = publish("1.60.0", "new program");
  struct Case {
    const char* what;
    std::function<void(host::Update&)> spoil;
  };
  // The spoils are: a signature over other bytes, a string that is not a signature, a URL the
  // server does not serve, a bundle that answers 503, and a plain-http URL.
  const Case cases[] = {
      {"signed other bytes",
       [&](host::Update& up) { up.signature = publish("1.60.0", "new program", false); }},
      {"not a signature", [&](host::Update& up) { up.signature = "bm9wZQ=="; }},
      {"missing download", [&](host::Update& up) { up.url = server_.url("nothing"); }},
      {"error page", [&](host::Update&) { server_.answer_status("bundle", 503); }},
      {"plain http", [&](host::Update& up) { up.url = "http://127.0.0.1:1/bundle"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Republishing restores the good manifest and the bundle, since the previous case may have set
    // a 503 answer or signed tampered bytes.
    publish("1.60.0", "new program");
    auto offered = u.check().value().value();
    c.spoil(offered);
    EXPECT_FALSE(u.download_and_install(offered));
    EXPECT_EQ(read_file(executable_), "old program");
    // After each failed install, the old program is unchanged and no temporary file remains beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(executable_.parent_path()), {}), 1);
  }
  // A program that cannot be replaced: the update fails, the download verified or not.
  std::filesystem::remove(executable_);
  publish("1.60.0", "new program");
  EXPECT_FALSE(u.download_and_install(u.check().value().value()));
}

}  // namespace
