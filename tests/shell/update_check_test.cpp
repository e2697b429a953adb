// The update task on the headless backend, against a local HTTPS server with test keys.
#include <gtest/gtest.h>

#include "shell_fixture.hpp"
#include "update_check.hpp"
#include "update_fixture.hpp"

namespace talvo {
namespace {

using update_testing::read_file;
using update_testing::write_file;

class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    executable_ = server_.root().parent_path() / "bin" / "talvo";
    std::filesystem::create_directories(executable_.parent_path());
    write_file(executable_, "old program");
  }

  // The shell with the updater pointed at the test server; `prepare` sets up the backend and
  // the process before start-up.
  void launch(testing::Shell::Prepare prepare) {
    shell_.emplace(
        testing::Files{},
        [&](host::headless::HeadlessBackend& b, host::headless::FakeEnvironment& env) {
          env.set_executable_path(executable_);
          if (prepare) prepare(b, env);
        },
        [&](host::Context& context) {
          context.config.facilities["updater"] = {{"endpoints", {server_.url("latest.json")}},
                                                  {"pubkey", server_.keys().setting()}};
        },
        host::UpdaterOptions{"unknown", server_.ca_file()});
    shell_->pump();
  }

  // Its own start-up check held back. argv: the program's arguments, when not the fake's own.
  void start(std::optional<std::vector<std::string>> argv = std::nullopt) {
    launch([argv](auto&, host::headless::FakeEnvironment& env) {
      if (argv) env.set_process(*argv, "/");
    });
  }

  // Serves a release signed with the test key (or a signature over other bytes).
  void publish(const std::string& version, std::optional<std::string> notes, bool good_signature = true) {
    const std::string program = "program " + version;
    server_.serve("talvo.bin", program);
    auto signed_file = server_.root().parent_path() / "signed";
    write_file(signed_file, good_signature ? program : program + "!");
    nlohmann::json manifest{{"version", version},
                            {"url", server_.url("talvo.bin")},
                            {"signature", update_testing::minisign_sign(server_.keys(), signed_file)}};
    if (notes) manifest["notes"] = *notes;
    server_.serve("latest.json", manifest.dump());
  }

  // A check now, as the window-event handler asks for one; gives what it printed.
  std::string check_now() {
    process_values().last_update_check = 0;
    ::testing::internal::CaptureStderr();
    maybe_check_for_update(shell_->app());
    shell_->pump();
    return ::testing::internal::GetCapturedStderr();
  }

  size_t manifest_requests() {
    size_t n = 0;
    for (const auto& r : server_.requests()) n += r["path"] == "/latest.json";
    return n;
  }

  host::headless::HeadlessBackend& backend() { return shell_->backend(); }

  update_testing::UpdateServer server_;
  std::filesystem::path executable_;
  std::optional<testing::Shell> shell_;
};

TEST_F(UpdateCheck, StartUpChecksOnceAndNoUpdateIsSilent) {
  server_.answer_status("latest.json", 204);
  ::testing::internal::CaptureStderr();
  launch([](auto&, auto&) { process_values().last_update_check = 0; });  // as when the program starts
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(manifest_requests(), 1u);
  EXPECT_TRUE(backend().dialogs().empty());
  EXPECT_EQ(backend().restarts(), 0);
}

// The check is setup's last step: a start-up that ends at its menu bar or tray has asked
// the update server nothing.
TEST_F(UpdateCheck, AStartUpThatFailsAsksNothing) {
  server_.answer_status("latest.json", 204);
  for (const char* what : {"menu-install", "tray"}) {
    launch([what](host::headless::HeadlessBackend& b, auto&) {
      process_values().last_update_check = 0;
      b.fail_next(what);
    });
    EXPECT_EQ(shell_->environment().exit_code(), 101) << what;
    EXPECT_EQ(manifest_requests(), 0u) << what;
  }
}

TEST_F(UpdateCheck, AFailingServerIsOneLineOnStandardError) {
  start();
  server_.answer_status("latest.json", 500);
  const std::string printed = check_now();
  EXPECT_EQ(printed.rfind("updater: ", 0), 0u) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_NE(printed.find("500"), std::string::npos) << printed;
  EXPECT_TRUE(backend().dialogs().empty());
}

