#pragma once
// What the service keeps: accounts, sessions (as digests), backup and share
// records, and the archives' bytes. One interface with two homes behind it:
// a SQLite file with an archive folder beside it (one instance, the default)
// and PostgreSQL with an archive folder every instance mounts (any number of
// instances on one database). Nothing another instance needs stays in the
// process.
//
// The guarantees every home keeps: an archive reaches its record only whole,
// so a crash or a dropped upload leaves the previous archive as it was, and
// an archive goes when its record goes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.hpp"

namespace ov::sync {

// An archive being received, kept apart until the store takes it; dropped
// unless taken.
class IncomingArchive {
public:
    IncomingArchive() = default;
    virtual ~IncomingArchive() = default;
    IncomingArchive(const IncomingArchive&) = delete;
    IncomingArchive& operator=(const IncomingArchive&) = delete;

    // The body arrives in small pieces; false on a failure to keep them.
    virtual bool write(const char* data, std::size_t size) = 0;
    // Everything written is durable once this says true.
    virtual bool finish() = 0;
    std::uint64_t size() const { return size_; }
    // After a failed write or finish: whether the storage had no room left.
    virtual bool disk_full() const { return false; }

protected:
    std::uint64_t size_ = 0;
};

// An archive opened for sending: it reads as it was when opened, even when a
// replace or a delete comes meanwhile.
class OpenArchive {
public:
    OpenArchive(std::uint64_t size, std::string filename) : size_(size), filename_(std::move(filename)) {}
    virtual ~OpenArchive() = default;
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;

    // Up to `size` bytes from `offset`: the count read, 0 past the end, -1 on a failure.
    virtual std::ptrdiff_t read(std::uint64_t offset, char* data, std::size_t size) = 0;
    // A descriptor the bytes can be sent from directly; -1 when there is none.
    virtual int fd() const { return -1; }
    std::uint64_t size() const { return size_; }
    const std::string& filename() const { return filename_; }

private:
    std::uint64_t size_;
    std::string filename_;
};

struct StoredFile {
    std::string id;
    std::string filename;
};

enum class FileKind { backup, share };

enum class Commit { done, over_quota, not_found, failed };

class Store {
public:
    Store() = default;
    virtual ~Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // --- accounts and sessions
    // Names are compared by their key (names.hpp) and kept as typed. The new
    // account's id, or nothing when the name or its key is taken.
    virtual std::optional<std::int64_t> create_account(const std::string& username,
                                                       const std::string& name_key,
                                                       const std::string& password_hash) = 0;
    struct Credentials {
        std::int64_t id;
        std::string password_hash;
    };
    // The account whose key is `name_key`; an older look-alike that shares a
    // key with an earlier account (it has no key of its own) is found by its
    // exact name instead.
    virtual std::optional<Credentials> find_account(const std::string& username,
                                                    const std::string& name_key) = 0;
    virtual std::string create_session(std::int64_t account) = 0;  // the token; only its digest is kept
    struct Account {
        std::int64_t id;
        std::string username;
    };
    virtual std::optional<Account> session_account(std::string_view token) = 0;
    // Its sessions, backups and shares go with it.
    virtual void delete_account(std::int64_t account) = 0;

    // --- archives
    // Nothing when no archive can be received now.
    virtual std::unique_ptr<IncomingArchive> receive() = 0;
    // Bytes the account holds now: backups and live shares.
    virtual std::uint64_t usage(std::int64_t account) = 0;
    virtual std::vector<StoredFile> list_backups(std::int64_t account) = 0;
    virtual bool owns_backup(std::int64_t account, const std::string& id) = 0;
    // A new backup or share under a fresh id (written to `id`). The archive
    // comes from this store's receive().
    virtual Commit add(std::int64_t account, FileKind kind, const std::string& filename,
                       IncomingArchive& archive, std::string& id) = 0;
    virtual Commit replace_backup(std::int64_t account, const std::string& id, IncomingArchive& archive) = 0;
    virtual bool delete_backup(std::int64_t account, const std::string& id) = 0;
    virtual std::unique_ptr<OpenArchive> open_backup(std::int64_t account, const std::string& id) = 0;
    virtual std::unique_ptr<OpenArchive> open_share(const std::string& id) = 0;

    // --- limits of log-ins and sign-ups, kept here so that every instance
    // of the service sees the same counts. Times are in milliseconds.
    struct LoginTry {
        std::int64_t id = 0;  // 0: refused, the pair or the address has used up its tries
        // Failures of the name from every address within the window, this try not counted.
        int name_failures = 0;
        // Whether this address has failed with any name within the window.
        bool address_failed = false;
    };
    // Counts one try of `name_key` from `address` as a failure before its
    // password is checked, in one step with the check of the limits, so
    // that tries in flight count too.
    virtual LoginTry reserve_login(const std::string& name_key, const std::string& address,
                                   std::int64_t window_ms, int per_name_and_address, int per_address) = 0;
    // The try was right: it and the earlier failures of the name from this
    // address no longer count.
    virtual void login_succeeded(std::int64_t try_id, const std::string& name_key,
                                 const std::string& address) = 0;
    // Counts one sign-up from `address`; false when it already made `limit` within the window.
    virtual bool reserve_sign_up(const std::string& address, std::int64_t window_ms, int limit) = 0;

    // Expired sessions, shares and counts.
    virtual void sweep() = 0;
};

// The store the options name: PostgreSQL for --database, else the data
// folder. Throws std::runtime_error with the reason it cannot open.
std::unique_ptr<Store> open_store(const Options& options);

// What a sweep of the archives took away of one kind, for the log.
struct Removed {
    std::size_t files = 0;
    std::uint64_t bytes = 0;
    // Removes the file, or the folder with all it holds, at `path` and
    // counts what went; false when it could not be removed (a path already
    // gone is no failure).
    bool remove(const std::filesystem::path& path);
    // One line to the log saying what went, named `what` ("unfinished
    // uploads"); nothing when nothing did.
    void log(const char* what) const;
};

// Writes all `size` bytes at `data` to `fd`, going on after interrupted and
// short writes; 0 when all are written, else the errno of the failure.
int write_all(int fd, const char* data, std::size_t size);
// What the start-up line tells of where the records are (never a password).
std::string describe_store(const Options& options);

}  // namespace ov::sync
