// Test-only helper: one JSON request per line on stdin ({"op": name, ...}), one JSON
// answer per line on stdout. Lets tests written in other languages call pure functions.
#include <iostream>
#include <string>

#include "helper_registry.hpp"

namespace helper {
std::map<std::string, Operation>& operations() {
  static std::map<std::string, Operation> table;
  return table;
}
}  // namespace helper

int main() {
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    helper::Json answer;
    try {
      const auto request = helper::Json::parse(line);
      const auto name = request.at("op").get<std::string>();
      const auto it = helper::operations().find(name);
      if (it == helper::operations().end()) {
        answer = {{"error", "unknown op: " + name}};
      } else {
        answer = it->second(request);
      }
    } catch (const std::exception& e) {
      answer = {{"error", e.what()}};
    }
    std::cout << answer.dump(-1, ' ', false, helper::Json::error_handler_t::replace) << '\n' << std::flush;
  }
  return 0;
}
