// The program's start-up sequence: the builder with its eight facilities and five hooks,
// the context built on a thread of its own, the build, and the event loop.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "config.hpp"
#include "host/app.hpp"
#include "host/backend.hpp"
#include "host/embedded_asset_set.hpp"
#include "host/updater.hpp"

namespace talvo {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// The builder filled with the facilities and hooks, in their order; the updater's options
// are this build's unless a test program gives its own.
host::Builder make_builder(host::UpdaterOptions updater = updater_options());

// Runs fn on a new thread with an 8 MiB stack and gives its result. Each failure comes back
// with the text start-up prints: the thread could not be created (kind unavailable), or fn
// failed (its own kind).
host::Result<host::Context> run_on_context_thread(const std::function<host::Result<host::Context>()>& fn);

// The whole start-up: never returns while the program runs; gives the process exit code.
int start(std::unique_ptr<host::Backend> backend, const host::EmbeddedAssetSetData& assets);

}  // namespace talvo
