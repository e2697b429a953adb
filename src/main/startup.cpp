/*
 * Runs start-up in four steps. make_builder registers the facilities and hooks.
 * run_on_context_thread builds the context on a separate pthread with a fixed stack size and joins
 * it. start then builds the app from that context and the backend and enters the event loop. A
 * failure of the context or of the build is printed to stderr and gives exit code 101.
 */
#include "startup.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>

#include "config.hpp"
#include "hooks.hpp"
#include "host/updater.hpp"
#include "web_guard.hpp"

namespace talvo {

// Facilities are registered in the order written. The shortcut handler captures the two configured
// shortcuts by value, so on_global_shortcut can tell a text press from a voice press.
host::Builder make_builder(host::UpdaterOptions updater) {
  host::Builder builder;
  builder.plugin(host::single_instance_facility(handle_second_instance))
      .plugin(host::opener_facility())
      .plugin(web_guard_facility())
      .plugin(host::clipboard_facility())
      .plugin(host::deep_link_facility())
      .plugin(host::dialog_facility())
      .plugin(host::updater_facility(std::move(updater)))
      .plugin(host::global_shortcut_facility(
          [text = kCallTextShortcut, voice = kCallVoiceShortcut](
              host::App& app, const host::Shortcut& shortcut, host::ShortcutState state) {
            on_global_shortcut(text, voice, app, shortcut, state);
          }));
  builder.invoke_handler(handle_invoke)
      .on_menu_event(handle_menu_event)
      .on_page_load(handle_page_load)
      .setup(setup_app)
      .on_window_event(handle_window_event);
  return builder;
}

namespace {

// Shared by the caller and the thread. fn points at the caller's function, which outlives the
// thread because the caller joins before returning. result stays empty until the thread fills it.
struct ThreadJob {
  const std::function<host::Result<host::Context>()>* fn;
  std::optional<host::Result<host::Context>> result;
};

void* context_thread_main(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
  pthread_setname_np(pthread_self(), "app-context");
  job->result.emplace((*job->fn)());
  return nullptr;
}

}  // namespace

host::Result<host::Context> run_on_context_thread(const std::function<host::Result<host::Context>()>& fn) {
  ThreadJob job{&fn, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // rc carries the first failure: if the stack size is refused, pthread_create is skipped, and the
  // attribute is still destroyed.
  int rc = pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, context_thread_main, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0)
    return host::error(host::ErrorKind::unavailable,
                       std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  // After the join the thread has finished, so result has been filled by context_thread_main
  // before it is read.
  pthread_join(thread, nullptr);
  // The failure keeps fn's error kind; only the message gains a prefix.
  if (!job.result->ok())
    return host::error(
        job.result->error().kind,
        "the generated application context failed during its creation: " + job.result->error().message);
  return std::move(*job.result);
}

int start(std::unique_ptr<host::Backend> backend, const host::EmbeddedAssetSetData& assets) {
  host::Builder builder = make_builder();
  // The description lives on this stack; the context keeps a boxed copy of it.
  const host::EmbeddedAssetSetData description = assets;
  // The lambda captures description by reference, which stays valid because run_on_context_thread
  // joins the thread before returning.
  auto context = run_on_context_thread([&] { return build_app_context(description); });
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().message.c_str());
    return 101;
  }
  auto app = builder.build(std::move(context.value()), std::move(backend));
  if (!app) {
    std::fprintf(stderr, "error while building the application: %s\n", app.error().message.c_str());
    return 101;
  }
  // The loop's return value becomes the process exit code.
  return host::run(app.value());
}

}  // namespace talvo
