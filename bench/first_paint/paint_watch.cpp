// Starts a program and watches the X server for its first painted frame: the time from the
// exec to the first mapped top-level window, and to the first look at that window whose content
// (below its title or menu bar, inside its borders) is no longer one flat colour. Then ends the
// program with everything it started (its own process group). Prints one JSON line.
//
//   first_paint_watch [--top PIXELS] [--timeout SECONDS] [--save FILE.ppm] -- PROGRAM [ARGS...]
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

// Whether the content area shows more than one colour; with `save`, writes it as a PPM once it does.
bool painted(Display* display, const Found& found, int top, const char* save) {
  const int margin = 8;
  const int width = found.width - 2 * margin;
  const int height = found.height - top - margin;
  if (width <= 0 || height <= 0) return false;
  XImage* image = XGetImage(display, found.window, margin, top, width, height, AllPlanes, ZPixmap);
  if (!image) return false;
  const unsigned long first = XGetPixel(image, 0, 0) & 0xffffff;
  bool varied = false;
  for (int y = 0; y < height && !varied; ++y)
    for (int x = 0; x < width; ++x)
      if ((XGetPixel(image, x, y) & 0xffffff) != first) {
        varied = true;
        break;
      }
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
  return varied;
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
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: %s [--top PIXELS] [--timeout SECONDS] [--save FILE] -- PROGRAM [ARGS...]\n",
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
  double mapped = -1, first_paint = -1;
  while (ms_since(start) < timeout * 1000) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "the program ended before its first frame\n");
      kill(-pid, SIGKILL);
      return 1;
    }
    const Found found = largest_viewable(display);
    if (found.window) {
      if (mapped < 0) mapped = ms_since(start);
      if (painted(display, found, top, save)) {
        first_paint = ms_since(start);
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  end_group(pid);
  XCloseDisplay(display);
  if (first_paint < 0) {
    std::fprintf(stderr, "no painted frame within %g s (window %s)\n", timeout,
                 mapped < 0 ? "never mapped" : "mapped");
    return 1;
  }
  std::printf("{\"mapped_ms\": %.1f, \"first_paint_ms\": %.1f}\n", mapped, first_paint);
  return 0;
}
