#include "services/fs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "services/args.hpp"
#include "text/percent.hpp"
#include "text/utf8.hpp"

namespace ov {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kWorkers = 4;

std::string os_message(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

std::string os_message(const std::error_code& ec) {
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

std::string failure(std::string_view what, std::string_view path, const std::string& os) {
    return std::string(what) + std::string(path) + " with error: " + os;
}

class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the error, which can be the first sign of a failed write.
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int fd_;
};

Reply exists(const std::string& real) {
    struct stat st {};
    return Reply::value(::stat(real.c_str(), &st) == 0);
}

Reply make_dir(std::string_view path, const std::string& real, bool recursive) {
    constexpr std::string_view what = "failed to create directory at path: ";
    if (recursive) {
        std::error_code ec;
        fs::create_directories(real, ec);
        if (ec) return Reply::error(failure(what, path, os_message(ec)));
        return Reply::value(nullptr);
    }
    if (::mkdir(real.c_str(), 0777) != 0) return Reply::error(failure(what, path, os_message(errno)));
    return Reply::value(nullptr);
}

Reply read_dir(std::string_view path, const std::string& real) {
    constexpr std::string_view what = "failed to read directory at path: ";
    std::error_code ec;
    fs::directory_iterator it(real, ec);
    if (ec) return Reply::error(failure(what, path, os_message(ec)));
    Json entries = Json::array();
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const auto& entry = *it;
        std::error_code type_ec;
        const auto status = entry.symlink_status(type_ec);
        entries.push_back(Json{
            // A name the operating system gave that is not UTF-8 is shown with U+FFFD in
            // place of the broken bytes rather than failing the whole listing.
            {"name", repaired_utf8(entry.path().filename().string())},
            {"isDirectory", !type_ec && fs::is_directory(status)},
            {"isFile", !type_ec && fs::is_regular_file(status)},
            {"isSymlink", !type_ec && fs::is_symlink(status)},
        });
    }
    if (ec) return Reply::error(failure(what, path, os_message(ec)));
    return Reply::value(std::move(entries));
}

Reply read_file(std::string_view path, const std::string& real) {
    constexpr std::string_view open_failed = "failed to open file at path: ";
    UniqueFd fd(::open(real.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return Reply::error(failure(open_failed, path, os_message(errno)));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        return Reply::error(failure("failed to get metadata of path: ", path, os_message(errno)));
    }
    // Read straight into the reply, sized by what the file holds now; a file
    // that grows meanwhile is read on to its end.
    Bytes data(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : std::size_t{64} << 10);
    std::size_t filled = 0;
    for (;;) {
        if (filled == data.size()) data.resize(data.size() * 2);
        const ssize_t n = ::read(fd.get(), data.data() + filled, data.size() - filled);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Reading a folder fails only here; to the page it cannot be opened as a file.
            return Reply::error(failure(open_failed, path, os_message(errno)));
        }
        filled += static_cast<std::size_t>(n);
    }
    data.resize(filled);
    return Reply::bytes(std::move(data));
}

// Read before any thread exists: umask can only be read by setting it.
const mode_t kUmask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}();

