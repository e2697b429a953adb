// Native message dialogs.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace host {

enum class DialogKind { info, warning, error };

struct MessageDialog {
  std::string title;
  std::string message;
  DialogKind kind = DialogKind::info;
  // Two buttons with these labels (confirm, cancel); none: one default button.
  std::optional<std::pair<std::string, std::string>> ok_cancel;
};

}  // namespace host
