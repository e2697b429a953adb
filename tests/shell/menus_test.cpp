// The menu bar, the Instances menu, the principal instance and the menu actions, on the
// headless backend.
#include <gtest/gtest.h>

#include "app_menu.hpp"
#include "fixed_scripts.hpp"
#include "hooks.hpp"
#include "host/detail/mnemonic_label.hpp"
#include "instances_menu.hpp"
#include "page_scripts.hpp"
#include "principal.hpp"
#include "shell_fixture.hpp"
#include "windows.hpp"

namespace talvo {
namespace {

using testing::Shell;

// A menu as lines: "  " per level, then the text, the id in brackets, marks and accelerators.
void outline(const std::vector<host::MenuItem>& items, int depth, std::vector<std::string>& out) {
  // Each item becomes one line, indented two spaces per depth. For example, the "Aller" menu with
  // its "Nouveau chat" child gives "Aller" and then "  Nouveau chat [new-chat] Ctrl+N".
  for (const auto& item : items) {
    std::string line(depth * 2, ' ');
    // A separator is reduced to an indented dash. Its other fields are never looked at, and
    // `continue` skips any recursion under it.
    if (item.kind == host::MenuKind::separator) {
      out.push_back(line + "—");
      continue;
    }
    line += item.text;
    // Brackets appear only for a non-empty id, so predefined items such as "Couper" show no "[]".
    if (!item.id.empty()) line += " [" + item.id + "]";
    // A check item always carries a mark, "☐" when unchecked, so an unchecked box still shows up
    // in a comparison.
    if (item.kind == host::MenuKind::check) line += item.checked ? " ✓" : " ☐";
    if (item.kind == host::MenuKind::predefined) line += " (predefined)";
    if (item.accelerator) line += " " + *item.accelerator;
    // "(disabled)" comes after any accelerator, which is the order the expected placeholder lines
    // rely on.
    if (!item.enabled) line += " (disabled)";
    out.push_back(line);
    // Children are appended right after their parent's line, so the result is a depth-first
    // listing in menu order.
    outline(item.children, depth + 1, out);
  }
}

// The entry point starts at depth 0 with an empty buffer; the overload above fills it in place.
std::vector<std::string> outline(const std::vector<host::MenuItem>& items) {
  std::vector<std::string> out;
  outline(items, 0, out);
  return out;
}

// With no files the shell knows no instance. The Instances menu therefore holds no open entries,
// and both configuration submenus hold one disabled placeholder each.
TEST(MenuBar, StructureAndTexts) {
  Shell shell;
  EXPECT_EQ(outline(shell.backend().installed_menu()->items),
            (std::vector<std::string>{"Fichier",
                                      "  Quitter Talvo (predefined)",
                                      "Aller",
                                      "  Nouveau chat [new-chat] Ctrl+N",
                                      "  Rechercher [search] Ctrl+K",
                                      "  Tâches [tasks] Ctrl+T",
                                      "Édition",
                                      "  Annuler (predefined) Ctrl+Z",
                                      "  Rétablir (predefined) Ctrl+Y",
                                      "  —",
                                      "  Couper (predefined) Ctrl+X",
                                      "  Copier (predefined) Ctrl+C",
                                      "  Coller (predefined) Ctrl+V",
                                      "  Tout sélectionner (predefined) Ctrl+A",
                                      "  —",
                                      "  Copier l\u2019URL de la page [copy-page-url] Ctrl+Shift+C",
                                      "Affichage",
                                      "  Actualiser la page [refresh-page] Ctrl+R",
                                      "  —",
                                      "  Format téléphone [mobile-view] ☐",
                                      "  —",
                                      "  Plein écran (predefined)",
                                      "  —",
                                      "  Console développeur [devtools] Ctrl+Shift+I",
                                      "Instances",
                                      "  Nouvelle fenêtre [cloud-new]",
                                      "  —",
                                      "  Configurer les instances",
                                      "    Instance principale",
                                      "      Aucune instance connue [principal:none] (disabled)",
                                      "    —",
                                      "    Oublier une instance",
                                      "      Aucune instance à oublier [cloud-forget:none] (disabled)",
                                      "Aide",
                                      "  À propos de Talvo [about]"}));
}

TEST(MenuBar, RebuildKeepsThePhoneMarkAndIsStable) {
  Shell shell;
  // The click flips the phone check mark on. The snapshot taken after the pump must survive two
  // rebuilds unchanged, check mark included.
  ASSERT_TRUE(shell.backend().click_menu("mobile-view"));
  shell.pump();
  const auto before = *shell.backend().installed_menu();
  rebuild_app_menu(shell.app());
  rebuild_app_menu(shell.app());
  EXPECT_EQ(*shell.backend().installed_menu(), before);
  EXPECT_TRUE(shell.app().menu_item_checked("mobile-view").value());
}

// The Instances submenu, for lists and principals.
TEST(InstancesMenu, Table) {
  // The expected strings are built from the id suffix plus the shown label. The principals list
  // adds " ✓" for the checked entry.
  struct Case {
    const char* name;
    std::vector<InstanceRecord> list;
    uint32_t principal;
    std::vector<std::string> open;        // "index label"
    std::vector<std::string> principals;  // "index label ✓"
    std::vector<std::string> forget;
  };
  // The duplicate cases show that when one host sits under two indices, one entry is kept: the
  // principal's if it is among them (3), otherwise the lower index (1 rather than 3). Hosts that
  // differ only by "api." or by letter case are all kept. A principal absent from the list (0, 7)
  // checks nothing. Instance 0 never appears among the forgettable entries.
  const std::vector<Case> cases = {
      {"only 0", {{0, "a.org"}}, 0, {"0 a.org"}, {"0 a.org ✓"}, {}},
      {"1 and 3 share, principal 3",
       {{1, "s.org"}, {3, "s.org"}},
       3,
       {"3 s.org"},
       {"3 s.org ✓"},
       {"3 s.org"}},
      {"1 and 3 share, principal 0 elsewhere",
       {{0, "z.org"}, {3, "s.org"}, {1, "s.org"}},
       0,
       {"0 z.org", "1 s.org"},
       {"0 z.org ✓", "1 s.org"},
       {"1 s.org"}},
      {"by index",
       {{5, "a.org"}, {2, "z.org"}, {9, "m.org"}},
       2,
       {"2 z.org", "5 a.org", "9 m.org"},
       {"2 z.org ✓", "5 a.org", "9 m.org"},
       {"2 z.org", "5 a.org", "9 m.org"}},
      {"api. variants",
       {{1, "api.x.org"}, {2, "x.org"}},
       0,
       {"1 x.org", "2 x.org"},
       {"1 x.org", "2 x.org"},
       {"1 x.org", "2 x.org"}},
      {"letter case",
       {{1, "X.org"}, {2, "x.org"}},
       7,
       {"1 X.org", "2 x.org"},
       {"1 X.org", "2 x.org"},
       {"1 X.org", "2 x.org"}},
      // A page may report any text: "&" is shown, not taken as a mnemonic.
      {"an ampersand", {{1, "r&d.org"}}, 1, {"1 r&d.org"}, {"1 r&d.org ✓"}, {"1 r&d.org"}},
  };
  for (const Case& c : cases) {
    // The list goes through kept_instances, then cloud_menu_labels, then instances_submenu. The
    // principal is passed both when choosing among duplicates and when placing the check mark.
    const auto menu = instances_submenu(cloud_menu_labels(kept_instances(c.list, c.principal)), c.principal);
    // Texts as both backends label them (GTK's mnemonic form: here no mark, no underscore).
    const auto shown = [](const host::MenuItem& item) { return host::mnemonic_label(item.text); };
    std::vector<std::string> open, principals, forget;
    for (const auto& item : menu.children)
      if (item.id.starts_with("cloud-open:")) open.push_back(item.id.substr(11) + " " + shown(item));
    // The configuration submenu is the last child. Its children are [0] the principal list, [1] a
    // separator and [2] the forget list, as in the menu bar outline.
    const auto& configure = menu.children.back().children;
    for (const auto& item : configure[0].children)
      principals.push_back(item.id.substr(10) + " " + shown(item) + (item.checked ? " ✓" : ""));
    for (const auto& item : configure[2].children)
      if (item.enabled) forget.push_back(item.id.substr(13) + " " + shown(item));
    EXPECT_EQ(open, c.open) << c.name;
    EXPECT_EQ(principals, c.principals) << c.name;
    EXPECT_EQ(forget, c.forget) << c.name;
    // A separator under the instances, only when there are some.
    EXPECT_EQ(menu.children[c.open.size()].kind, host::MenuKind::separator) << c.name;
  }
}

// An index opens a window only if it is digits with at most one leading "+" and fits in 32 bits.
// 4294967295 (2^32−1) opens one although it is not in the list; 4294967296 overflows and opens
// nothing.
TEST(MenuIds, NumericRule) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n7\tb.org\n"}});
  struct Case {
    const char* id;
    bool opens;
  };
  for (const Case& c :
       {Case{"cloud-open:7", true}, Case{"cloud-open:+7", true}, Case{"cloud-open:", false},
        Case{"cloud-open:+", false}, Case{"cloud-open:-7", false}, Case{"cloud-open:7x", false},
        Case{"cloud-open:++7", false}, Case{"cloud-open: 7", false}, Case{"cloud-open:4294967296", false},
        Case{"cloud-open:4294967295", true}}) {
    // Every case starts with no instance window open. Destroying through the app and then pumping
    // lets the backend record the destruction before the next event.
    for (auto* w : shell.backend().all_windows()) {
      if (w->label.starts_with("cloud-") && !w->destroyed) {
        ASSERT_TRUE(shell.app().get_window(w->label)->destroy().ok());
      }
    }
    shell.pump();
    handle_menu_event(shell.app(), c.id);
    shell.pump();
    int opened = 0;
    // Only live "cloud-" windows count, so the principal's "main" window is never counted.
    for (auto* w : shell.backend().all_windows())
      if (w->label.starts_with("cloud-") && !w->destroyed) ++opened;
    EXPECT_EQ(opened, c.opens ? 1 : 0) << c.id;
  }
}

// Clicking the current principal unchecks it on the backend. The handler puts the mark back
// through a single menu reinstall, writes no "principal" file and keeps the same call window
// record.
TEST(Principal, SameIndexRebuildsOnly) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n2\tb.org\n"}});
  auto* call = shell.window("call");
  const int installs = shell.backend().menu_installs();
  ASSERT_TRUE(shell.backend().click_menu("principal:0"));  // the click takes the mark off
  shell.pump();
  EXPECT_TRUE(shell.app().menu_item_checked("principal:0").value());
  EXPECT_EQ(shell.backend().menu_installs(), installs + 1);
  EXPECT_FALSE(shell.file("principal"));
  EXPECT_EQ(shell.window("call"), call);
}

