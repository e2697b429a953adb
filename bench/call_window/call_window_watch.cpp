// Times, from a key press (xdotool) to the window it shows mapped and then painted, for
// several programs in alternating rounds. Painted means: the window's pixels, read back
// from the X server every millisecond or so, match the ones it settles on (captured once
// per program, two seconds after a warm-up show), leaving out a few tiles for a blinking
// caret. With CALL_WINDOW_WATCH_DUMP=DIR, those frames and any show that never matched are
// written there as PPM images, to be checked by eye.
//
//   call_window_watch ROUNDS NAME=KEYS [NAME=KEYS ...]     (KEYS as xdotool takes them)
//
// Prints one JSON line per program's window, then one per measured show:
// {"name", "round", "map_ms", "paint_ms", "tiles"} (-1: not within 10 s).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Target {
  std::string name;
  std::string keys;
  Window window = 0;
  std::vector<char> reference;
};

constexpr int kTile = 32;
// A caret is one tile wide and at most two tiles high; a frame missing text or panels
// differs in many more.
constexpr int kToleratedTiles = 3;

int ignore_errors(Display*, XErrorEvent*) {
  return 0;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void sleep_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Target parse_target(const std::string& arg) {
  Target t;
  const auto eq = arg.find('=');
  if (eq == std::string::npos) {
    std::fprintf(stderr, "expected NAME=KEYS, got %s\n", arg.c_str());
    std::exit(2);
  }
  t.name = arg.substr(0, eq);
  t.keys = arg.substr(eq + 1);
  return t;
}

// xdotool, as the end-to-end tests press keys: its start is in every figure, the bare one too.
void press(Display*, const Target& t) {
  const char* argv[] = {"xdotool", "key", "--clearmodifiers", t.keys.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    std::fprintf(stderr, "cannot run xdotool\n");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

bool viewable(Display* display, Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable;
}

std::set<Window> viewable_toplevels(Display* display) {
  Window root_return, parent;
  Window* children = nullptr;
  unsigned count = 0;
  std::set<Window> found;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count))
    return found;
  for (unsigned i = 0; i < count; ++i)
    if (viewable(display, children[i])) found.insert(children[i]);
  if (children) XFree(children);
  return found;
}

std::vector<char> capture(Display* display, Window w, int& width, int& height) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, w, &a)) return {};
  XImage* image = XGetImage(display, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return {};
  width = a.width;
  height = a.height;
  std::vector<char> pixels(image->data, image->data + static_cast<size_t>(image->bytes_per_line) * a.height);
  XDestroyImage(image);
  return pixels;
}

int differing_tiles(const std::vector<char>& a, const std::vector<char>& b, int width, int height) {
  if (a.size() != b.size()) return 1 << 30;
  const size_t stride = a.size() / height;
  const int bytes_per_pixel = static_cast<int>(stride / width);
  int tiles = 0;
  for (int ty = 0; ty < height; ty += kTile) {
    for (int tx = 0; tx < width; tx += kTile) {
      const int w = std::min(kTile, width - tx) * bytes_per_pixel;
      for (int y = ty; y < std::min(ty + kTile, height); ++y) {
        const size_t at = y * stride + static_cast<size_t>(tx) * bytes_per_pixel;
        if (std::memcmp(&a[at], &b[at], w) != 0) {
          ++tiles;
          break;
        }
      }
    }
  }
  return tiles;
}

bool wait_for(const std::function<bool()>& condition, int timeout_ms) {
  const auto start = Clock::now();
  while (ms_since(start) < timeout_ms) {
    if (condition()) return true;
    sleep_ms(1);
  }
  return false;
}

void dump(const char* what, const Target& t, const std::vector<char>& pixels, int width, int height) {
  const char* dir = std::getenv("CALL_WINDOW_WATCH_DUMP");
  if (!dir || pixels.empty()) return;
  const std::string path = std::string(dir) + "/" + t.name + "-" + what + ".ppm";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6 %d %d 255\n", width, height);
  const size_t stride = pixels.size() / height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(&pixels[y * stride + x * 4]);
      const unsigned char rgb[3] = {p[2], p[1], p[0]};
      std::fwrite(rgb, 1, 3, f);
    }
  std::fclose(f);
}

void hide(Display* display, const Target& t) {
  // Only a shown window is toggled: a press on a hidden one would show it.
  if (!viewable(display, t.window)) return;
  press(display, t);
  if (!wait_for([&] { return !viewable(display, t.window); }, 10000)) {
    std::fprintf(stderr, "%s: the window did not hide\n", t.name.c_str());
    std::exit(1);
  }
  sleep_ms(500);
}

void warm_up(Display* display, Target& t) {
  const auto before = viewable_toplevels(display);
  press(display, t);
  Window shown = 0;
  wait_for(
      [&] {
        for (Window w : viewable_toplevels(display))
          if (!before.count(w)) shown = w;
        return shown != 0;
      },
      20000);
  if (!shown) {
    std::fprintf(stderr, "%s: no window shown\n", t.name.c_str());
    std::exit(1);
  }
  t.window = shown;
  sleep_ms(2000);
  int width = 0, height = 0;
  t.reference = capture(display, shown, width, height);
  dump("reference", t, t.reference, width, height);
  std::printf("{\"name\": \"%s\", \"window\": %lu, \"width\": %d, \"height\": %d}\n", t.name.c_str(), shown,
              width, height);
  std::fflush(stdout);
  hide(display, t);
}

void measure(Display* display, const Target& t, int round) {
  const auto start = Clock::now();
  press(display, t);
  double map_ms = -1, paint_ms = -1;
  int width = 0, height = 0;
  std::vector<char> pixels;
  int tiles = -1;
  while (ms_since(start) < 10000) {
    if (map_ms < 0) {
      if (viewable(display, t.window)) map_ms = ms_since(start);
    }
    if (map_ms >= 0) {
      pixels = capture(display, t.window, width, height);
      tiles = pixels.empty() ? -1 : differing_tiles(pixels, t.reference, width, height);
      if (tiles >= 0 && tiles <= kToleratedTiles) {
        paint_ms = ms_since(start);
        break;
      }
    }
    sleep_ms(1);
  }
  if (paint_ms < 0) dump("unpainted", t, pixels, width, height);
  if (paint_ms >= 0 && round == 0) dump("painted", t, pixels, width, height);
  std::printf("{\"name\": \"%s\", \"round\": %d, \"map_ms\": %.2f, \"paint_ms\": %.2f, \"tiles\": %d}\n",
              t.name.c_str(), round, map_ms, paint_ms, tiles);
  std::fflush(stdout);
  sleep_ms(300);
  hide(display, t);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: call_window_watch ROUNDS NAME=KEYS [NAME=KEYS ...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  // A window can go between two requests about it.
  XSetErrorHandler(ignore_errors);
  const int rounds = std::atoi(argv[1]);
  std::vector<Target> targets;
  for (int i = 2; i < argc; ++i) targets.push_back(parse_target(argv[i]));
  for (auto& t : targets) warm_up(display, t);
  for (int round = 0; round < rounds; ++round) {
    // Each round in the other order, so neither always goes first.
    for (size_t i = 0; i < targets.size(); ++i) {
      const size_t at = round % 2 ? targets.size() - 1 - i : i;
      measure(display, targets[at], round);
    }
  }
  XCloseDisplay(display);
  return 0;
}
