#pragma once
// A few threads that run queued jobs, so blocking file work never holds up
// the thread that dispatches commands.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ov {

class WorkerPool {
public:
    // Throws std::system_error when the system refuses a thread.
    explicit WorkerPool(std::size_t threads);
    // Lets the queued jobs finish, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Jobs must not throw and must not own the pool.
    void post(std::function<void()> job);

private:
    void work();
    void stop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace ov
