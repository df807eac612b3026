/*
 * One background thread runs every queued job in order against the Databases it alone owns.
 * enqueue, interruptible and shutdown reach it only through mutex_. loop waits on work_cv_, marks
 * busy_ while it runs a job or a checkpoint, and signals idle_cv_ afterwards, which is what
 * shutdown waits on. After a job that leaves a log grown, loop folds it only if no job arrives
 * within kIdleCheckpoint. shutdown stops intake, waits up to its bound, then drops the queue,
 * interrupts the running statement and joins the thread.
 */
#include "services/sql_worker.hpp"

#include <exception>
#include <utility>

namespace ov {

namespace {

void deliver(const Respond& respond, Reply reply) {
    try {
        respond(std::move(reply));
    } catch (...) {
        // A transport that throws must not take the worker down with it.
    }
}

}  // namespace

// The thread starts in the initializer list; worker_ is the last member, so everything loop
// touches is already constructed.
SqlWorker::SqlWorker() : worker_([this] { loop(); }) {}

SqlWorker::~SqlWorker() {
    shutdown(kDefaultShutdownBound);
}

void SqlWorker::enqueue(Job job, Respond respond) {
    {
        std::lock_guard lock(mutex_);
        if (accepting_) {
            queue_.push_back(Task{std::move(job), std::move(respond)});
            work_cv_.notify_one();
            return;
        }
    }
    // Answered outside the lock, so a respond that calls back into enqueue cannot deadlock on the
    // non-recursive mutex.
    deliver(respond, Reply::error(std::string(kClosedPool)));
}

// running_ is set under the mutex because shutdown reads it from another thread to call
// sqlite3_interrupt on it.
std::optional<Error> SqlWorker::interruptible(sqlite3* db,
                                              const std::function<std::optional<Error>()>& step) {
    {
        std::lock_guard lock(mutex_);
        running_ = db;
    }
    auto e = step();
    {
        std::lock_guard lock(mutex_);
        running_ = nullptr;
    }
    return e;
}

void SqlWorker::checkpoint_grown_logs() {
    for (auto& [name, connection] : databases_.open)
        if (connection->log_grown()) connection->checkpoint();
}

bool SqlWorker::any_log_grown() const {
    for (const auto& [name, connection] : databases_.open)
        if (connection->log_grown()) return true;
    return false;
}

void SqlWorker::loop() {
    bool grown = false;
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            const auto arrived = [&] { return stopping_ || !queue_.empty(); };
            // wait_for returns false only when the idle period passed with no job and no stop; a
            // job that arrives sooner skips the fold, and a queue that never idles is left to the
            // connection's eager checkpoint.
            if (grown && !work_cv_.wait_for(lock, kIdleCheckpoint, arrived)) {
                // Counted as busy, so a closing window waits for the fold as for a statement.
                busy_ = true;
                lock.unlock();
                checkpoint_grown_logs();
                lock.lock();
                busy_ = false;
                idle_cv_.notify_all();
            }
            grown = false;
            work_cv_.wait(lock, arrived);
            // Reached empty only once stopping_ is set, since the wait above returns for nothing
            // else.
            if (queue_.empty()) break;
            task = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        // Overwritten on every path below, including a thrown exception.
        Reply reply = Reply::error("");
        try {
            reply = task.job(databases_);
        } catch (const std::exception& e) {
            reply = Reply::error(e.what());
        } catch (...) {
            reply = Reply::error("unknown error in the SQL worker");
        }
        deliver(task.respond, std::move(reply));
        // Checked after the reply is delivered, so the caller never waits for the check.
        grown = any_log_grown();
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        idle_cv_.notify_all();
    }
    // The connections are closed on the worker thread, the only one that touches them.
    databases_.open.clear();
}

bool SqlWorker::shutdown(std::chrono::milliseconds bound) {
    std::deque<Task> dropped;
    bool drained = true;
    {
        std::unique_lock lock(mutex_);
        // After a first shutdown the thread is joined and not joinable, so the destructor's later
        // call returns at once.
        if (!worker_.joinable()) return true;
        accepting_ = false;
        drained = idle_cv_.wait_for(lock, bound, [&] { return queue_.empty() && !busy_; });
        if (!drained) {
            dropped.swap(queue_);
            // Only the statement running now is interrupted; its job still finishes and delivers
            // its own reply before the join below returns.
            if (running_) sqlite3_interrupt(running_);
        }
        stopping_ = true;
    }
    work_cv_.notify_all();
    // The dropped tasks are answered after the lock is released, so their callbacks never run
    // under mutex_.
    for (auto& t : dropped) deliver(t.respond, Reply::error(std::string(kClosedPool)));
    worker_.join();
    return drained;
}

}  // namespace ov
