#pragma once
// The records in one SQLite database, the archives as files beside it. An
// archive is written to a temporary file, synced, and renamed over the old
// one, so a crash or a dropped upload leaves the previous archive as it was.

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "store.hpp"

struct sqlite3;

namespace ov::sync {

// An archive being received: a temporary file under the data folder,
// removed again unless the store takes it.
class IncomingFile final : public IncomingArchive {
public:
    IncomingFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~IncomingFile() override;

    // Buffered: the body arrives in small pieces.
    bool write(const char* data, std::size_t size) override;
    bool finish() override;
    bool disk_full() const override { return error_ == ENOSPC || error_ == EDQUOT; }

private:
    friend class SqliteStore;
    int error_ = 0;
    std::filesystem::path path_;
    int fd_;
    bool flush();
    std::vector<char> buffer_;
    bool taken_ = false;
};

// The descriptor keeps the bytes readable even when a replace renames a new
// archive into place meanwhile.
class OpenFile final : public OpenArchive {
public:
    OpenFile(int fd, std::uint64_t size, std::string filename)
        : OpenArchive(size, std::move(filename)), fd_(fd) {}
    ~OpenFile() override;
    std::ptrdiff_t read(std::uint64_t offset, char* data, std::size_t size) override;
    int fd() const override { return fd_; }

private:
    int fd_;
};

class SqliteStore final : public Store {
public:
    // Opens or creates the data folder; throws std::runtime_error with the reason.
    SqliteStore(const std::filesystem::path& data, const Limits& limits);
    ~SqliteStore() override;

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
    std::filesystem::path archive_path(const std::string& id) const;
    std::uint64_t usage_locked(std::int64_t account);
    bool place_locked(IncomingArchive& incoming, const std::string& id);
    std::unique_ptr<OpenArchive> open_locked(const std::string& id, const std::string& filename);
    void remove_orphans();
    void migrate_name_keys();

    std::filesystem::path archives_, incoming_;
    Limits limits_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace ov::sync