TEST_F(UpdateCheck, APatchReleaseAsksAndDecliningEndsSilently) {
  start();
  for (std::optional<std::string> notes :
       {std::optional<std::string>("Corrections"), std::optional<std::string>()}) {
    publish("1.59.4", notes);
    const size_t before = backend().dialogs().size();
    ::testing::internal::CaptureStderr();
    process_values().last_update_check = 0;
    maybe_check_for_update(shell_->app());
    shell_->pump();
    ASSERT_EQ(backend().pending_dialogs().size(), 1u);
    const auto& dialog = backend().dialogs().at(before).dialog;
    EXPECT_EQ(dialog.title, "Talvo 1.59.4 est disponible");
    EXPECT_EQ(dialog.message, notes.value_or(""));
    EXPECT_EQ(dialog.ok_cancel,
              std::make_pair(std::string("Installer et redémarrer"), std::string("Plus tard")));
    EXPECT_EQ(dialog.kind, host::DialogKind::info);
    backend().answer_dialog(before, false);
    shell_->pump();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read_file(executable_), "old program");
    EXPECT_EQ(backend().restarts(), 0);
    EXPECT_EQ(server_.requests().back()["path"], "/latest.json");  // nothing downloaded
  }
}

TEST_F(UpdateCheck, AcceptingAPatchReleaseInstallsIt) {
  start();
  publish("1.59.1", "Corrections");
  process_values().last_update_check = 0;
  maybe_check_for_update(shell_->app());
  shell_->pump();
  ASSERT_EQ(backend().pending_dialogs().size(), 1u);
  backend().answer_dialog(0, true);
  shell_->pump();
  EXPECT_EQ(read_file(executable_), "program 1.59.1");
  EXPECT_EQ(backend().restarts(), 1);
}

TEST_F(UpdateCheck, AMinorReleaseInstallsWithoutAskingThenBannerAndRestart) {
  start();
  // Beside setup's main and call windows.
  for (const char* label : {"cloud-2", "cloud-5", "stray"})
    ASSERT_TRUE(shell_->app().window_builder(label, "index.html").build());
  shell_->pump();
  publish("1.60.0", "Nouveautés");
  const auto slept = shell_->environment().fake_clock().slept();
  EXPECT_EQ(check_now(), "");
  EXPECT_TRUE(backend().dialogs().empty());
  EXPECT_EQ(read_file(executable_), "program 1.60.0");
  for (const char* label : {"main", "cloud-2", "cloud-5"}) {
    ASSERT_TRUE(shell_->window(label)) << label;
    EXPECT_EQ(std::count(shell_->window(label)->evaluated.begin(), shell_->window(label)->evaluated.end(),
                         update_banner_script()),
              1)
        << label;
  }
  for (const char* label : {"call", "stray"})
    EXPECT_EQ(std::count(shell_->window(label)->evaluated.begin(), shell_->window(label)->evaluated.end(),
                         update_banner_script()),
              0)
        << label;
  EXPECT_EQ(shell_->environment().fake_clock().slept() - slept, std::chrono::seconds(4));
  EXPECT_EQ(backend().restarts(), 1);
}

// The new program starts as from its icon: a link it was started with was acted on by the
// old one (a sign-in secret is spent, an OAuth or SSO return answered).
TEST_F(UpdateCheck, TheRestartStartsTheProgramWithItsPathOnly) {
  const std::string program = "/opt/talvo/bin/talvo";
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> restarted;
  };
  const Case cases[] = {
      {{program, "talvo://auth/login?cloud=talvo.example#secret=s3cret"}, {program}},
      {{program, "talvo://tasks", "--autre"}, {program}},
      {{program}, {program}},
      {{}, {executable_.string()}},  // no arguments at all: the program's file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? "no arguments" : c.argv.back());
    start(c.argv);
    publish("2.0.0", std::nullopt);
    EXPECT_EQ(check_now(), "");
    EXPECT_EQ(backend().restart_arguments(), (std::vector<std::vector<std::string>>{c.restarted}));
  }
}

