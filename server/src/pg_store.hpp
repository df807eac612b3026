#pragma once
// The records in PostgreSQL, the archives as files in a folder that every
// instance mounts, so any number of instances can serve one database.
//
// An archive file is written whole under a name of its own, synced, and then
// renamed to the number its record will name, while the transaction that
// writes the record holds an advisory lock on that number: a record never
// names a missing or half-written file, and a file no record names is swept
// only once no instance holds its lock. Archive files are never written
// again once placed: a replace places a new one and removes the old after
// its commit, so a download that opened the old one reads it to its end (the
// folder needs POSIX removal: an open file stays readable). Uploads in flight
// wait in the folder of their instance, which a lock held for the instance's
// life keeps from any sweep; the folders of instances that are gone are swept.
// Downloads hold no database connection while they are sent.
//
// Files rather than pieces in a table or large objects: measured here, 64 MiB
// in pieces went in at under a third and out at a fifth of the speed of the
// SQLite store's files (which the kernel sends straight to the socket), and
// the server's own part of an upload (storing the pieces and syncing its log
// at the commit) alone took longer than 1.5 times the whole upload to a file.

#include <libpq-fe.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive_files.hpp"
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
    // Connects, then creates or migrates the schema and sweeps the archive
    // folder; throws std::runtime_error with the reason.
    PgStore(const std::string& database, const std::string& password, int max_connections,
            const std::filesystem::path& archives, const Limits& limits);
    ~PgStore() override;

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
    // Places a finished upload under a new number inside the open transaction; the number, or nothing.
    std::optional<std::string> place(PGconn* conn, IncomingFile& archive);
    std::filesystem::path archive_path(const std::string& number) const;
    std::filesystem::path own_incoming() const;
    void claim_incoming();
    void migrate();
    void remove_orphans();

    Limits limits_;
    Pool pool_;
    std::filesystem::path archives_, incoming_;
    std::string instance_;
    int lock_fd_ = -1;
    std::jthread sweeper_;
};

// The connection string without its secrets, for the start-up line; throws
// std::runtime_error when it does not parse or carries a password.
std::string describe(const std::string& database);

}  // namespace ov::sync::pg
