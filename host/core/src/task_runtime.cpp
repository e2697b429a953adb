#include "host/task_runtime.hpp"

namespace host {

namespace {
// Tasks may block on dialogs; beyond the base pool, a new worker starts when every
// worker is busy, so that several blocked tasks never starve a new one.
constexpr std::size_t kMaxThreads = 16;
}  // namespace

TaskRuntime::TaskRuntime(std::size_t threads) {
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

TaskRuntime::~TaskRuntime() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Every worker, the running tasks with them: none is left using the runtime once it is
  // gone. So it is never destroyed on one of its own workers (the core sees to it).
  for (auto& t : threads_) t.join();
}

void TaskRuntime::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    const std::size_t free_workers = threads_.size() - running_;
    if (free_workers < queue_.size() && threads_.size() < kMaxThreads) {
      threads_.emplace_back([this] { work(); });
    }
  }
  wake_.notify_one();
}

bool TaskRuntime::idle() const {
  std::lock_guard lock(mutex_);
  return queue_.empty() && static_cast<int>(running_) <= blocked_;
}

void TaskRuntime::blocked(int delta) {
  std::lock_guard lock(mutex_);
  blocked_ += delta;
}

void TaskRuntime::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    auto task = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    task();
    task = nullptr;
    lock.lock();
    --running_;
  }
}

}  // namespace host
