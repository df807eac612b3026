/*
 * Picks the store the options name, says where it keeps its records, and holds helpers both stores
 * share. With no database given, open_store opens SQLite in the data folder; otherwise it checks
 * the database string with pg::describe, reads the password from its file if one is named, and
 * opens PostgreSQL. describe_store follows the same two cases for the start-up line. Removed
 * tallies what a sweep deletes and logs it in one line, and write_all pushes a whole buffer
 * through a descriptor.
 */
#include "store.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pg_store.hpp"
#include "sqlite_store.hpp"

namespace ov::sync {
namespace {

// The whole file less the line end an editor leaves.
std::string read_password(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the database password file " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    // Only trailing CR and LF go, as many as there are, so "pw\r\n" yields "pw"; line ends inside
    // the text stay.
    std::string password = text.str();
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
    return password;
}

}  // namespace

std::unique_ptr<Store> open_store(const Options& options) {
    if (options.database.empty()) return std::make_unique<SqliteStore>(options.data, options.limits);
    pg::describe(options.database);  // refuses a password on the command line
    std::string password;
    if (!options.database_password_file.empty()) password = read_password(options.database_password_file);
    return std::make_unique<pg::PgStore>(options.database, password, options.database_connections,
                                         options.archives, options.limits);
}

std::string describe_store(const Options& options) {
    if (options.database.empty()) return "data in " + options.data.string();
    return pg::describe(options.database) + ", archives in " + options.archives.string();
}

bool Removed::remove(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::size_t count = 0;
    std::uint64_t size = 0;
    // symlink_status removes a link itself rather than following it. With ec, an unreadable status
    // counts as absent, and only a truly missing path counts as removed.
    const auto status = fs::symlink_status(path, ec);
    if (!fs::exists(status)) return status.type() == fs::file_type::not_found;
    if (fs::is_directory(status)) {
        for (const auto& entry : fs::recursive_directory_iterator(path, ec)) {
            if (!entry.is_regular_file(ec)) continue;
            ++count;
            size += entry.file_size(ec);
        }
        // remove_all signals failure as -1 with ec set; the counts are added only once removal
        // succeeded.
        if (fs::remove_all(path, ec) == static_cast<std::uintmax_t>(-1) || ec) return false;
    } else {
        count = 1;
        size = fs::file_size(path, ec);
        // A size that cannot be read counts as 0, but the file is still removed.
        if (ec) size = 0;
        if (!fs::remove(path, ec)) return false;
    }
    files += count;
    bytes += size;
    return true;
}

void Removed::log(const char* what) const {
    if (files == 0) return;
    std::fprintf(stderr, "ombrelvistan-sync: the sweep removed %s: %zu %s, %llu bytes\n", what, files,
                 files == 1 ? "file" : "files", static_cast<unsigned long long>(bytes));
}

int write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // An interrupted write is retried; otherwise the pointer advances by n, so a short
            // write resumes where it stopped.
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace ov::sync
