#pragma once
// The records in one SQLite database, the archives as files beside it. An
// archive is written to a temporary file, synced, and renamed over the old
// one, so a crash or a dropped upload leaves the previous archive as it was.

#include <filesystem>
#include <mutex>

#include "archive_files.hpp"
#include "store.hpp"

struct sqlite3;

namespace ov::sync {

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
