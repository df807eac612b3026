#pragma once
// The "sql" service: SQLite database files named by "sqlite:<path>"
// connection strings, one connection per file, and statements run one at a
// time across all of them, in the order the commands arrived.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>

#include "bridge/bridge.hpp"
#include "config.hpp"
#include "services/sql_answer.hpp"

namespace ov {

class SqlService final : public Service {
public:
    // A select's answer, or the one value select_bytes hands over, may take at most `answer_limit`.
    explicit SqlService(Dirs dirs, std::size_t answer_limit = kAnswerLimit);
    ~SqlService() override;  // shutdown(kDefaultShutdownBound)

    std::string_view name() const override { return "sql"; }
    // Any thread. Replies come from the SQL worker thread.
    const Commands& commands() const override { return commands_; }

    // For the shell when the window closes: takes no new commands, gives the
    // queued ones up to `bound` to finish, then interrupts the running one,
    // fails the rest and closes every database. True when all finished in time.
    bool shutdown(std::chrono::milliseconds bound);

    static constexpr std::chrono::milliseconds kDefaultShutdownBound{5000};

private:
    struct State;
    std::unique_ptr<State> state_;
    Commands commands_;
};

std::shared_ptr<SqlService> make_sql_service(const Dirs& dirs);

}  // namespace ov
