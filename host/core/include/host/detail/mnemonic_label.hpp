// The one mnemonic rule of menu texts, for the GTK menu bar and the tray's dbusmenu
// labels alike: both mark the access key with '_' and show "__" as one '_'.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The model's text as a toolkit label: "&&" is a plain '&'; the first '&' before any other
// character but '_' marks that character as the mnemonic ("_x"); every other '&' is shown
// as written; '_' becomes "__".
std::string mnemonic_label(std::string_view text);

}  // namespace host
