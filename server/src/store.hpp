#pragma once
// What the service keeps: accounts, sessions and file records in one SQLite
// database, the archives' bytes as files beside it. An archive reaches its
// place only whole: it is written to a temporary file, synced, and renamed
// over the old one, so a crash or a dropped upload leaves the previous
// archive as it was.

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.hpp"

struct sqlite3;

namespace ov::sync {

// An archive being received: a temporary file under the data folder,
// removed again unless the store takes it.
class IncomingArchive {
public:
    IncomingArchive(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~IncomingArchive();
    IncomingArchive(const IncomingArchive&) = delete;
    IncomingArchive& operator=(const IncomingArchive&) = delete;

    // Buffered: the library hands the body over in small pieces.
    bool write(const char* data, std::size_t size);
    // Flushes the bytes to the disk; false on an I/O failure.
    bool finish();
    std::uint64_t size() const { return size_; }
    // After a failed write or finish: whether the disk had no room left.
    bool disk_full() const { return error_ == ENOSPC || error_ == EDQUOT; }

private:
    friend class Store;
    int error_ = 0;
    std::filesystem::path path_;
    int fd_;
    bool flush();
    std::uint64_t size_ = 0;
    std::vector<char> buffer_;
    bool taken_ = false;
};

// An archive opened for sending; the descriptor keeps the bytes readable even
// when a replace renames a new archive into place meanwhile.
class OpenArchive {
public:
    OpenArchive(int fd, std::uint64_t size, std::string filename)
        : fd_(fd), size_(size), filename_(std::move(filename)) {}
    ~OpenArchive();
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;

    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }
    const std::string& filename() const { return filename_; }

private:
    int fd_;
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
    // Opens or creates the data folder; throws std::runtime_error with the reason.
    Store(const std::filesystem::path& data, const Limits& limits);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // --- accounts and sessions
    // Names are compared by their key (names.hpp) and kept as typed. The new
    // account's id, or nothing when the name or its key is taken.
    std::optional<std::int64_t> create_account(const std::string& username, const std::string& name_key,
                                               const std::string& password_hash);
    struct Credentials {
        std::int64_t id;
        std::string password_hash;
    };
    // The account whose key is `name_key`; an older look-alike that shares a
    // key with an earlier account (it has no key of its own) is found by its
    // exact name instead.
    std::optional<Credentials> find_account(const std::string& username, const std::string& name_key);
    std::string create_session(std::int64_t account);  // the token; only its digest is kept
    struct Account {
        std::int64_t id;
        std::string username;
    };
    std::optional<Account> session_account(std::string_view token);
    // Its sessions, backups and shares go with it.
    void delete_account(std::int64_t account);

    // --- archives
    std::unique_ptr<IncomingArchive> receive();
    // Bytes the account holds now: backups and live shares.
    std::uint64_t usage(std::int64_t account);
    std::vector<StoredFile> list_backups(std::int64_t account);
    bool owns_backup(std::int64_t account, const std::string& id);
    // A new backup or share under a fresh id (written to `id`).
    Commit add(std::int64_t account, FileKind kind, const std::string& filename, IncomingArchive& archive,
               std::string& id);
    Commit replace_backup(std::int64_t account, const std::string& id, IncomingArchive& archive);
    bool delete_backup(std::int64_t account, const std::string& id);
    std::unique_ptr<OpenArchive> open_backup(std::int64_t account, const std::string& id);
    std::unique_ptr<OpenArchive> open_share(const std::string& id);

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
    LoginTry reserve_login(const std::string& name_key, const std::string& address, std::int64_t window_ms,
                           int per_name_and_address, int per_address);
    // The try was right: it and the earlier failures of the name from this
    // address no longer count.
    void login_succeeded(std::int64_t try_id, const std::string& name_key, const std::string& address);
    // Counts one sign-up from `address`; false when it already made `limit` within the window.
    bool reserve_sign_up(const std::string& address, std::int64_t window_ms, int limit);

    // Expired sessions, shares and counts.
    void sweep();

private:
    std::filesystem::path archive_path(const std::string& id) const;
    std::uint64_t usage_locked(std::int64_t account);
    bool place_locked(IncomingArchive& archive, const std::string& id);
    std::unique_ptr<OpenArchive> open_locked(const std::string& id, const std::string& filename);
    void remove_orphans();
    void migrate_name_keys();

    std::filesystem::path archives_, incoming_;
    Limits limits_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace ov::sync
