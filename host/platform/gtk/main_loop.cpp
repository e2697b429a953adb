#include "main_loop.hpp"

#include <memory>

namespace host::gtk {
namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
  (*static_cast<Task*>(data))();
  return G_SOURCE_REMOVE;
}

// The source owns its task: it goes when the source does, run or not (a loop that ends first).
void free_task(gpointer data) {
  delete static_cast<Task*>(data);
}

}  // namespace

void post_to_main_loop(std::function<void()> task, int priority) {
  auto owned = std::make_unique<Task>(std::move(task));
  g_idle_add_full(priority, run_task, owned.release(), free_task);
}

}  // namespace host::gtk