// The tray is marked signed in and both call shortcuts are registered first, so it can be checked
// that a switch clears both.
TEST(Principal, ClosedAndOpenWindowOfTheNewPrincipal) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n2\tb.org\n"}});
  auto& tray = shell.app().state<TrayState>();
  tray.signed_in = true;
  ASSERT_TRUE(shell.app().global_shortcuts().register_shortcut(kCallTextShortcut).ok());
  ASSERT_TRUE(shell.app().global_shortcuts().register_shortcut(kCallVoiceShortcut).ok());
  ASSERT_TRUE(shell.backend().click_menu("principal:2"));
  shell.pump();
  // Switching to 2 writes the file, signs the tray out and unregisters the shortcuts. It does not
  // open 2's window; only the check marks move.
  EXPECT_EQ(shell.file("principal"), "2");
  EXPECT_FALSE(tray.signed_in.load());
  EXPECT_TRUE(shell.backend().registered_shortcuts().empty());
  EXPECT_FALSE(shell.window("cloud-2"));  // not opened
  EXPECT_TRUE(shell.app().menu_item_checked("principal:2").value());
  EXPECT_FALSE(shell.app().menu_item_checked("principal:0").value());

  // Back to 0, whose window is open: its page is asked for its session.
  ASSERT_TRUE(shell.backend().click_menu("principal:0"));
  shell.pump();
  // Instance 0 has an open window, so its page is asked for its session. The call window then has
  // no data directory, which is how principal 0 is told apart from the "cloud-N" storage at 652.
  EXPECT_EQ(shell.window("main")->evaluated.back(), signed_in_check_js());
  EXPECT_FALSE(shell.window("call")->spec.data_directory);
}