// Writes everything to an open descriptor; returns 0 or the error number.
int write_all(int fd, const Bytes& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

Reply write_file(std::string_view path, const std::string& real, const Bytes& data, bool append) {
    constexpr std::string_view write_failed = "failed to write bytes to file at path: ";
    constexpr std::string_view open_failed = "failed to open file at path: ";
    if (append) {
        // Adds to the end in place: a file written piece by piece is only ever whole once its caller
        // says so, so there is no earlier content to keep safe.
        UniqueFd fd(::open(real.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
        if (fd.get() < 0) return Reply::error(failure(open_failed, path, os_message(errno)));
        int err = write_all(fd.get(), data);
        if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
        if (const int close_err = fd.close(); err == 0) err = close_err;
        if (err != 0) return Reply::error(failure(write_failed, path, os_message(err)));
        return Reply::value(nullptr);
    }
    struct stat st {};
    const bool exists = ::lstat(real.c_str(), &st) == 0;
    // A regular file (or a new one) is replaced through a sibling temporary file,
    // so a write that fails part-way (a full disk) leaves the old file whole.
    // Devices and pipes can only be written in place.
    if (!exists || S_ISREG(st.st_mode)) {
        const fs::path target(real);
        std::string tmp = (target.parent_path() / ("." + target.filename().string() + ".ov-XXXXXX")).string();
        UniqueFd fd(::mkstemp(tmp.data()));
        if (fd.get() >= 0) {
            ::fchmod(fd.get(), exists ? (st.st_mode & 07777) : (0666 & ~kUmask));
            int err = write_all(fd.get(), data);
            if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
            if (const int close_err = fd.close(); err == 0) err = close_err;
            if (err == 0 && ::rename(tmp.c_str(), real.c_str()) != 0) err = errno;
            if (err != 0) {
                ::unlink(tmp.c_str());
                return Reply::error(failure(write_failed, path, os_message(err)));
            }
            return Reply::value(nullptr);
        }
        // A folder we may not create files in, holding a file we may write:
        // fall back to writing in place.
    }
    UniqueFd fd(::open(real.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return Reply::error(failure(open_failed, path, os_message(errno)));
    if (const int err = write_all(fd.get(), data); err != 0)
        return Reply::error(failure(write_failed, path, os_message(err)));
    if (const int err = fd.close(); err != 0)
        return Reply::error(failure(write_failed, path, os_message(err)));
    return Reply::value(nullptr);
}

Reply rename_path(std::string_view from, const std::string& real_from, std::string_view to,
                  const std::string& real_to) {
    if (::rename(real_from.c_str(), real_to.c_str()) != 0) {
        return Reply::error("failed to rename old path: " + std::string(from) +
                            " to new path: " + std::string(to) + " with error: " + os_message(errno));
    }
    return Reply::value(nullptr);
}

Reply remove_path(std::string_view path, const std::string& real, bool recursive) {
    constexpr std::string_view what = "failed to remove path: ";
    struct stat st {};
    if (::lstat(real.c_str(), &st) != 0) {
        return Reply::error(failure("failed to get metadata of path: ", path, os_message(errno)));
    }
    if (S_ISDIR(st.st_mode)) {
        if (recursive) {
            std::error_code ec;
            fs::remove_all(real, ec);
            if (ec) return Reply::error(failure(what, path, os_message(ec)));
        } else if (::rmdir(real.c_str()) != 0) {
            return Reply::error(failure(what, path, os_message(errno)));
        }
    } else if (::unlink(real.c_str()) != 0) {
        return Reply::error(failure(what, path, os_message(errno)));
    }
    return Reply::value(nullptr);
}

// The body of write_file: raw bytes, or the bytes as a JSON array of numbers.
std::optional<Bytes> write_body(Request& req) {
    if (req.body) return std::move(*req.body);
    if (!req.args.is_array()) return std::nullopt;
    Bytes out;
    out.reserve(req.args.size());
    for (const auto& v : req.args) {
        if (!v.is_number_integer()) return std::nullopt;
        const auto byte = v.get<std::int64_t>();
        if (byte < 0 || byte > 255) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(byte));
    }
    return out;
}

}  // namespace

FsService::FsService(std::shared_ptr<const FileScope> scope) : scope_(std::move(scope)), pool_(kWorkers) {}

void FsService::handle(std::string_view command, Request req, Respond respond) {
    enum class Op { exists, mkdir, read_dir, read_file, write_file, rename, remove };
    Op op;
    if (command == "exists") {
        op = Op::exists;
    } else if (command == "mkdir") {
        op = Op::mkdir;
    } else if (command == "read_dir") {
        op = Op::read_dir;
    } else if (command == "read_file") {
        op = Op::read_file;
    } else if (command == "write_file") {
        op = Op::write_file;
    } else if (command == "rename") {
        op = Op::rename;
    } else if (command == "remove") {
        op = Op::remove;
    } else {
        respond(Reply::error(not_found(req.cmd)));
        return;
    }

    std::string path;
    std::string new_path;
    bool recursive = false;
    bool append = false;
    Bytes data;
    if (op == Op::write_file) {
        auto body = write_body(req);
        if (!body) {
            respond(Reply::error("unexpected invoke body"));
            return;
        }
        data = std::move(*body);
        const auto header = req.headers.find("path");
        if (header == req.headers.end()) {
            respond(Reply::error("missing file path"));
            return;
        }
        path = percent_decode(header->second);
        if (!is_valid_utf8(path)) {
            respond(Reply::error("path is not a valid UTF-8"));
            return;
        }
        // Without `append` the file is created or replaced whole. Text that does not parse means
        // defaults.
        if (const auto options = req.headers.find("options"); options != req.headers.end()) {
            const auto parsed = Json::parse(options->second, nullptr, false);
            if (parsed.is_object()) {
                const auto it = parsed.find("append");
                append = it != parsed.end() && it->is_boolean() && it->get<bool>();
            }
        }
    } else if (op == Op::rename) {
        Args args(command, req.args);
        path = args.string("oldPath");
        new_path = args.string("newPath");
        if (args.error()) {
            respond(Reply::error(*args.error()));
            return;
        }
    } else {
        Args args(command, req.args);
        path = args.string("path");
        if (op == Op::mkdir || op == Op::remove)
            recursive = args.flag(args.object("options"), "recursive", "options");
        if (args.error()) {
            respond(Reply::error(*args.error()));
            return;
        }
    }

    pool_.post([scope = scope_, cmd = req.cmd, op, path = std::move(path), new_path = std::move(new_path),
                recursive, append, data = std::move(data), respond = std::move(respond)]() mutable {
        Reply reply = Reply::value(nullptr);
        try {
            // Removing or renaming a link acts on the link itself, so it is judged where it stands.
            const bool on_link = op == Op::remove || op == Op::rename;
            const auto real = scope->admit(path, on_link ? LastLink::keep : LastLink::follow);
            const auto real_new = op == Op::rename ? scope->admit(new_path, LastLink::keep) : std::nullopt;
            if (!real) {
                reply = Reply::error(forbidden_path(path));
            } else if (op == Op::rename && !real_new) {
                reply = Reply::error(forbidden_path(new_path));
            } else {
                switch (op) {
                    case Op::exists:
                        reply = exists(*real);
                        break;
                    case Op::mkdir:
                        reply = make_dir(path, *real, recursive);
                        break;
                    case Op::read_dir:
                        reply = read_dir(path, *real);
                        break;
                    case Op::read_file:
                        reply = read_file(path, *real);
                        break;
                    case Op::write_file:
                        reply = write_file(path, *real, data, append);
                        break;
                    case Op::rename:
                        reply = rename_path(path, *real, new_path, *real_new);
                        break;
                    case Op::remove:
                        reply = remove_path(path, *real, recursive);
                        break;
                }
            }
        } catch (const std::exception& e) {
            reply = Reply::error(e.what());
        } catch (...) {
            reply = Reply::error("unknown error while handling " + cmd);
        }
        respond(std::move(reply));
    });
}

void register_fs_service(ServiceRegistry& registry, std::shared_ptr<const FileScope> scope) {
    registry.add(std::make_shared<FsService>(std::move(scope)));
}

}  // namespace ov
