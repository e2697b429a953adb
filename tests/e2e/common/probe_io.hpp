// What the small e2e programs share: events out as JSON lines, commands in as lines on
// standard input (each run on the UI thread), and the build-and-run tail of main().
#pragma once

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/app.hpp"
#include "host/gtk_backend.hpp"

namespace probe_io {

inline void print(const nlohmann::json& line) {
  std::printf("%s\n", line.dump().c_str());
  std::fflush(stdout);
}

template <class Run>
void serve_commands(host::App app, Run run) {
  std::thread([app, run] {
    std::string line;
    while (std::getline(std::cin, line)) app.post([app, line, run]() mutable { run(app, line); });
  }).detach();
}

inline int build_and_run(host::Builder& builder, host::Context context) {
  auto app = builder.build(std::move(context), host::gtk::make_backend());
  if (!app) {
    print({{"event", "build-error"}, {"message", app.error().message}});
    return 2;
  }
  return host::run(*app);
}

}  // namespace probe_io