// The call window is destroyed first so that set_principal must create one itself.
TEST(Principal, WithoutACallWindowOneIsMade) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n2\tb.org\n"}});
  ASSERT_TRUE(shell.app().get_window("call")->destroy().ok());
  shell.pump();
  set_principal(shell.app(), 2);
  shell.pump();
  ASSERT_TRUE(shell.window("call"));
  EXPECT_EQ(shell.window("call")->spec.data_directory, shell.local() / "cloud-2");
  // It shares the new principal's storage, so it starts on that instance's server too.
  EXPECT_EQ(shell.window("call")->spec.init_scripts, std::vector<std::string>{server_script("b.org")});
}

// Instance 2 is the principal and is listed twice, under two hosts.
TEST(Forget, WhatChangesAndWhatDoesNot) {
  const testing::Files files{{"clouds", "0\ta.org\n2\tb.org\n3\tc.org\n2\td.org\n"}, {"principal", "2"}};
  Shell shell(files);
  open_cloud_window(shell.app(), 3);
  open_cloud_window(shell.app(), 0);
  shell.pump();
  const int installs = shell.backend().menu_installs();
  // Forgetting 0 and the unlisted 9 changes neither the file nor the menu, as the unchanged
  // install count shows.
  forget_cloud(shell.app(), 0);
  forget_cloud(shell.app(), 9);
  shell.pump();
  EXPECT_EQ(shell.file("clouds"), files.at("clouds"));
  EXPECT_EQ(shell.backend().menu_installs(), installs);

  // Forgetting 3 closes its window, removes its line and reinstalls the menu exactly once.
  forget_cloud(shell.app(), 3);
  shell.pump();
  EXPECT_FALSE(shell.window("cloud-3"));
  EXPECT_EQ(shell.file("clouds"), "0\ta.org\n2\tb.org\n2\td.org\n");
  EXPECT_EQ(shell.backend().menu_installs(), installs + 1);

  // The principal, listed twice: both entries go, instance 0 becomes the principal.
  forget_cloud(shell.app(), 2);
  shell.pump();
  EXPECT_EQ(shell.file("clouds"), "0\ta.org\n");
  EXPECT_EQ(shell.file("principal"), "0");
  EXPECT_FALSE(shell.window("cloud-2"));
  ASSERT_TRUE(shell.window("call"));
  EXPECT_FALSE(shell.window("call")->spec.data_directory);
  ASSERT_TRUE(shell.window("main"));
  ASSERT_FALSE(shell.window("main")->evaluated.empty());
  EXPECT_EQ(shell.window("main")->evaluated.back(), signed_in_check_js());
}

