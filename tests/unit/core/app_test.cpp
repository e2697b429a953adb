// The framework core on the headless backend: state, windows, threads and dialogs.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/app.hpp"
#include "host/headless.hpp"

namespace {

struct Built {
  host::headless::HeadlessBackend* backend;
  host::App app;
};

Built build(host::Builder builder = host::Builder()) {
  auto backend = std::make_unique<host::headless::HeadlessBackend>();
  auto* raw = backend.get();
  builder.plugin(host::dialog_facility());
  host::Context context;
  context.config.identifier = "com.example.core-test";
  return Built{raw, builder
                        .build(std::move(context), std::move(backend),
                               std::make_unique<host::headless::FakeEnvironment>())
                        .value()};
}

TEST(App, StateIsFetchedByTypeAndRegisteredOnce) {
  auto b = build();
  EXPECT_EQ(b.app.try_state<int>(), nullptr);
  EXPECT_TRUE(b.app.manage(41));
  EXPECT_FALSE(b.app.manage(99));
  EXPECT_EQ(b.app.state<int>(), 41);
}

TEST(App, LabelsAreUniqueAmongOpenWindows) {
  auto b = build();
  ASSERT_TRUE(b.app.window_builder("w", "index.html").build());
  auto again = b.app.window_builder("w", "index.html").build();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, host::ErrorKind::invalid_argument);
  host::ignore_failure(b.app.get_window("w")->destroy());
  EXPECT_FALSE(b.app.get_window("w"));
  EXPECT_TRUE(b.app.window_builder("w", "index.html").build());
}

TEST(App, WindowOperationsFromATaskRunOnTheUiThread) {
  auto b = build();
  auto w = b.app.window_builder("w", "index.html").title("Un").build().value();
  std::atomic<bool> done{false};
  std::string seen;
  b.app.spawn([&] {
    host::ignore_failure(w.set_title("Deux"));  // posted
    seen = w.title().value();                   // waits for the UI thread, which ran the title change first
    done = true;
  });
  while (!done) b.backend->pump();
  EXPECT_EQ(seen, "Deux");
  EXPECT_EQ(b.backend->window("w")->title, "Deux");
}

TEST(Dialogs, BlockingAnswerAndReleaseAtExit) {
  auto b = build();
  std::atomic<int> answers{0};
  std::optional<bool> first, second;
  b.app.spawn([&] {
    first = b.app.dialogs().show_blocking({"Titre", "Un", host::DialogKind::info, {{"Oui", "Non"}}}).value();
    ++answers;
  });
  b.app.spawn([&] {
    second = b.app.dialogs().show_blocking({"Titre", "Deux"}).value();
    ++answers;
  });
  b.backend->pump();
  ASSERT_EQ(b.backend->pending_dialogs().size(), 2u);  // both wait at once
  const size_t one = b.backend->dialogs()[0].dialog.message == "Un" ? 0 : 1;
  b.backend->answer_dialog(one, true);
  b.backend->pump();
  EXPECT_EQ(answers.load(), 1);
  EXPECT_EQ(first, true);
  // Quitting answers "no" to a task still waiting, so no worker is left blocked.
  b.app.exit(0);
  while (answers.load() < 2) std::this_thread::yield();
  EXPECT_EQ(second, false);
  auto on_ui_thread = b.app.dialogs().show_blocking({"x", "y"});  // would wait on the thread that answers
  ASSERT_FALSE(on_ui_thread.ok());
  EXPECT_EQ(on_ui_thread.error().kind, host::ErrorKind::not_allowed);
}

// Events from outside wait for set-up, then come one at a time: an event raised while a
// listener runs is heard after that listener returns, as on the real backend.
TEST(Events, WaitForSetupThenComeOneAtATime) {
  std::vector<std::string> heard;
  host::headless::HeadlessBackend* backend = nullptr;
  host::Builder builder;
  builder
      .on_window_event([&](host::Window& w, const host::WindowEvent& e) {
        if (e.kind != host::WindowEventKind::resized && e.kind != host::WindowEventKind::moved) return;
        const char* kind = e.kind == host::WindowEventKind::resized ? "resized" : "moved";
        heard.push_back(std::string("begin ") + kind);
        if (e.kind == host::WindowEventKind::resized) backend->move(w.label(), {5, 6});
        heard.push_back(std::string("end ") + kind);
      })
      .setup([&](host::App& app) -> host::Result<void> {
        heard.push_back("setup");
        HOST_TRY(app.window_builder("w", "index.html").build());
        backend->resize("w", {300, 200});  // the toolkit reports a size while set-up runs
        heard.push_back("setup done");
        return {};
      });
  auto b = build(std::move(builder));
  backend = b.backend;
  host::run(b.app);
  EXPECT_EQ(heard, (std::vector<std::string>{"setup", "setup done", "begin resized", "end resized",
                                             "begin moved", "end moved"}));
}

