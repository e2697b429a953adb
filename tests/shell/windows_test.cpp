#include <gtest/gtest.h>

#include "instance_list.hpp"
#include "page_scripts.hpp"
#include "shell_fixture.hpp"
#include "windows.hpp"

namespace talvo {
namespace {

using testing::Shell;

TEST(Setup, FirstStartOpensMainWithNoServerAndWritesNothing) {
  Shell shell;
  EXPECT_EQ(shell.clouds(), (CloudList{{}, 1, 0}));
  EXPECT_EQ(process_values().last_active.load(), 0u);
  auto* main = shell.window("main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->title, "Talvo");
  EXPECT_TRUE(main->visible);
  EXPECT_TRUE(main->focused);
  EXPECT_EQ(main->spec.page, "index.html");
  EXPECT_EQ(main->spec.inner_size, (host::LogicalSize{1280, 800}));
  EXPECT_FALSE(main->spec.drag_drop_handler);
  EXPECT_EQ(main->spec.additional_browser_args, kMainAdditionalBrowserArgs);
  EXPECT_FALSE(main->spec.data_directory);  // instance 0 keeps the default web data
  EXPECT_TRUE(main->spec.init_scripts.empty());
  EXPECT_FALSE(std::filesystem::exists(shell.roaming()));
  EXPECT_EQ(shell.backend().all_windows().size(), 2u);  // and the hidden call window
}

TEST(Setup, ReadsTheStateFilesAndLeavesThemAsTheyWere) {
  const testing::Files files{{"clouds", "0\tapi.example.com\r\n2\tother.org\n2\tshadow.org\nbad line\n"},
                             {"next", " 7\n"},
                             {"principal", "2"}};
  Shell shell(files);
  EXPECT_EQ(shell.clouds(), (CloudList{{{0, "api.example.com"}, {2, "other.org"}, {2, "shadow.org"}}, 7, 2}));
  EXPECT_EQ(process_values().last_active.load(), 2u);
  // The principal's window opens at start, on its own web data and its server.
  EXPECT_FALSE(shell.window("main"));
  auto* w = shell.window("cloud-2");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->title, "Talvo \u2014 other.org");  // the first entry with the index wins
  EXPECT_EQ(w->spec.data_directory, shell.local() / "cloud-2");
  EXPECT_TRUE(std::filesystem::is_directory(shell.local() / "cloud-2"));
  ASSERT_EQ(w->spec.init_scripts.size(), 1u);
  EXPECT_EQ(w->spec.init_scripts[0], server_script("other.org"));
  for (const auto& [name, content] : files) EXPECT_EQ(shell.file(name), content) << name;
}

TEST(Windows, MainWindowOnAnInstanceServer) {
  Shell shell(testing::Files{{"clouds", "0\tapi.example.com\n"}});
  auto* main = shell.window("main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->title, "Talvo \u2014 example.com");
  ASSERT_EQ(main->spec.init_scripts.size(), 1u);
  EXPECT_EQ(main->spec.init_scripts[0],
            "window.__talvoServer = \"https://api.example.com\"; "
            "try { localStorage.setItem('talvo.server', window.__talvoServer); } catch (e) {}");
  // The facilities' page scripts come first, the window's own last.
  EXPECT_EQ(main->page_scripts.back(), main->spec.init_scripts[0]);
  EXPECT_GT(main->page_scripts.size(), 1u);
}

TEST(Windows, OpenCreatesOrBringsBack) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n3\tb.org\n"}});
  open_cloud_window(shell.app(), 3);
  shell.pump();
  auto* w = shell.window("cloud-3");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->title, "Talvo \u2014 b.org");
  EXPECT_TRUE(w->focused);
  EXPECT_FALSE(shell.window("main")->focused);

  // Existing and hidden: shown and focused again, nothing rebuilt, title kept.
  host::ignore_failure(shell.app().get_window("cloud-3")->hide());
  shell.app().state<Clouds>().with([](CloudList& c) { c.clouds[1].server = "changed.org"; });
  open_cloud_window(shell.app(), 3);
  shell.pump();
  EXPECT_EQ(shell.window("cloud-3"), w);
  EXPECT_TRUE(w->visible);
  EXPECT_TRUE(w->focused);
  EXPECT_EQ(w->title, "Talvo \u2014 b.org");
  EXPECT_EQ(shell.backend().all_windows().size(), 3u);  // main, call and cloud-3

  // An index nobody knows: a window with no server yet.
  open_cloud_window(shell.app(), 9);
  auto* unknown = shell.window("cloud-9");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->title, "Talvo");
  EXPECT_TRUE(unknown->spec.init_scripts.empty());
  EXPECT_EQ(unknown->spec.data_directory, shell.local() / "cloud-9");
}

TEST(Windows, WithoutALocalDataDirectoryAnInstanceUsesTheDefaultWebData) {
  Shell shell(
      testing::Files{{"clouds", "4\tx.org\n"}, {"principal", "4"}},
      [](auto&, host::headless::FakeEnvironment& e) { e.set_base_dir(host::DataDir::local, std::nullopt); });
  auto* w = shell.window("cloud-4");
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->spec.data_directory);
}

TEST(Windows, ActiveWindowFallbacks) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n5\tb.org\n"}});
  // The last active instance has no window: the principal's stands in.
  process_values().last_active = 5;
  host::ignore_failure(shell.app().get_window("main")->hide());
  auto w = last_active_window(shell.app());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->label(), "main");
  shell.pump();
  EXPECT_TRUE(shell.window("main")->visible);

  // No window at all: the principal's opens and gets the script.
  host::ignore_failure(shell.app().get_window("main")->destroy());
  EXPECT_FALSE(shell.window("main"));
  eval_in_active_window(shell.app(), "one()");
  shell.pump();
  ASSERT_TRUE(shell.window("main"));
  EXPECT_EQ(shell.window("main")->evaluated, std::vector<std::string>{"one()"});

  // A focused instance window gets it, not the last active one.
  open_cloud_window(shell.app(), 5);
  shell.pump();
  process_values().last_active = 0;
  eval_in_active_window(shell.app(), "two()");
  shell.pump();
  EXPECT_EQ(shell.window("cloud-5")->evaluated, std::vector<std::string>{"two()"});
  EXPECT_EQ(shell.window("main")->evaluated, std::vector<std::string>{"one()"});
  EXPECT_EQ(focused_cloud_window(shell.app())->label(), "cloud-5");
}

TEST(Windows, CreationFailureIsQuietAndRetried) {
  Shell shell({}, [](host::headless::HeadlessBackend& b, auto&) { b.fail_next("window"); });
  EXPECT_FALSE(shell.window("main"));
  EXPECT_TRUE(principal_window(shell.app()));
  EXPECT_TRUE(shell.window("main"));
}

}  // namespace
}  // namespace talvo
