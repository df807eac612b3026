#pragma once
// The command line of ombrelvistan-sync: where it keeps its data, where it
// listens, and the limits a hosted service sets for its users.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ov::sync {

struct Limits {
    std::uint64_t max_upload_bytes = 1024ull << 20;   // one request body
    std::uint64_t max_storage_bytes = 5120ull << 20;  // per account, backups and shares together
    std::size_t min_password_chars = 8;               // never below the page's own rule of 4
    std::size_t max_username_chars = 64;
    int login_attempts_per_user = 5;  // failed log-ins of one name from one address per window
    int login_attempts_per_address = 20;
    int sign_ups_per_minute = 5;  // per address
    int max_connections = 4096;
    int max_connections_per_address = 64;
    std::int64_t login_window_seconds = std::int64_t{15} * 60;
    std::int64_t session_seconds = 30ll * 24 * 3600;
    std::int64_t share_seconds = 30ll * 24 * 3600;
};

struct Options {
    std::filesystem::path data;
    // A libpq connection string or postgresql:// URI; the records go there
    // instead of `data`.
    std::string database;
    std::filesystem::path database_password_file;
    // With `database`: the folder of the archives, one that every instance
    // mounts; the records that name them are in the database.
    std::filesystem::path archives;
    int database_connections = 40;
    // Balancers whose X-Forwarded-For names the client.
    std::vector<std::string> trusted_proxies;
    std::string host;
    int port = -1;
    std::filesystem::path tls_cert;
    std::filesystem::path tls_key;
    int threads = 4;
    Limits limits;
};

struct ParsedArgs {
    std::optional<Options> options;  // empty: print `message` and exit with `exit_code`
    std::string message;
    int exit_code = 0;
};

std::string usage();
ParsedArgs parse_args(const std::vector<std::string>& args);

}  // namespace ov::sync