// Both clicks are handled before the list changes, so they take 5 and then 6 from "next" (4
// becomes 7). The clouds list still has its two entries.
TEST(MenuActions, NewWindowTwice) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n4\tb.org\n"}});
  ASSERT_TRUE(shell.backend().click_menu("cloud-new"));
  ASSERT_TRUE(shell.backend().click_menu("cloud-new"));
  shell.pump();
  EXPECT_TRUE(shell.window("cloud-5") && shell.window("cloud-6"));
  EXPECT_EQ(shell.file("next"), "7");
  EXPECT_EQ(shell.clouds().clouds.size(), 2u);  // the list waits for the pages
}

TEST(MenuActions, CopyPageUrl) {
  Shell shell(testing::Files{{"clouds", "0\tapi.a.org\n2\tb.org\n"}});
  open_cloud_window(shell.app(), 2);
  shell.pump();
  struct Case {
    const char* url;
    std::optional<std::string> copied;
  };
  for (const Case& c : {Case{"app://talvo.localhost/index.html#tasks", "https://b.org/#tasks"},
                        Case{"app://talvo.localhost/index.html#", "https://b.org/"},
                        Case{"app://talvo.localhost/index.html", "https://b.org/"}}) {
    shell.backend().set_url("cloud-2", c.url);
    shell.backend().focus("cloud-2", true);
    shell.pump();
    ASSERT_TRUE(shell.backend().click_menu("copy-page-url"));
    shell.pump();
    EXPECT_EQ(shell.backend().clipboard_text(), c.copied) << c.url;
  }
  // Instance 0 shows its host without "api.".
  shell.backend().focus("main", true);
  shell.pump();
  ASSERT_TRUE(shell.backend().click_menu("copy-page-url"));
  shell.pump();
  // Instance 0 is stored as "api.a.org" but copied without the "api." prefix.
  EXPECT_EQ(shell.backend().clipboard_text(), "https://a.org/");
  // Only the call window focused: nothing is copied.
  Shell other(testing::Files{{"clouds", "0\ta.org\n"}});
  ASSERT_TRUE(other.app().get_window("call")->show().ok());
  other.backend().focus("call", true);
  other.pump();
  ASSERT_TRUE(other.backend().click_menu("copy-page-url"));
  other.pump();
  // With only the call window focused, the clipboard stays unset rather than being filled with an
  // empty text.
  EXPECT_FALSE(other.backend().clipboard_text());
}