TEST_F(UpdateCheck, AMajorReleaseInstallsWithoutAsking) {
  start();
  publish("2.0.0", std::nullopt);
  EXPECT_EQ(check_now(), "");
  EXPECT_TRUE(backend().dialogs().empty());
  EXPECT_EQ(read_file(executable_), "program 2.0.0");
  EXPECT_EQ(backend().restarts(), 1);
}

TEST_F(UpdateCheck, ABadSignatureIsRefusedAndNothingReplaced) {
  start();
  publish("1.60.0", std::nullopt, false);
  const std::string printed = check_now();
  EXPECT_EQ(printed.rfind("updater: ", 0), 0u) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_EQ(read_file(executable_), "old program");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(executable_.parent_path()), {}), 1);
  EXPECT_EQ(backend().restarts(), 0);
  const auto& evaluated = backend().window("main")->evaluated;
  EXPECT_EQ(std::count(evaluated.begin(), evaluated.end(), update_banner_script()), 0);
}

// An instance window's resize or focus gives the check its chance, within the hourly
// throttle; the call window's do not.
TEST_F(UpdateCheck, InstanceWindowEventsAskForACheck) {
  server_.answer_status("latest.json", 204);
  start();
  ASSERT_TRUE(shell_->app().window_builder("cloud-2", "index.html").build());
  ASSERT_TRUE(shell_->app().get_window("call")->show().ok());
  shell_->pump();
  ASSERT_EQ(manifest_requests(), 0u);
  struct Step {
    const char* what;
    std::function<void()> event;
    bool due;       // an hour has passed since the last check
    size_t checks;  // manifest requests so far
  };
  auto& b = backend();
  const Step steps[] = {
      {"the call window focused", [&] { b.focus("call", true); }, true, 0},
      {"the call window resized",
       [&] {
         b.resize("call", {700, 240});
       },
       true, 0},
      {"main resized",
       [&] {
         b.resize("main", {1000, 700});
       },
       true, 1},
      {"main resized within the hour",
       [&] {
         b.resize("main", {1100, 700});
       },
       false, 1},
      {"cloud-2 focused", [&] { b.focus("cloud-2", true); }, true, 2},
      {"main focused within the hour", [&] { b.focus("main", true); }, false, 2},
  };
  for (const Step& step : steps) {
    if (step.due) process_values().last_update_check = 0;
    step.event();
    shell_->pump();
    EXPECT_EQ(manifest_requests(), step.checks) << step.what;
  }
}

TEST_F(UpdateCheck, AtMostOneCheckAnHour) {
  start();
  server_.answer_status("latest.json", 500);  // a failed check holds the next one back too
  auto& clock = shell_->environment().fake_clock();
  const int64_t t = 1'900'000'000;
  struct Step {
    int64_t now;
    size_t checks;  // manifest requests so far
  };
  const Step steps[] = {
      {t, 1},        {t + 3599, 1}, {t + 3600, 2},        {t + 100, 2},  // set back
      {t + 7199, 2}, {t + 7200, 3}, {t + 7200 + 3599, 3},
  };
  process_values().last_update_check = 0;
  for (const auto& step : steps) {
    clock.set_unix_seconds(step.now);
    ::testing::internal::CaptureStderr();
    maybe_check_for_update(shell_->app());
    shell_->pump();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(manifest_requests(), step.checks) << "at " << step.now - t;
  }
  EXPECT_EQ(process_values().last_update_check.load(), static_cast<uint64_t>(t + 7200));

  // A clock before 1970 counts as 0, and so does the first hour after it.
  for (int64_t now : {int64_t{-5}, int64_t{3599}}) {
    process_values().last_update_check = 0;
    clock.set_unix_seconds(now);
    maybe_check_for_update(shell_->app());
    shell_->pump();
    EXPECT_EQ(manifest_requests(), 3u) << now;
  }
  clock.set_unix_seconds(3600);
  ::testing::internal::CaptureStderr();
  maybe_check_for_update(shell_->app());
  shell_->pump();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(manifest_requests(), 4u);
}

}  // namespace
}  // namespace talvo
