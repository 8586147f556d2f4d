// Tasks handed to the machine's thread from other threads (a speech
// engine's worker, an audio callback), run there in the order they came.
// Hosts without an event loop of their own (the console, the test host)
// keep their posted tasks here and run them inside their waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace ulvora {

class PostedTasks {
  public:
    // Safe from any thread.
    void post(std::function<void()> task) {
        {
            const std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        arrived_.notify_all();
    }

    // Safe from any thread: a waitFor in progress returns and lets its
    // caller test its condition again.
    void wake() {
        {
            const std::lock_guard lock(mutex_);
            woken_ = true;
        }
        arrived_.notify_all();
    }

    // Runs the tasks posted so far on the calling thread; tells whether
    // there were any. A task may post further tasks: they run next time.
    bool runPending() {
        std::deque<std::function<void()>> due;
        {
            const std::lock_guard lock(mutex_);
            due.swap(tasks_);
            woken_ = false;
        }
        for (auto& task : due) task();
        return !due.empty();
    }

    // Blocks until a task is posted or wake() is called, or the timeout has
    // passed; tells whether something arrived.
    template <class Rep, class Period>
    bool waitFor(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, timeout, [this] { return !tasks_.empty() || woken_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> tasks_;
    bool woken_ = false;
};

}  // namespace ulvora