// The dialog title uses the host without "api.". Cancelling leaves the window, the menu and the
// list untouched.
TEST(MenuActions, ForgetConfirmation) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n2\tapi.b.org\n"}});
  open_cloud_window(shell.app(), 2);
  shell.pump();
  ASSERT_TRUE(shell.backend().click_menu("cloud-forget:2"));
  shell.pump();
  ASSERT_EQ(shell.backend().dialogs().size(), 1u);
  const auto& d = shell.backend().dialogs()[0].dialog;
  EXPECT_EQ(d.title, "Oublier b.org ?");
  EXPECT_EQ(d.message,
            "b.org sera retirée de cette application et sa fenêtre sera fermée.\n\n"
            "Aucune donnée de l\u2019instance ne sera supprimée.");
  EXPECT_EQ(d.ok_cancel, (std::pair<std::string, std::string>{"Oublier", "Annuler"}));
  EXPECT_EQ(d.kind, host::DialogKind::info);
  const int installs = shell.backend().menu_installs();
  shell.backend().answer_dialog(0, false);
  shell.pump();
  EXPECT_TRUE(shell.window("cloud-2"));
  EXPECT_EQ(shell.backend().menu_installs(), installs);
  EXPECT_EQ(shell.clouds().clouds.size(), 2u);

  ASSERT_TRUE(shell.backend().click_menu("cloud-forget:2"));
  shell.pump();
  // The dialog list keeps earlier dialogs, so the new confirmation is at index 1.
  shell.backend().answer_dialog(1, true);
  shell.pump();
  EXPECT_FALSE(shell.window("cloud-2"));
  EXPECT_EQ(shell.file("clouds"), "0\ta.org\n");
  // Forgotten meanwhile (the bar not rebuilt yet): no dialog.
  handle_menu_event(shell.app(), "cloud-forget:2");
  handle_menu_event(shell.app(), "cloud-forget:0");
  shell.pump();
  EXPECT_EQ(shell.backend().dialogs().size(), 2u);
}

