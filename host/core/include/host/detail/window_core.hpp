// The core's record of a window and of a tray icon, as a backend is handed them: what was
// asked for (its WindowSpec or TraySpec) and the platform object made for it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/backend.hpp"
#include "host/tray.hpp"
#include "host/window.hpp"

namespace host {

struct AppCore;

struct WindowCore {
  std::string label;
  WindowSpec spec;
  std::weak_ptr<AppCore> app;
  std::unique_ptr<NativeWindow> native;  // set once created; only touched on the UI thread
  std::atomic<bool> destroyed{false};
  // The page's course, touched on the UI thread only: whether it was asked to load (set
  // before the backend creates the window), whether its last load finished, and what waits
  // for that.
  bool page_started = true;
  bool page_loaded = false;
  std::vector<std::function<void(Window&)>> after_load;
};

struct TrayCore {
  TraySpec spec;  // as shown now; changed on the UI thread under the core's menu lock
  std::weak_ptr<AppCore> app;
  std::unique_ptr<NativeTray> native;
};

}  // namespace host
