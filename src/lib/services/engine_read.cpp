/*
 * Reads a file for the SQL worker, choosing per path how to read it. An open database's main file
 * is read through the engine's own file handle, and that database's "-shm" index in WAL mode
 * through the engine's shared-memory mapping; any other path is read with a plain descriptor. Each
 * choice gives a FileReader: a size plus a function that fills a buffer from an offset.
 * read_engine_file then either copies a requested range into bytes or copies the whole file into a
 * memory file handed to the page.
 */
#include "services/engine_read.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <variant>

#include "services/file_io.hpp"
#include "services/scope.hpp"

namespace ov {

namespace {

// The size as seen when the source was chosen, and a reader that fills exactly `count` bytes at
// `offset` or returns the error; it never returns fewer bytes.
struct FileReader {
    std::uint64_t size = 0;
    std::function<std::optional<Error>(std::uint8_t* into, std::size_t count, std::uint64_t offset)> read;
};

using Source = std::variant<FileReader, Error>;

Error read_failure(const std::string& path, const std::string& why) {
    return Error{"failed to read " + path + ": " + why};
}

// Asks the engine for the main database's journal mode through a row callback that keeps the first
// column; an engine error leaves `mode` empty, which counts as not WAL.
bool in_wal_mode(sqlite3* db) {
    std::string mode;
    sqlite3_exec(
        db, "PRAGMA main.journal_mode",
        [](void* out, int n, char** values, char**) {
            if (n > 0 && values[0]) *static_cast<std::string*>(out) = values[0];
            return 0;
        },
        &mode, nullptr);
    return sqlite3_stricmp(mode.c_str(), "wal") == 0;
}

Source database_reader(const std::string& path, sqlite3_file* file) {
    sqlite3_int64 size = 0;
    if (const int rc = file->pMethods->xFileSize(file, &size); rc != SQLITE_OK)
        return read_failure(path, sqlite3_errstr(rc));
    // A negative size from the engine is taken as an empty file.
    return FileReader{
        static_cast<std::uint64_t>(std::max<sqlite3_int64>(size, 0)),
        [path, file](std::uint8_t* into, std::size_t count, std::uint64_t offset) -> std::optional<Error> {
            // The engine's read takes an int count, so large reads go in 1 MiB steps: 3 MiB from
            // offset 0 is three reads, at 0, 1 MiB and 2 MiB.
            constexpr std::size_t kStep = 1 << 20;
            for (std::size_t done = 0; done < count;) {
                const std::size_t n = std::min(kStep, count - done);
                const std::uint64_t at = offset + done;
                const int rc = file->pMethods->xRead(file, into + done, static_cast<int>(n),
                                                     static_cast<sqlite3_int64>(at));
                if (rc != SQLITE_OK) return read_failure(path, sqlite3_errstr(rc));
                done += n;
            }
            return std::nullopt;
        }};
}

// The index as the engine maps it, in its regions of 32 KiB; its size is the file's, which a
// look at the name tells without opening it.
Source index_reader(const std::string& path, sqlite3_file* file) {
    constexpr std::uint64_t kRegion = 32768;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return read_failure(path, std::strerror(errno));
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
    return FileReader{
        size,
        [path, file, size](std::uint8_t* into, std::size_t count,
                           std::uint64_t offset) -> std::optional<Error> {
            for (std::size_t done = 0; done < count;) {
                const std::uint64_t at = offset + done;
                void volatile* region = nullptr;
                // Maps the region holding `at` without asking the engine to create it. At offset
                // 40000 with count 30000 this maps region 1 and copies 25536 bytes starting 7232
                // into it, then maps region 2 for the remaining 4464.
                const int rc = file->pMethods->xShmMap(file, static_cast<int>(at / kRegion),
                                                       static_cast<int>(kRegion), 0, &region);
                if (rc != SQLITE_OK) return read_failure(path, sqlite3_errstr(rc));
                // A region the engine did not map, or an offset past the size stat saw, ends the
                // read as an error.
                if (!region || at >= size) return read_failure(path, "the file got shorter");
                const std::size_t n = std::min<std::uint64_t>(count - done, kRegion - at % kRegion);
                std::memcpy(into + done,
                            const_cast<const std::uint8_t*>(static_cast<volatile std::uint8_t*>(region)) +
                                at % kRegion,
                            n);
                done += n;
            }
            return std::nullopt;
        }};
}

Source plain_reader(const std::string& path) {
    // Shared so every copy of the reader function uses one descriptor, closed when the last copy
    // goes.
    auto fd = std::make_shared<UniqueFd>(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd->get() < 0 || ::fstat(fd->get(), &st) != 0) return read_failure(path, std::strerror(errno));
    // Only regular files are read: the reader needs a size and positional reads.
    if (!S_ISREG(st.st_mode)) return read_failure(path, "not a regular file");
    return FileReader{
        static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0)),
        [path, fd](std::uint8_t* into, std::size_t count, std::uint64_t offset) -> std::optional<Error> {
            for (std::size_t done = 0; done < count;) {
                const ssize_t n =
                    ::pread(fd->get(), into + done, count - done, static_cast<off_t>(offset + done));
                // Retries a call a signal cut short; zero bytes before `count` is reached means
                // the file shrank after fstat.
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return read_failure(path, std::strerror(errno));
                if (n == 0) return read_failure(path, "the file got shorter");
                done += static_cast<std::size_t>(n);
            }
            return std::nullopt;
        }};
}

