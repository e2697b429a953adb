// The menu model's install-time checks, its accelerator texts and the mnemonic rule of its texts.
#include <gtest/gtest.h>

#include <string>

#include "host/accelerator.hpp"
#include "host/detail/mnemonic_label.hpp"
#include "host/menu.hpp"
#include "host/shortcut.hpp"

namespace {

using host::Menu;
using host::MenuItem;
using host::Predefined;

// The shape of the shell's bar: every kind, nested.
Menu good_bar() {
  // The valid baseline for both validation tests: submenus, a plain item with an accelerator, a
  // check item, a separator and predefined items.
  return Menu{{MenuItem::submenu("&Fichier",
                                 {MenuItem::item("new-chat", "&Nouvelle discussion", true, "CmdOrCtrl+N"),
                                  MenuItem::check("mobile-view", "Vue mobile", true, false),
                                  MenuItem::separator(), MenuItem::predefined(Predefined::quit, "&Quitter")}),
               MenuItem::submenu(
                   "É&dition", {MenuItem::predefined(Predefined::copy, "Copier"),
                                MenuItem::item("copy-page-url", "Copier l'adresse", true, "Ctrl+Shift+C")})}};
}

TEST(Menu, ValidationNamesTheFirstBadItem) {
  // Each lambda below takes a valid item and breaks one rule on it, so each case names the rule it
  // tests.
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
  // Height is always 1, so a valid icon needs width times 4 bytes, e.g. width 2 needs 8; passing
  // bytes apart from width lets a case make the two disagree.
  auto with_icon = [](MenuItem item, uint32_t width, size_t bytes) {
    item.icon = host::Icon{std::vector<uint8_t>(bytes, 0x80), width, 1};
    return item;
  };
  auto with_child = [](MenuItem item) {
    item.children.push_back(MenuItem::item("child", "Enfant"));
    return item;
  };
  // Rules shown by the cases: plain and check items need an id; an id may appear only once across
  // the whole tree; submenus, predefined items and separators take no id; only submenus have
  // children; a submenu takes no accelerator; icons are allowed on items, check items and submenus
  // but not on separators, must match their size and must not be empty.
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
    // The message must quote the bad item, by its id where it has one and otherwise by its text,
    // e.g. "Sans nom" for an item with an empty id.
    EXPECT_NE(checked.error().message.find("\"" + c.named + "\""), std::string::npos)
        << checked.error().message;
  }
}

// The accelerator texts every backend accepts, and the key each names: one reading here, so
// the headless backend refuses what GTK would.
TEST(Menu, AcceleratorTexts) {
  namespace m = host::modifiers;
  // Modifier aliases: CmdOrCtrl is control, Option is alt, and Super and Meta both give super. Key
  // names are lowercased, with Esc, ArrowUp, Del and Enter mapped to their canonical names, and
  // function keys run from F1 to F24, a leading zero allowed. A '+' after a '+' is the key itself.
  // An empty text, a missing part, an unknown name, two keys, a non-ASCII key, a tab or a space is
  // refused.
  struct Case {
    const char* text;
    std::optional<host::Accelerator> read;  // none: refused
  } cases[] = {
      {"Ctrl+K", host::Accelerator{m::control, "k"}},
      {"CmdOrCtrl+Shift+I", host::Accelerator{m::control | m::shift, "i"}},
      {"alt+Space", host::Accelerator{m::alt, "space"}},
      {"shift+control+Space", host::Accelerator{m::shift | m::control, "space"}},
      {"Super+Meta+X", host::Accelerator{m::super, "x"}},
      {"Option+Enter", host::Accelerator{m::alt, "return"}},
      {"Esc", host::Accelerator{0, "escape"}},
      {"ArrowUp", host::Accelerator{0, "up"}},
      {"Del", host::Accelerator{0, "delete"}},
      {"F5", host::Accelerator{0, "f5"}},
      {"f24", host::Accelerator{0, "f24"}},
      {"F05", host::Accelerator{0, "f5"}},
      {"Ctrl++", host::Accelerator{m::control, "+"}},
      {"Ctrl+Plus", host::Accelerator{m::control, "plus"}},
      {"Ctrl+/", host::Accelerator{m::control, "/"}},
      {"", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"+K", std::nullopt},
      {"Ctrl+Bogus", std::nullopt},
      {"Hyper+K", std::nullopt},
      {"Ctrl+K+L", std::nullopt},
      {"F0", std::nullopt},
      {"F25", std::nullopt},
      {"F", host::Accelerator{0, "f"}},
      {"Ctrl+É", std::nullopt},
      {"Ctrl+\t", std::nullopt},
      {"Ctrl +K", std::nullopt},
  };
  // parse_accelerator gives an empty optional on refusal, so each expected optional is compared
  // directly.
  for (const auto& c : cases) EXPECT_EQ(host::parse_accelerator(c.text), c.read) << c.text;
}

TEST(Menu, AnInstallRefusesAnUnknownAcceleratorNamingItsItem) {
  struct Case {
    const char* what;
    Menu menu;
    std::string named;
  } cases[] = {
      {"all known", good_bar(), ""},
      {"a plain item, nested",
       Menu{{MenuItem::submenu("Page",
                               {MenuItem::item("copy-page-url", "Copier l'adresse", true, "Ctrl+Bogus")})}},
       "copy-page-url"},
      {"a check item", Menu{{MenuItem::check("mobile-view", "Vue mobile", true, false, "Ctrl+Shift+")}},
       "mobile-view"},
  };
  // validate_menu also parses accelerators, so a bad one fails the whole menu, naming the item's
  // id and the reason.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto checked = host::validate_menu(c.menu);
    if (c.named.empty()) {
      EXPECT_TRUE(checked.ok());
      continue;
    }
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().kind, host::ErrorKind::invalid_argument);
    EXPECT_NE(checked.error().message.find("\"" + c.named + "\""), std::string::npos)
        << checked.error().message;
    EXPECT_NE(checked.error().message.find("unknown accelerator"), std::string::npos)
        << checked.error().message;
  }
}

// Expected rule: the first single '&' becomes '_' before the next character, "&&" becomes one '&',
// and later single '&' stay literal. A literal '_' is doubled. An '&' before '_' or at the end
// marks nothing. For example, in "&&&Outils" the "&&" gives "&" and "&O" gives "_O", which yields
// "&_Outils".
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
