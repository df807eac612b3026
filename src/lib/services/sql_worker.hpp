#pragma once
// The one thread that runs every SQL statement, in the order the commands
// arrived, over the connections it alone touches; once its queue is idle it
// folds the write-ahead logs that writes have grown.

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "bridge/bridge.hpp"
#include "services/sql_connection.hpp"

namespace ov {

inline constexpr std::string_view kClosedPool = "attempted to acquire a connection on a closed pool";

// The open connections by connection string, and the strings whose connection
// was closed and not loaded since, so a late statement can say why it fails.
struct Databases {
    std::map<std::string, std::unique_ptr<Connection>> open;
    std::set<std::string> closed;
};

class SqlWorker {
public:
    // Runs on the worker's thread, the only one that touches the databases while it runs.
    using Job = std::function<Reply(Databases& databases)>;

    SqlWorker();
    ~SqlWorker();  // shutdown(kDefaultShutdownBound)
    SqlWorker(const SqlWorker&) = delete;
    SqlWorker& operator=(const SqlWorker&) = delete;

    // Any thread: `job` runs after every job enqueued before it and answers `respond`; once the
    // worker is shutting down it is answered kClosedPool at once.
    void enqueue(Job job, Respond respond);

    // On the worker, inside a job: runs `step`, a statement on `db`, as the one a closing window
    // interrupts when it has waited past its bound.
    std::optional<Error> interruptible(sqlite3* db, const std::function<std::optional<Error>()>& step);

    // Takes no new jobs, gives the queued ones up to `bound` to finish, then interrupts the
    // running one, fails the rest and closes every database. True when all finished in time.
    bool shutdown(std::chrono::milliseconds bound);

    static constexpr std::chrono::milliseconds kDefaultShutdownBound{5000};

private:
    struct Task {
        Job job;
        Respond respond;
    };

    void loop();
    // Folds the logs that writes have grown, on the worker thread.
    void checkpoint_grown_logs();
    bool any_log_grown() const;

    // Touched only by the worker thread while it runs, and after it has ended.
    Databases databases_;

    std::mutex mutex_;
    std::condition_variable work_cv_;
    std::condition_variable idle_cv_;
    std::deque<Task> queue_;
    bool accepting_ = true;
    bool stopping_ = false;
    bool busy_ = false;
    sqlite3* running_ = nullptr;  // the connection whose statement runs now
    std::thread worker_;          // last: started once everything above is
};

}  // namespace ov