// The engine's own handle on `path` when an open database is that file or its index.
Source engine_source(const Databases& databases, const std::string& path) {
    // Open databases are tried in turn; a path that matches none of them, the write-ahead log
    // included, is read plainly.
    for (const auto& [name, conn] : databases.open) {
        sqlite3* db = conn->handle();
        const char* main_name = sqlite3_db_filename(db, "main");
        // A database with no file name is skipped.
        if (!main_name || !*main_name) continue;
        // Resolved as the scope resolved `path`, so the two compare as the same file.
        const auto main = resolve_real_path(main_name);
        if (!main) continue;
        sqlite3_file* file = nullptr;
        // Skips a connection whose engine file handle cannot be had or has no method table.
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
            !file->pMethods)
            continue;
        if (path == *main) return database_reader(path, file);
        // The index goes through the engine only in WAL mode, and only with a method table new
        // enough to have the shared-memory calls.
        if (path == *main + "-shm" && in_wal_mode(db) && file->pMethods->iVersion >= 2 &&
            file->pMethods->xShmMap)
            return index_reader(path, file);
    }
    return plain_reader(path);
}

}  // namespace

Reply read_engine_file(const Databases& databases, const std::string& path, const std::string& given,
                       std::optional<std::pair<std::uint64_t, std::uint64_t>> range) {
    auto source = engine_source(databases, path);
    if (auto* e = std::get_if<Error>(&source)) return Reply::error(e->message);
    auto& reader = std::get<FileReader>(source);
    if (range) {
        const auto [offset, length] = *range;
        // The range is clipped to the file: with size 100, offset 90 and length 50, end is 100 and
        // 10 bytes come back; an offset at or past the size gives no bytes.
        const std::uint64_t end = std::min(reader.size, offset + std::min(length, reader.size));
        Bytes out(offset < end ? static_cast<std::size_t>(end - offset) : 0);
        if (auto e = reader.read(out.data(), out.size(), offset)) return Reply::error(e->message);
        return Reply::bytes(std::move(out));
    }
    // The whole file is copied into an anonymous memory file sized to the reader's size; the reply
    // carries it as a descriptor together with that size.
    UniqueFd fd(::memfd_create("ov-sql-file", MFD_CLOEXEC));
    if (fd.get() < 0 || ::ftruncate(fd.get(), static_cast<off_t>(reader.size)) != 0)
        return Reply::error("failed to read " + given + ": " + std::strerror(errno));
    // An empty file skips the mapping, which cannot have length zero; the memory file then stays
    // empty.
    if (reader.size > 0) {
        void* mapped = ::mmap(nullptr, reader.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
        if (mapped == MAP_FAILED)
            return Reply::error("failed to read " + given + ": " + std::strerror(errno));
        auto e = reader.read(static_cast<std::uint8_t*>(mapped), reader.size, 0);
        ::munmap(mapped, reader.size);
        if (e) return Reply::error(e->message);
    }
    // release hands the descriptor to the reply, so `fd` does not close it here.
    return Reply::file(Json{{"size", reader.size}}, fd.release());
}

}  // namespace ov
