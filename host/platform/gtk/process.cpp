#include "process.hpp"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

namespace host::gtk {

std::string exec_self(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>("/proc/self/exe"));
  argv.push_back(nullptr);
  // Only the output streams: another thread may hold a lock on stdin while it reads.
  std::fflush(stdout);
  std::fflush(stderr);
  if (!program.empty()) ::execv(program.c_str(), argv.data());
  ::execv("/proc/self/exe", argv.data());
  return std::strerror(errno);
}

namespace {

// The engine's executable is WebKitNetworkProcess; the kernel keeps 15 characters of a name.
constexpr std::string_view kNetworkProcessName = "WebKitNetworkPr";

struct ProcessEntry {
  long parent = 0;
  bool ended = false;  // a zombie: it has ended, only its status waits to be collected
  std::string name;
};

// Every process now running, from /proc/<pid>/stat: "pid (name) state ppid ...".
std::map<long, ProcessEntry> process_table() {
  std::map<long, ProcessEntry> table;
  DIR* proc = ::opendir("/proc");
  if (!proc) return table;
  while (const dirent* entry = ::readdir(proc)) {
    if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
    std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string stat = text.str();
    // The name may hold spaces and parentheses: it ends at the last ')'.
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size()) continue;
    table[std::strtol(entry->d_name, nullptr, 10)] =
        ProcessEntry{std::strtol(stat.c_str() + close + 4, nullptr, 10), stat[close + 2] == 'Z',
                     stat.substr(open + 1, close - open - 1)};
  }
  ::closedir(proc);
  return table;
}

}  // namespace

bool engine_network_process_runs() {
  const long self = ::getpid();
  const auto table = process_table();
  for (const auto& [pid, entry] : table) {
    if (entry.ended || entry.name != kNetworkProcessName) continue;
    // Ours when this process is among its ancestors; a bounded walk, whatever /proc said.
    long up = entry.parent;
    for (int depth = 0; depth < 8 && up > 1; ++depth) {
      if (up == self) return true;
      auto parent = table.find(up);
      if (parent == table.end()) break;
      up = parent->second.parent;
    }
  }
  return false;
}

}  // namespace host::gtk
