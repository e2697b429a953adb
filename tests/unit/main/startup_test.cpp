/*
 * Checks the start-up assembly: the order in which make_builder registers facilities and hooks,
 * the stack and name of the thread that builds the context, the values compiled into that context,
 * and what building and running do on the headless backend. build_on builds the context, moves
 * backend and environment into the builder, and keeps plain pointers to both so a test can inspect
 * them afterwards. The second-start test builds two programs on one runtime directory and watches
 * the later one hand over and end.
 */
#include <pthread.h>

#include <gtest/gtest.h>

#include "config.hpp"
#include "host/app.hpp"
#include "host/headless.hpp"
#include "host/url.hpp"
#include "startup.hpp"
#include "state.hpp"

namespace {

TEST(Startup, FacilitiesThenHooksInOrder) {
  auto builder = talvo::make_builder();
  // The list is compared whole, so adding, removing or reordering any registration in make_builder
  // fails here. All the facilities come before the hooks.
  EXPECT_EQ(builder.registrations(),
            (std::vector<std::string>{"facility:single-instance", "facility:opener", "facility:web-guard",
                                      "facility:clipboard", "facility:deep-link", "facility:dialog",
                                      "facility:updater", "facility:global-shortcut", "invoke-handler",
                                      "menu-event", "page-load", "setup", "window-event"}));
}

TEST(Startup, ContextThreadHasAnEightMebibyteStack) {
  size_t stack = 0;
  std::string name;
  // fn returns an error on purpose, which shows whether run_on_context_thread hands fn's own
  // result back unchanged rather than a failure of its own.
  auto result = talvo::run_on_context_thread([&]() -> host::Result<host::Context> {
    pthread_attr_t attr;
    // The nonportable GNU calls here are made inside the thread, so they report that thread's own
    // stack size and name.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    char buf[32] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    name = buf;
    return host::error(host::ErrorKind::io, "stop");
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, host::ErrorKind::io);  // fn's own failure, not the thread's
  EXPECT_GE(stack, 8'388'608u);                         // 8 MiB, whatever the code's constant says
  EXPECT_EQ(name, "app-context");
}

TEST(Config, CompiledValues) {
  auto context = talvo::build_app_context(host::EmbeddedAssetSetData{});
  ASSERT_TRUE(context) << context.error().message;
  const auto& c = context->config;
  EXPECT_EQ(c.product_name, "Talvo");
  EXPECT_EQ(c.version, "1.59.0");
  EXPECT_EQ(c.identifier, "com.kelmora.talvo.desktop");
  EXPECT_EQ(context->package.name, "Talvo");
  EXPECT_EQ(context->package.version.minor, 59u);
  EXPECT_EQ(context->package.description, "Talvo \u2014 le front web dans une coquille de bureau");
  EXPECT_EQ(context->package.package_name, "talvo-desktop");
  ASSERT_EQ(c.windows.size(), 1u);
  EXPECT_EQ(c.windows[0].label, "main");
  EXPECT_FALSE(c.windows[0].create);
  EXPECT_EQ(c.windows[0].width, 800);
  ASSERT_TRUE(c.windows[0].additional_browser_args);
  EXPECT_EQ(c.windows[0].additional_browser_args->size(), 103u);
  EXPECT_EQ(c.facilities.at("deep-link")["desktop"]["schemes"], nlohmann::json::array({"talvo"}));
  const auto endpoints = c.facilities.at("updater")["endpoints"];
  ASSERT_EQ(endpoints.size(), 1u);
  // One https address serving the manifest at /latest.json directly under its host.
  auto endpoint = host::url::parse(endpoints[0].get<std::string>());
  ASSERT_TRUE(endpoint);
  EXPECT_EQ(endpoint->scheme(), "https");
  EXPECT_TRUE(endpoint->host() && !endpoint->host()->empty());
  EXPECT_EQ(endpoint->pathname(), "/latest.json");
  EXPECT_FALSE(endpoint->query());
  EXPECT_FALSE(endpoint->fragment());
  // No {{ may be left in the address, as an unfilled template placeholder would leave one.
  EXPECT_EQ(endpoint->href().find("{{"), std::string::npos);
  // Only the length of the key is checked, not its content.
  EXPECT_EQ(c.facilities.at("updater")["pubkey"].get<std::string>().size(), 152u);
  EXPECT_FALSE(c.security.csp);
  EXPECT_FALSE(context->global_page_scripts);  // absent, not empty
  ASSERT_TRUE(context->default_icon);
  EXPECT_EQ(context->default_icon->width, 32u);
}

// A program built from the start-up's builder on the headless backend.
struct Started {
  host::headless::HeadlessBackend* backend;
  host::headless::FakeEnvironment* environment;
  host::Result<host::App> app;
};

Started build_on(std::unique_ptr<host::headless::HeadlessBackend> backend, host::Builder builder,
                 std::unique_ptr<host::headless::FakeEnvironment> environment =
                     std::make_unique<host::headless::FakeEnvironment>()) {
  // The pointers are taken before the unique_ptrs are moved into build, because those are empty
  // afterwards. The pointers own nothing.
  auto* raw = backend.get();
  auto* raw_environment = environment.get();
  auto context = talvo::build_app_context(host::EmbeddedAssetSetData{});
  return Started{raw, raw_environment,
                 builder.build(std::move(context.value()), std::move(backend), std::move(environment))};
}

TEST(Startup, BuildOpensNoWindowAndSetupRuns) {
  auto started = build_on(std::make_unique<host::headless::HeadlessBackend>(), talvo::make_builder());
  ASSERT_TRUE(started.app) << started.app.error().message;
  // Setup's update check is held back: no test reaches the network.
  talvo::process_values().last_update_check =
      static_cast<uint64_t>(started.environment->clock().unix_seconds());
  // The one configured window has create set to false, so building and running open no window.
  EXPECT_TRUE(started.backend->all_windows().empty());
  EXPECT_EQ(host::run(started.app.value()), 0);
  // The run ends without any exit having been requested through the backend.
  EXPECT_FALSE(started.backend->exit_code());
}

TEST(Startup, SetupErrorEndsStartUp) {
  host::Builder builder;
  builder.setup(
      [](host::App&) -> host::Result<void> { return host::error(host::ErrorKind::unavailable, "no tray"); });
  auto started = build_on(std::make_unique<host::headless::HeadlessBackend>(), std::move(builder));
  ASSERT_TRUE(started.app);
  // Capture must start before run, because the setup failure is reported while running, not at
  // build.
  testing::internal::CaptureStderr();
  host::run(started.app.value());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to setup app: no tray\n");
  // The 101 is recorded by the fake environment's exit, which returns instead of ending the test
  // process, so the test goes on to read it.
  EXPECT_EQ(started.environment->exit_code(), 101);
}

// The second copy's backend and environment, observed from outside since its build fails.
struct Observed {
  std::optional<int> exit_code;
  bool toolkit_initialised = false;
};

class ObservedEnvironment final : public host::headless::FakeEnvironment {
 public:
  explicit ObservedEnvironment(Observed& seen) : seen_(seen) {}
  // Recording the code instead of exiting keeps the test process alive when the second copy ends
  // itself.
  void exit_process(int code) override { seen_.exit_code = code; }

 private:
  Observed& seen_;
};

class ObservedBackend final : public host::headless::HeadlessBackend {
 public:
  explicit ObservedBackend(Observed& seen) : seen_(seen) {}
  // Marks that the toolkit would start. The second copy must end before this is ever reached.
  host::Result<void> initialize(host::CoreLink core) override {
    seen_.toolkit_initialised = true;
    return HeadlessBackend::initialize(core);
  }

 private:
  Observed& seen_;
};

TEST(Startup, SecondStartEndsWithZeroBeforeTheToolkitStarts) {
  auto first_environment = std::make_unique<host::headless::FakeEnvironment>();
  // The first copy's runtime directory is reused for the second, so both look for the running
  // instance in the same place.
  const auto runtime = first_environment->runtime_dir().value();
  auto first = build_on(std::make_unique<host::headless::HeadlessBackend>(), talvo::make_builder(),
                        std::move(first_environment));
  ASSERT_TRUE(first.app);

  Observed seen;
  auto second_environment = std::make_unique<ObservedEnvironment>(seen);
  second_environment->set_runtime_dir(runtime);
  second_environment->set_process({"/usr/bin/talvo", "talvo://new"}, "/home");
  auto second =
      build_on(std::make_unique<ObservedBackend>(seen), talvo::make_builder(), std::move(second_environment));
  // The second build fails because that copy hands its arguments over and exits with 0 before
  // initialize, so no toolkit starts and the first copy's backend still has no window.
  EXPECT_FALSE(second.app);
  EXPECT_EQ(seen.exit_code, 0);
  EXPECT_FALSE(seen.toolkit_initialised);
  EXPECT_TRUE(first.backend->all_windows().empty());
}

}  // namespace
