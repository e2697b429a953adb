// The framework's built-in facilities and the handles the program uses them through.
// A handle of a facility that was not registered answers every call with an error.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dialog.hpp"
#include "host/facility.hpp"
#include "host/shortcut.hpp"

namespace host {

class App;

// Called on the UI thread with a second start's arguments (program path first) and
// working directory.
using SecondInstanceCallback = std::function<void(App&, std::vector<std::string>, std::string)>;
using ShortcutHandler = std::function<void(App&, const Shortcut&, ShortcutState)>;
using OpenUrlsListener = std::function<void(const std::vector<std::string>&)>;

std::unique_ptr<Facility> single_instance_facility(SecondInstanceCallback callback);
std::unique_ptr<Facility> opener_facility();
std::unique_ptr<Facility> clipboard_facility();
std::unique_ptr<Facility> deep_link_facility();
std::unique_ptr<Facility> dialog_facility();
std::unique_ptr<Facility> global_shortcut_facility(ShortcutHandler handler);

// Facility names, as registered and as keys of the facility settings.
namespace facility_names {
inline constexpr const char* single_instance = "single-instance";
inline constexpr const char* opener = "opener";
inline constexpr const char* clipboard = "clipboard";
inline constexpr const char* deep_link = "deep-link";
inline constexpr const char* dialog = "dialog";
inline constexpr const char* updater = "updater";
inline constexpr const char* global_shortcut = "global-shortcut";
}  // namespace facility_names

class Opener {
 public:
  explicit Opener(std::shared_ptr<struct AppCore> app) : app_(std::move(app)) {}
  // Hands the address to the system's default handler.
  Result<void> open_url(const std::string& url);

 private:
  std::shared_ptr<struct AppCore> app_;
};

class Clipboard {
 public:
  explicit Clipboard(std::shared_ptr<struct AppCore> app) : app_(std::move(app)) {}
  Result<void> write_text(const std::string& text);

 private:
  std::shared_ptr<struct AppCore> app_;
};

class DeepLinks {
 public:
  explicit DeepLinks(std::shared_ptr<struct AppCore> app) : app_(std::move(app)) {}
  // The links the program was started with (arguments that parse as URLs of a
  // configured scheme); none when there were none.
  Result<std::optional<std::vector<std::string>>> get_current();
  void on_open_urls(OpenUrlsListener listener);
  // Acts only on exactly two arguments: a second one that parses as a link of a
  // configured scheme becomes the current link and is announced. Tells whether it did.
  bool handle_cli_arguments(const std::vector<std::string>& args);

 private:
  std::shared_ptr<struct AppCore> app_;
};

class Dialogs {
 public:
  explicit Dialogs(std::shared_ptr<struct AppCore> app) : app_(std::move(app)) {}
  // Shows the dialog on the UI thread; the answer (first button chosen) reaches the
  // callback there.
  void show(MessageDialog dialog, std::function<void(bool)> on_answer);
  // Blocks the calling thread (never the UI thread) until answered.
  Result<bool> show_blocking(MessageDialog dialog);

 private:
  std::shared_ptr<struct AppCore> app_;
};

class GlobalShortcuts {
 public:
  explicit GlobalShortcuts(std::shared_ptr<struct AppCore> app) : app_(std::move(app)) {}
  Result<void> register_shortcut(const Shortcut& shortcut);
  Result<void> unregister_shortcut(const Shortcut& shortcut);
  bool is_registered(const Shortcut& shortcut) const;

 private:
  std::shared_ptr<struct AppCore> app_;
};

}  // namespace host