// With two instance windows open, the actions on the active window reach the second one:
// when it has the focus, and when it was used last and only the call window has the focus.
TEST(MenuActions, TheActiveWindowIsTheFocusedOrElseTheLastUsedInstanceWindow) {
  // script is the exact text the active page should evaluate, or none. devtools and phone say
  // which of the two window effects the action should have.
  struct Case {
    const char* id;
    std::optional<std::string> script;  // handed to the active page
    bool devtools;
    bool phone;  // the window switched to the phone format
  };
  const Case cases[] = {
      {"new-chat", "dispatchEvent(new CustomEvent('talvo-palette-open', { detail: 'discuss' }))", false,
       false},
      {"search", "dispatchEvent(new CustomEvent('talvo-palette-open', { detail: 'search' }))", false, false},
      {"tasks", "location.hash = \"tasks\"", false, false},
      {"refresh-page", "location.reload()", false, false},
      {"devtools", std::nullopt, true, false},
      {"mobile-view", std::nullopt, false, true},
  };
  // The first pass keeps cloud-2 focused. The second shows and focuses the call window, so that
  // the action has to fall back to the last used instance window.
  for (const bool call_focused : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.id) + (call_focused ? ", the call window focused" : ", cloud-2 focused"));
      Shell shell(testing::Files{{"clouds", "0\ta.org\n2\tb.org\n"}});
      open_cloud_window(shell.app(), 2);
      shell.pump();
      shell.backend().focus("cloud-2", true);
      shell.pump();
      if (call_focused) {
        ASSERT_TRUE(shell.app().get_window("call")->show().ok());
        shell.backend().focus("call", true);
        shell.pump();
      }
      auto* main = shell.window("main");
      auto* second = shell.window("cloud-2");
      const auto main_size = main->inner;
      main->evaluated.clear();
      second->evaluated.clear();
      ASSERT_TRUE(shell.backend().click_menu(c.id));
      shell.pump();
      EXPECT_EQ(second->evaluated,
                c.script ? std::vector<std::string>{*c.script} : std::vector<std::string>{});
      EXPECT_EQ(second->devtools_open, c.devtools);
      // The phone format is recognised by the inner size 420×900. Only mobile-view should give it.
      EXPECT_EQ(second->inner == (host::PhysicalSize{420, 900}), c.phone);
      EXPECT_TRUE(second->visible);
      EXPECT_TRUE(main->evaluated.empty());
      EXPECT_FALSE(main->devtools_open);
      // The principal's window must keep its size, its scripts and its closed developer console in
      // every case.
      EXPECT_EQ(main->inner, main_size);
      if (c.phone) {
        EXPECT_TRUE(shell.app().menu_item_checked("mobile-view").value());
      }
    }
  }
}

TEST(MenuActions, PageScriptsAboutAndQuit) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n"}});
  auto* main = shell.window("main");
  // A fresh shell focuses main. The five clicks are queued and handled in order by one pump.
  ASSERT_TRUE(main->focused);
  for (const char* id : {"new-chat", "search", "tasks", "refresh-page", "devtools"})
    ASSERT_TRUE(shell.backend().click_menu(id)) << id;
  shell.pump();
  // devtools evaluates nothing, so four scripts come from five clicks, in click order.
  EXPECT_EQ(
      main->evaluated,
      (std::vector<std::string>{"dispatchEvent(new CustomEvent('talvo-palette-open', { detail: 'discuss' }))",
                                "dispatchEvent(new CustomEvent('talvo-palette-open', { detail: 'search' }))",
                                "location.hash = \"tasks\"", "location.reload()"}));
  EXPECT_TRUE(main->devtools_open);

  // No instance window focused: the last active one comes forward and gets the script.
  ASSERT_TRUE(shell.app().get_window("main")->hide().ok());
  shell.backend().focus("main", false);
  shell.pump();
  ASSERT_TRUE(shell.backend().click_menu("new-chat"));
  shell.pump();
  EXPECT_TRUE(main->visible && main->focused);
  EXPECT_EQ(main->evaluated.size(), 5u);

  ASSERT_TRUE(shell.backend().click_menu("about"));
  shell.pump();
  ASSERT_EQ(shell.backend().dialogs().size(), 1u);
  EXPECT_EQ(shell.backend().dialogs()[0].dialog.title, "À propos de Talvo");
  // The about message is the configured version followed by a blank line. With no ok_cancel pair
  // it shows a single button.
  EXPECT_EQ(shell.backend().dialogs()[0].dialog.message, "Version " + shell.app().config().version + "\n\n");
  EXPECT_FALSE(shell.backend().dialogs()[0].dialog.ok_cancel);

  // The tray actions are clicked with an instance window open. Quitting must still leave the
  // backend with exit code 0.
  ASSERT_TRUE(shell.backend().click_menu("tray-show"));
  open_cloud_window(shell.app(), 3);
  ASSERT_TRUE(shell.backend().click_menu("tray-quit"));
  shell.pump();
  EXPECT_EQ(shell.backend().exit_code(), 0);
}

}  // namespace
}  // namespace talvo