// The predefined quit item ends the program on every backend, and nothing from outside
// reaches a hook after it.
TEST(Events, PredefinedQuitEndsTheProgram) {
  std::vector<std::string> chosen;
  host::Builder builder;
  builder.on_menu_event([&](host::App&, const std::string& id) { chosen.push_back(id); })
      .setup([](host::App& app) -> host::Result<void> {
        HOST_TRY(app.set_menu(host::Menu{{host::MenuItem::submenu(
            "Fichier", {host::MenuItem::item("autre", "Autre"),
                        host::MenuItem::predefined(host::Predefined::quit, "Quitter Talvo")})}}));
        return {};
      });
  auto b = build(std::move(builder));
  host::run(b.app);
  ASSERT_TRUE(b.backend->click_menu("autre"));
  EXPECT_FALSE(b.backend->exit_code());
  ASSERT_TRUE(b.backend->click_menu_text("Quitter Talvo"));
  EXPECT_EQ(b.backend->exit_code(), 0);
  b.backend->click_menu("autre");
  EXPECT_EQ(chosen, std::vector<std::string>{"autre"});
}

// A menu is checked once, when installed; a refused one leaves the installed one alone.
TEST(Menus, CheckedWhenInstalled) {
  auto b = build();
  const host::Menu bad{{host::MenuItem::submenu("Fichier", {host::MenuItem::item("", "Sans id")})}};
  auto bar = b.app.set_menu(bad);
  ASSERT_FALSE(bar.ok());
  EXPECT_EQ(bar.error().kind, host::ErrorKind::invalid_argument);
  EXPECT_EQ(b.backend->menu_installs(), 0);
  host::TraySpec spec;
  spec.icon = host::Icon{{0, 0, 0, 255}, 1, 1};
  spec.menu = bad;
  auto tray = b.app.create_tray(spec);
  ASSERT_FALSE(tray.ok());
  EXPECT_EQ(tray.error().kind, host::ErrorKind::invalid_argument);
  EXPECT_TRUE(b.backend->trays().empty());
}

// The headless backend refuses the accelerators GTK would refuse, wherever a menu is
// installed: the core judges them for both.
TEST(Menus, AnUnknownAcceleratorIsRefusedEverywhere) {
  auto b = build();
  host::run(b.app);
  auto window = b.app.window_builder("main", "index.html").build().value();
  const host::Menu bad{
      {host::MenuItem::submenu("Aller", {host::MenuItem::item("go", "Aller", true, "Ctrl+Bogus")})}};
  host::TraySpec spec;
  spec.icon = host::Icon{{0, 0, 0, 255}, 1, 1};
  spec.menu = bad;
  const auto refusal = [](const auto& result) -> std::optional<host::Error> {
    if (result.ok()) return std::nullopt;
    return result.error();
  };
  const std::pair<const char*, std::optional<host::Error>> installs[] = {
      {"the bar", refusal(b.app.set_menu(bad))},
      {"a tray", refusal(b.app.create_tray(spec))},
      {"a window's own bar", refusal(window.set_menu(bad))},
      {"a pop-up", refusal(window.popup_menu(bad))},
  };
  for (const auto& [what, refused] : installs) {
    ASSERT_TRUE(refused) << what;
    EXPECT_EQ(refused->kind, host::ErrorKind::invalid_argument) << what;
    EXPECT_NE(refused->message.find("\"go\": unknown accelerator \"Ctrl+Bogus\""), std::string::npos)
        << refused->message;
  }
  EXPECT_EQ(b.backend->menu_installs(), 0);
  EXPECT_TRUE(b.backend->trays().empty());
  EXPECT_FALSE(b.backend->window("main")->own_menu);
  EXPECT_TRUE(b.backend->window("main")->popups.empty());
}

// One id, one mark, in the bar and the tray: flipped by the host before listeners hear the
// click, and read or set by id.
TEST(Menus, CheckMarksLiveInTheHost) {
  std::vector<std::pair<std::string, bool>> heard;
  host::Builder builder;
  builder.on_menu_event([&](host::App& app, const std::string& id) {
    heard.emplace_back(id, app.menu_item_checked(id).value());
  });
  auto b = build(std::move(builder));
  host::run(b.app);
  const auto voice = host::MenuItem::check("voice", "Vocal", true, false);
  ASSERT_TRUE(b.app.set_menu(host::Menu{{host::MenuItem::submenu("Appel", {voice})}}).ok());
  host::TraySpec spec;
  spec.icon = host::Icon{{0, 0, 0, 255}, 1, 1};
  spec.menu = host::Menu{{voice}};
  auto tray = b.app.create_tray(spec);
  ASSERT_TRUE(tray.ok());

  ASSERT_TRUE(b.backend->click_menu("voice"));
  ASSERT_TRUE(b.app.set_menu_item_checked("voice", false).ok());
  ASSERT_TRUE(b.backend->click_menu("voice"));
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{{"voice", true}, {"voice", true}}));
  EXPECT_TRUE(b.app.menu()->items[0].children[0].checked);
  EXPECT_TRUE(b.backend->installed_menu()->items[0].children[0].checked);
  EXPECT_TRUE(tray->spec().menu->items[0].checked);
  auto unknown = b.app.menu_item_checked("nothing");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().kind, host::ErrorKind::not_found);
  EXPECT_EQ(b.app.set_menu_item_checked("nothing", true).error().kind, host::ErrorKind::not_found);
}

