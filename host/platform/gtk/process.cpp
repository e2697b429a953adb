#include "process.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

}  // namespace host::gtk
