// The menu model's install-time checks and the mnemonic rule of its texts.
#include <gtest/gtest.h>

#include <string>

#include "host/detail/menu_tree.hpp"
#include "host/detail/mnemonic_label.hpp"
#include "host/menu.hpp"

namespace {

using host::Menu;
using host::MenuItem;
using host::Predefined;

// The shape of the shell's bar: every kind, nested.
Menu good_bar() {
  return Menu{{MenuItem::submenu("&Fichier",
                                 {MenuItem::item("new-chat", "&Nouvelle discussion", true, "CmdOrCtrl+N"),
                                  MenuItem::check("mobile-view", "Vue mobile", true, false),
                                  MenuItem::separator(), MenuItem::predefined(Predefined::quit, "&Quitter")}),
               MenuItem::submenu(
                   "É&dition", {MenuItem::predefined(Predefined::copy, "Copier"),
                                MenuItem::item("copy-page-url", "Copier l'adresse", true, "Ctrl+Shift+C")})}};
}

TEST(Menu, ValidationNamesTheFirstBadItem) {
  auto with_id = [](MenuItem item, std::string id) {
    item.id = std::move(id);
    return item;
  };
  auto with_accelerator = [](MenuItem item) {
    item.accelerator = "Ctrl+K";
    return item;
  };
  auto separator_named = [](std::string text) {
    MenuItem item = MenuItem::separator();
    item.text = std::move(text);  // only so that the error names it
    return item;
  };
  auto with_icon = [](MenuItem item, uint32_t width, size_t bytes) {
    item.icon = host::Icon{std::vector<uint8_t>(bytes, 0x80), width, 1};
    return item;
  };
  auto with_child = [](MenuItem item) {
    item.children.push_back(MenuItem::item("child", "Enfant"));
    return item;
  };
  struct Case {
    const char* what;
    Menu menu;
    std::string named;  // empty: accepted
  } cases[] = {
      {"every kind, nested", good_bar(), ""},
      {"an empty menu", Menu{}, ""},
      {"a plain item without id", Menu{{MenuItem::item("", "Sans nom")}}, "Sans nom"},
      {"a check item without id", Menu{{MenuItem::check("", "Cocher", true, true)}}, "Cocher"},
      {"the same id twice, in two submenus",
       Menu{{MenuItem::submenu("A", {MenuItem::item("reload", "Recharger")}),
             MenuItem::submenu("B", {MenuItem::check("reload", "Encore", true, false)})}},
       "reload"},
      {"a submenu with an id", Menu{{with_id(MenuItem::submenu("Fichier", {}), "file")}}, "file"},
      {"a predefined item with an id",
       Menu{{with_id(MenuItem::predefined(Predefined::copy, "Copier"), "copy")}}, "copy"},
      {"a separator with an id", Menu{{with_id(MenuItem::separator(), "line")}}, "line"},
      {"children on a plain item", Menu{{with_child(MenuItem::item("open", "Ouvrir"))}}, "open"},
      {"an accelerator on a submenu", Menu{{with_accelerator(MenuItem::submenu("Vue", {}))}}, "Vue"},
      {"icons on an item, a check item and a submenu",
       Menu{{with_icon(
           MenuItem::submenu("Vue", {with_icon(MenuItem::item("zoom", "Zoom"), 2, 8),
                                     with_icon(MenuItem::check("grid", "Grille", true, false), 1, 4)}),
           1, 4)}},
       ""},
      {"an icon on a separator",
       Menu{
           {MenuItem::submenu("Vue", {MenuItem::item("a", "A"), with_icon(separator_named("ligne"), 1, 4)})}},
       "ligne"},
      {"an icon that is not width x height pixels", Menu{{with_icon(MenuItem::item("zoom", "Zoom"), 2, 4)}},
       "zoom"},
      {"an empty icon", Menu{{with_icon(MenuItem::item("zoom", "Zoom"), 0, 0)}}, "zoom"},
      {"a bad item deep down",
       Menu{{MenuItem::submenu("A", {MenuItem::submenu("B", {MenuItem::item("", "Profond")})})}}, "Profond"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto checked = host::validate_menu(c.menu);
    if (c.named.empty()) {
      EXPECT_TRUE(checked.ok()) << checked.error().message;
      continue;
    }
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().kind, host::ErrorKind::invalid_argument);
    EXPECT_NE(checked.error().message.find("\"" + c.named + "\""), std::string::npos)
        << checked.error().message;
  }
}

TEST(Menu, AcceleratorCheckNamesTheItemTheJudgeRefuses) {
  auto judge = [](std::string_view text) { return text != "Ctrl+Bogus" && text != "Ctrl+C"; };
  struct Case {
    const char* what;
    Menu menu;
    std::string named;
  } cases[] = {
      {"all known", Menu{{MenuItem::item("reload", "Recharger", true, "Ctrl+R")}}, ""},
      {"a plain item, nested",
       Menu{{MenuItem::submenu("Page",
                               {MenuItem::item("copy-page-url", "Copier l'adresse", true, "Ctrl+Bogus")})}},
       "copy-page-url"},
      {"a predefined item's own accelerator", Menu{{MenuItem::predefined(Predefined::copy, "Copier")}},
       "Copier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto checked = host::check_menu_accelerators(c.menu, judge);
    if (c.named.empty()) {
      EXPECT_TRUE(checked.ok());
      continue;
    }
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().kind, host::ErrorKind::invalid_argument);
    EXPECT_NE(checked.error().message.find("\"" + c.named + "\""), std::string::npos)
        << checked.error().message;
  }
}

TEST(Menu, MnemonicLabels) {
  struct Case {
    const char* text;
    const char* label;
  } cases[] = {
      {"", ""},
      {"Fichier", "Fichier"},
      {"&Fichier", "_Fichier"},
      {"É&dition", "É_dition"},
      {"&Édition", "_Édition"},  // the mark goes before the whole character
      {"Copier && coller", "Copier & coller"},
      {"&&&Outils", "&_Outils"},
      {"&Enregistrer &sous", "_Enregistrer &sous"},  // one mnemonic: the first
      {"Fin &", "Fin &"},                            // nothing left to mark
      {"mon_instance", "mon__instance"},
      {"&_x", "&__x"},  // '_' cannot be a mnemonic
      {"&mon_&instance", "_mon__&instance"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::mnemonic_label(c.text), c.label) << c.text;
}

}  // namespace
