// A small fixed pool of worker threads for tasks that may block (dialogs, downloads).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t threads);
  // Joins every worker, waiting for the tasks they run; tasks still queued never run. Never
  // on a worker of this runtime.
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  void spawn(std::function<void()> task);
  // Waits until no task is queued or running, or every running one is blocked on the
  // UI thread (see blocked()); for tests that drive the UI thread themselves.
  bool idle() const;
  // A worker marks itself as waiting for the UI thread (a blocking dialog).
  void blocked(int delta);

 private:
  void work();
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t running_ = 0;
  int blocked_ = 0;
  bool stopping_ = false;
};

}  // namespace host
