// The core's record of a window and of a tray icon, as a backend is handed them: what was
// asked for (its WindowSpec or TraySpec) and the platform object made for it.
#pragma once

#include <atomic>
#include <memory>
#include <string>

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
};

struct TrayCore {
  TraySpec spec;  // as shown now; changed on the UI thread under the core's menu lock
  std::weak_ptr<AppCore> app;
  std::unique_ptr<NativeTray> native;
};

}  // namespace host
