// Keeping the program current: a check at most once an hour, patch releases offered with a
// question, every other release installed by itself, then a banner and a restart.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "host/app.hpp"

namespace talvo {

inline constexpr uint64_t kUpdateCheckInterval = 3600;  // seconds
inline constexpr std::chrono::seconds kBannerWait{4};
inline constexpr const char* kBannerText =
    "Une nouvelle version de Talvo est prête. L'application redémarre dans quelques secondes.";

// On the UI thread: starts run_startup_update on the task runtime when an hour has passed
// since the last check was started (the time is stored first, so a failed check also holds
// the next one back). Called by setup and by the window-event handler.
void maybe_check_for_update(const host::App& app);

// The update task: check, ask or not, install, banner, restart. A failure ends as one line
// "updater: …" on standard error and nothing else.
void run_startup_update(const host::App& app);

// Puts the banner into every instance window (the call window and others are skipped), then
// blocks the calling thread for the banner's wait.
void show_update_banner(const host::App& app);

// The script that puts the banner into a page.
std::string update_banner_script();

}  // namespace talvo