// A window's own bar: shown instead of the application's and kept when that changes, its
// marks the application's by id, refused as a bar is, and gone with the window.
TEST(Menus, AWindowsOwnBarStandsBesideTheApplications) {
  auto b = build();
  host::run(b.app);
  auto w = b.app.window_builder("w", "index.html").build().value();
  ASSERT_TRUE(b.app.window_builder("other", "index.html").build());
  const host::Menu app_bar{{host::MenuItem::submenu("Application", {})}};
  const host::Menu own{
      {host::MenuItem::submenu("Propre", {host::MenuItem::check("pin", "Épingler", true, false)})}};
  ASSERT_TRUE(b.app.set_menu(app_bar).ok());
  ASSERT_TRUE(w.set_menu(own).ok());
  EXPECT_EQ(b.backend->shown_menu("w"), own);
  EXPECT_EQ(b.backend->shown_menu("other"), app_bar);

  const host::Menu next{{host::MenuItem::submenu("Suivante", {})}};
  ASSERT_TRUE(b.app.set_menu(next).ok());
  EXPECT_EQ(b.backend->shown_menu("w"), own);
  EXPECT_EQ(b.backend->shown_menu("other"), next);

  ASSERT_TRUE(b.backend->click_menu("pin"));
  EXPECT_TRUE(b.app.menu_item_checked("pin").value());
  EXPECT_TRUE(w.menu()->items[0].children[0].checked);
  EXPECT_TRUE(b.backend->shown_menu("w")->items[0].children[0].checked);

  const host::Menu bad{{host::MenuItem::submenu("Mauvaise", {host::MenuItem::item("", "Sans id")})}};
  EXPECT_EQ(w.set_menu(bad).error().kind, host::ErrorKind::invalid_argument);
  EXPECT_EQ(b.backend->shown_menu("w")->items[0].text, "Propre");

  ASSERT_TRUE(w.set_menu(std::nullopt).ok());
  EXPECT_EQ(b.backend->shown_menu("w"), next);
  EXPECT_FALSE(w.menu());
  ASSERT_TRUE(w.set_menu(own).ok());
  // Gone with its window: a new window of the same label starts with the application's bar,
  // and the old bar's marks are nobody's.
  ASSERT_TRUE(w.destroy().ok());
  auto again = b.app.window_builder("w", "index.html").build().value();
  EXPECT_FALSE(again.menu());
  EXPECT_EQ(b.backend->shown_menu("w"), next);
  EXPECT_FALSE(b.app.menu_item_checked("pin").ok());
}

// A window made without a menu bar shows none, neither the application's (now or later)
// nor one of its own, and no accelerator of a bar acts in it.
TEST(Menus, AWindowWithoutABarTakesNoneAndNoAccelerator) {
  std::vector<std::string> heard;
  host::Builder builder;
  builder.on_menu_event([&](host::App&, const std::string& id) { heard.push_back(id); });
  auto b = build(std::move(builder));
  host::run(b.app);
  const host::Menu bar{
      {host::MenuItem::submenu("Affichage", {host::MenuItem::item("reload", "Actualiser", true, "Ctrl+R"),
                                             host::MenuItem::item("off", "Grisé", false, "Ctrl+G")})}};
  ASSERT_TRUE(b.app.set_menu(bar).ok());
  auto bare = b.app.window_builder("bare", "index.html").menu_bar(false).build().value();
  ASSERT_TRUE(b.app.window_builder("barred", "index.html").build());
  EXPECT_FALSE(b.backend->shown_menu("bare"));
  EXPECT_EQ(b.backend->shown_menu("barred"), bar);

  EXPECT_FALSE(b.backend->type_accelerator("bare", "Ctrl+R"));
  EXPECT_FALSE(b.backend->type_accelerator("barred", "Ctrl+G"));  // a disabled item
  EXPECT_TRUE(b.backend->type_accelerator("barred", "ctrl+r"));
  b.backend->pump();
  EXPECT_EQ(heard, std::vector<std::string>{"reload"});

  // A later bar passes it by; one of its own is refused, and giving it "none" is no change.
  const host::Menu next{
      {host::MenuItem::submenu("Suivante", {host::MenuItem::item("k", "K", true, "Ctrl+K")})}};
  ASSERT_TRUE(b.app.set_menu(next).ok());
  EXPECT_FALSE(b.backend->shown_menu("bare"));
  auto own = bare.set_menu(next);
  ASSERT_FALSE(own.ok());
  EXPECT_EQ(own.error().kind, host::ErrorKind::unavailable);
  EXPECT_FALSE(bare.menu());
  EXPECT_TRUE(bare.set_menu(std::nullopt).ok());
  EXPECT_FALSE(b.backend->shown_menu("bare"));
  EXPECT_FALSE(b.backend->type_accelerator("bare", "Ctrl+K"));
}

