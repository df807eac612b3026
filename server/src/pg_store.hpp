#pragma once
// The records in PostgreSQL, the archives in pieces in a table beside them,
// so any number of instances can serve one database. An upload, once whole,
// writes its pieces inside a transaction that only commits together with the
// record that names them (a deferred foreign key refuses pieces without one): a
// dropped upload or a killed instance rolls both back, and no record ever
// points at a half-written archive. Pieces go in the same transaction that
// removes or replaces their record.
//
// Pieces of a plain table rather than large objects: measured here, large
// objects took 64 MiB in at a third of the speed (their 2 KiB pages each go
// through the large-object layer), further than 1.5x from the SQLite store.

#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "store.hpp"

namespace ov::sync::pg {

// Connections to the database, opened when needed up to a ceiling, kept for
// the next request. A connection comes back only clean: a transaction left
// open is rolled back, a broken one is closed.
class Pool {
public:
    Pool(std::vector<std::string> keywords, std::vector<std::string> values, int max_connections);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    class Lease {
    public:
        Lease(Pool* pool, PGconn* conn) : pool_(pool), conn_(conn) {}
        Lease(Lease&& other) noexcept : pool_(other.pool_), conn_(other.conn_) { other.conn_ = nullptr; }
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        PGconn* get() const { return conn_; }

    private:
        Pool* pool_;
        PGconn* conn_;
    };
    // Waits a while for a free connection; throws std::runtime_error when none comes.
    Lease acquire();

private:
    void give_back(PGconn* conn);
    PGconn* connect();

    std::vector<std::string> keywords_, values_;
    int max_;
    int open_ = 0;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<PGconn*> idle_;
};

class PgStore final : public Store {
public:
    // Connects, then creates or migrates the schema; throws std::runtime_error with the reason.
    PgStore(const std::string& database, const std::string& password, int max_connections,
            const Limits& limits);

    std::optional<std::int64_t> create_account(const std::string& username, const std::string& name_key,
                                               const std::string& password_hash) override;
    std::optional<Credentials> find_account(const std::string& username,
                                            const std::string& name_key) override;
    std::string create_session(std::int64_t account) override;
    std::optional<Account> session_account(std::string_view token) override;
    void delete_account(std::int64_t account) override;

    std::unique_ptr<IncomingArchive> receive() override;
    std::uint64_t usage(std::int64_t account) override;
    std::vector<StoredFile> list_backups(std::int64_t account) override;
    bool owns_backup(std::int64_t account, const std::string& id) override;
    Commit add(std::int64_t account, FileKind kind, const std::string& filename, IncomingArchive& archive,
               std::string& id) override;
    Commit replace_backup(std::int64_t account, const std::string& id, IncomingArchive& archive) override;
    bool delete_backup(std::int64_t account, const std::string& id) override;
    std::unique_ptr<OpenArchive> open_backup(std::int64_t account, const std::string& id) override;
    std::unique_ptr<OpenArchive> open_share(const std::string& id) override;

    LoginTry reserve_login(const std::string& name_key, const std::string& address, std::int64_t window_ms,
                           int per_name_and_address, int per_address) override;
    void login_succeeded(std::int64_t try_id, const std::string& name_key,
                         const std::string& address) override;
    bool reserve_sign_up(const std::string& address, std::int64_t window_ms, int limit) override;

    void sweep() override;

private:
    std::unique_ptr<OpenArchive> open(const char* sql, const std::vector<std::string>& params);

    Limits limits_;
    Pool pool_;
};

// The connection string without its secrets, for the start-up line; throws
// std::runtime_error when it does not parse or carries a password.
std::string describe(const std::string& database);

}  // namespace ov::sync::pg
