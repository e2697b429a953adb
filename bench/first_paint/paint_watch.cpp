// Starts a program and watches the X server for its first painted frame: the time from the
// exec to the first mapped top-level window, and to the first look at that window whose content
// (below its title or menu bar, inside its borders) is no longer one flat colour. Then ends the
// program with everything it started (its own process group). Prints one JSON line.
//
// With --settle, it goes on looking after the first frame until the content has stayed the same
// for that long, and also reports when that last look began ("settled_ms": the page as it stays,
// a sign-in pane rather than a splash). Up to three tiles of 32 pixels may differ meanwhile: a
// blinking caret is not a change. --save then also keeps the settled frame (FILE.settled.ppm).
//
//   first_paint_watch [--top PIXELS] [--timeout SECONDS] [--save FILE.ppm] [--settle SECONDS]
//                     -- PROGRAM [ARGS...]
//
// Only one program may show windows on the display at a time: the largest viewable child of
// the root window is taken as its window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}  // a window may go while we look at it

struct Found {
  Window window = 0;
  int width = 0;
  int height = 0;
};

Found largest_viewable(Display* display) {
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Found best;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) return best;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable || attributes.width < 200 || attributes.height < 200) continue;
    if (attributes.width * attributes.height > best.width * best.height)
      best = Found{children[i], attributes.width, attributes.height};
  }
  if (children) XFree(children);
  return best;
}

constexpr int kTile = 32;
constexpr std::size_t kChangedTilesAllowed = 3;

// One look at the content area: whether it shows more than one colour, and a hash of each tile.
struct Look {
  bool varied = false;
  std::vector<std::uint64_t> tiles;
};

// Tiles in which two looks differ; all of them when their sizes differ (a resized window).
std::size_t changed_tiles(const Look& a, const Look& b) {
  if (a.tiles.size() != b.tiles.size()) return a.tiles.size() + b.tiles.size();
  std::size_t changed = 0;
  for (std::size_t i = 0; i < a.tiles.size(); ++i) changed += a.tiles[i] != b.tiles[i];
  return changed;
}

// Looks at the content area; with `save`, writes it as a PPM once it shows more than one colour.
Look look(Display* display, const Found& found, int top, const char* save) {
  Look seen;
  const int margin = 8;
  const int width = found.width - 2 * margin;
  const int height = found.height - top - margin;
  if (width <= 0 || height <= 0) return seen;
  XImage* image = XGetImage(display, found.window, margin, top, width, height, AllPlanes, ZPixmap);
  if (!image) return seen;
  const int columns = (width + kTile - 1) / kTile;
  seen.tiles.assign(static_cast<std::size_t>(columns) * ((height + kTile - 1) / kTile),
                    1469598103934665603ull);
  const unsigned long first = XGetPixel(image, 0, 0) & 0xffffff;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y) & 0xffffff;
      seen.varied = seen.varied || pixel != first;
      std::uint64_t& tile = seen.tiles[static_cast<std::size_t>(y / kTile) * columns + x / kTile];
      tile = (tile ^ pixel) * 1099511628211ull;  // FNV-1a over the tile's pixels
    }
  const bool varied = seen.varied;
  if (varied && save) {
    if (FILE* out = std::fopen(save, "wb")) {
      std::fprintf(out, "P6\n%d %d\n255\n", width, height);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const unsigned long p = XGetPixel(image, x, y);
          const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                        static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
          std::fwrite(rgb, 1, 3, out);
        }
      std::fclose(out);
    }
  }
  XDestroyImage(image);
  return seen;
}

void end_group(pid_t pid) {
  kill(-pid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(-pid, SIGKILL);  // whatever of the group is still there
  waitpid(pid, nullptr, WNOHANG);
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int top = 80;
  double timeout = 30;
  const char* save = nullptr;
  double settle = 0;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc) break;
    if (arg == "--top")
      top = std::atoi(argv[++i]);
    else if (arg == "--timeout")
      timeout = std::atof(argv[++i]);
    else if (arg == "--save")
      save = argv[++i];
    else if (arg == "--settle")
      settle = std::atof(argv[++i]);
  }
  if (i >= argc) {
    std::fprintf(stderr,
                 "usage: %s [--top PIXELS] [--timeout SECONDS] [--save FILE] [--settle SECONDS] -- PROGRAM "
                 "[ARGS...]\n",
                 argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_x_error);
  if (largest_viewable(display).window) {
    std::fprintf(stderr, "a window is already showing on the display\n");
    return 1;
  }

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[i], nullptr, &attributes, argv + i, environ) != 0) {
    std::perror("posix_spawnp");
    return 1;
  }
  double mapped = -1, first_paint = -1, settled = -1;
  Look steady;  // the first look of the latest run of looks alike, and when it was taken
  double steady_since = -1;
  while (ms_since(start) < timeout * 1000) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "the program ended before its %s\n",
                   first_paint < 0 ? "first frame" : "frame settled");
      kill(-pid, SIGKILL);
      return 1;
    }
    const Found found = largest_viewable(display);
    if (found.window) {
      if (mapped < 0) mapped = ms_since(start);
      const double now = ms_since(start);
      Look seen = look(display, found, top, first_paint < 0 ? save : nullptr);
      if (seen.varied && first_paint < 0) first_paint = now;
      if (first_paint >= 0 && settle <= 0) break;
      if (first_paint >= 0) {
        if (steady_since < 0 || changed_tiles(seen, steady) > kChangedTilesAllowed) {
          steady = std::move(seen);
          steady_since = now;
        } else if (now - steady_since >= settle * 1000) {
          settled = steady_since;
          if (save) look(display, found, top, (std::string(save) + ".settled.ppm").c_str());
          break;
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  end_group(pid);
  XCloseDisplay(display);
  if (first_paint < 0 || (settle > 0 && settled < 0)) {
    std::fprintf(stderr, "no %s frame within %g s (window %s)\n", first_paint < 0 ? "painted" : "settled",
                 timeout, mapped < 0 ? "never mapped" : "mapped");
    return 1;
  }
  if (settle > 0)
    std::printf("{\"mapped_ms\": %.1f, \"first_paint_ms\": %.1f, \"settled_ms\": %.1f}\n", mapped,
                first_paint, settled);
  else
    std::printf("{\"mapped_ms\": %.1f, \"first_paint_ms\": %.1f}\n", mapped, first_paint);
  return 0;
}