TEST(Opener, ADeniedAddressIsNotOpenedEvenWhereAllowed) {
  auto backend = std::make_unique<host::headless::HeadlessBackend>();
  auto* raw = backend.get();
  host::Builder builder;
  builder.plugin(host::opener_facility());
  host::Context context;
  context.config.identifier = "com.example.core-test";
  auto& capability = context.capability;
  capability.allowed["host:opener.open_url"] = {host::CommandGrant{1, {"allowed"}, true},
                                                host::CommandGrant{2, {"denied"}, true}};
  capability.command_scopes[1] = host::Scope{{"https://*"}, {}};
  capability.command_scopes[2] = host::Scope{{"https://*"}, {"https://*"}};
  auto app =
      builder
          .build(std::move(context), std::move(backend), std::make_unique<host::headless::FakeEnvironment>())
          .value();
  host::run(app);
  for (const char* label : {"allowed", "denied"})
    ASSERT_TRUE(app.window_builder(label, "index.html").build());
  raw->pump();

  const nlohmann::json args = {{"url", "https://x.org/a"}};
  const auto opened = raw->call("allowed", "host:opener.open_url", args);
  EXPECT_TRUE(opened.ok) << opened.value;
  const auto refused = raw->call("denied", "host:opener.open_url", args);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "not allowed to open url https://x.org/a");
  EXPECT_EQ(raw->opened_urls(), std::vector<std::string>{"https://x.org/a"});
}

// A tray changes after it is made: menu, tooltip and image replaced, an item's text and mark
// set by id; what is refused leaves the tray as it was.
TEST(Menus, TrayChangesAfterItIsMade) {
  std::vector<std::string> heard;
  host::Builder builder;
  builder.on_menu_event([&](host::App&, const std::string& id) { heard.push_back(id); });
  auto b = build(std::move(builder));
  host::run(b.app);
  host::TraySpec spec;
  spec.icon = host::Icon{{0, 0, 0, 255}, 1, 1};
  spec.tooltip = "Talvo";
  spec.menu = host::Menu{{host::MenuItem::item("show", "Afficher")}};
  auto tray = b.app.create_tray(spec).value();

  ASSERT_TRUE(b.app.set_menu_item_text("show", "Afficher Talvo").ok());
  EXPECT_EQ(tray.spec().menu->items[0].text, "Afficher Talvo");
  EXPECT_EQ(b.app.set_menu_item_text("nothing", "x").error().kind, host::ErrorKind::not_found);

  ASSERT_TRUE(tray.set_tooltip("Talvo — 2 messages").ok());
  ASSERT_TRUE(tray.set_icon(host::Icon{{1, 2, 3, 4, 5, 6, 7, 8}, 2, 1}).ok());
  EXPECT_EQ(tray.set_icon(host::Icon{{1, 2, 3}, 1, 1}).error().kind, host::ErrorKind::invalid_argument);
  EXPECT_EQ(tray.spec().icon.width, 2u);
  EXPECT_EQ(tray.spec().tooltip, "Talvo — 2 messages");

  const host::Menu twice{{host::MenuItem::item("a", "A"), host::MenuItem::item("a", "B")}};
  EXPECT_EQ(tray.set_menu(twice).error().kind, host::ErrorKind::invalid_argument);
  ASSERT_TRUE(tray.set_menu(host::Menu{{host::MenuItem::check("mode", "Vocal", true, false)}}).ok());
  EXPECT_FALSE(b.backend->click_menu("show"));
  ASSERT_TRUE(b.backend->click_menu("mode"));
  b.backend->pump();
  EXPECT_EQ(heard, std::vector<std::string>{"mode"});
  EXPECT_TRUE(b.app.menu_item_checked("mode").value());
  EXPECT_EQ(b.backend->tray_changes(), (std::vector<std::string>{"tooltip", "icon", "menu"}));
}

}  // namespace
