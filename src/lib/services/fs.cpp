#include "services/fs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>

#include "services/args.hpp"
#include "services/file_io.hpp"
#include "services/part_writes.hpp"
#include "text/percent.hpp"
#include "text/utf8.hpp"

namespace ov {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kWorkers = 4;

// Beside the error-number form, which this one would hide.
using ov::os_message;
std::string os_message(const std::error_code& ec) {
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

std::string failure(std::string_view what, std::string_view path, const std::string& os) {
    return std::string(what) + std::string(path) + " with error: " + os;
}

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

// `length` bytes from `offset` (fewer at the end of the file), or everything
// from `offset` on without a length.
constexpr std::string_view kOpenFailed = "failed to open file at path: ";

// Opens the file for reading and looks at what it is; a failure is the page's answer.
std::optional<Reply> open_for_reading(std::string_view path, const std::string& real, UniqueFd& fd,
                                      struct stat& st) {
    fd = UniqueFd(::open(real.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return Reply::error(failure(kOpenFailed, path, os_message(errno)));
    if (::fstat(fd.get(), &st) != 0) {
        return Reply::error(failure("failed to get metadata of path: ", path, os_message(errno)));
    }
    return std::nullopt;
}

Reply read_file(std::string_view path, const std::string& real, std::uint64_t offset,
                std::optional<std::uint64_t> length) {
    UniqueFd fd(-1);
    struct stat st {};
    if (auto failed = open_for_reading(path, real, fd, st)) return *failed;
    // Read straight into the reply, sized by what the file holds now; a file
    // that grows meanwhile is read on to its end (or to the length asked for).
    const std::uint64_t limit = length.value_or(std::numeric_limits<std::uint64_t>::max());
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
    const std::uint64_t held = size > offset ? size - offset : 0;
    Bytes data(static_cast<std::size_t>(std::min(limit, held > 0 ? held + 1 : std::uint64_t{64} << 10)));
    std::size_t filled = 0;
    while (filled < limit) {
        if (filled == data.size())
            data.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, data.size() * 2)));
        const ssize_t n = ::pread(fd.get(), data.data() + filled, data.size() - filled,
                                  static_cast<off_t>(offset + filled));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Reading a folder fails only here; to the page it cannot be opened as a file.
            return Reply::error(failure(kOpenFailed, path, os_message(errno)));
        }
        filled += static_cast<std::size_t>(n);
    }
    data.resize(filled);
    return Reply::bytes(std::move(data));
}

Reply write_file(std::string_view path, const std::string& real, const Bytes& data, bool append,
                 const std::shared_ptr<TempRegister>& temps) {
    constexpr std::string_view write_failed = "failed to write bytes to file at path: ";
    constexpr std::string_view open_failed = "failed to open file at path: ";
    if (append) {
        // Adds to the end in place: a file written piece by piece is only ever whole once its caller
        // says so, so there is no earlier content to keep safe.
        UniqueFd fd(::open(real.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
        if (fd.get() < 0) return Reply::error(failure(open_failed, path, os_message(errno)));
        int err = write_all(fd.get(), data.data(), data.size());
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
        TempFile tmp = temp_beside(real, temps);
        if (tmp.fd.get() >= 0) {
            int err = write_all(tmp.fd.get(), data.data(), data.size());
            if (err == 0 && ::fsync(tmp.fd.get()) != 0) err = errno;
            if (const int close_err = tmp.fd.close(); err == 0) err = close_err;
            if (err == 0 && ::rename(tmp.path.c_str(), real.c_str()) != 0) err = errno;
            if (err != 0) {
                ::unlink(tmp.path.c_str());
                return Reply::error(failure(write_failed, path, os_message(err)));
            }
            return Reply::value(nullptr);
        }
        // A folder we may not create files in, holding a file we may write:
        // fall back to writing in place.
    }
    UniqueFd fd(::open(real.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return Reply::error(failure(open_failed, path, os_message(errno)));
    if (const int err = write_all(fd.get(), data.data(), data.size()); err != 0)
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

// A byte count or offset the page sent: a whole number no larger than a
// script's safe integers.
std::optional<std::uint64_t> count_of(const Json& v) {
    constexpr std::uint64_t kLargest = (std::uint64_t{1} << 53) - 1;
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        if (n <= kLargest) return n;
    } else if (v.is_number_integer() && v.get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(v.get<std::int64_t>());
    }
    return std::nullopt;
}

std::optional<std::uint64_t> count_of(const std::string& text) {
    if (text.empty() || text.size() > 16 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return count_of(Json(std::stoull(text)));
}

// A count among the arguments, kept as an argument error when it is not one.
std::optional<std::uint64_t> count_arg(Args& args, const Json* object, std::string_view key,
                                       std::string_view where, bool required) {
    const Json* v = nullptr;
    if (object) {
        const auto it = object->find(key);
        if (it != object->end() && !it->is_null()) v = &*it;
    }
    if (!v) {
        if (required) args.fail(where, "missing required key " + std::string(key));
        return std::nullopt;
    }
    auto n = count_of(*v);
    if (!n) args.fail(where, "invalid value for " + std::string(key) + ", expected a whole number of bytes");
    return n;
}

// A regular file's size and a token that changes whenever its content may
// have: a file read in several ranges is one reading of it only if the token
// is the same before and after.
// A token that changes whenever the file's content may have.
std::string version_of(const struct stat& st) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

Json stat_json(const struct stat& st) {
    return Json{{"size", static_cast<std::uint64_t>(st.st_size)}, {"version", version_of(st)}};
}

Reply stat_file(std::string_view path, const std::string& real) {
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0) {
        return Reply::error(failure("failed to get metadata of path: ", path, os_message(errno)));
    }
    if (!S_ISREG(st.st_mode))
        return Reply::error(failure("failed to open file at path: ", path, "not a regular file"));
    return Reply::value(stat_json(st));
}

// The file itself, opened for reading, for the page to read at its own pace
// without the bytes crossing the bridge; with what stat answers of it.
Reply open_read(std::string_view path, const std::string& real) {
    UniqueFd fd(-1);
    struct stat st {};
    if (auto failed = open_for_reading(path, real, fd, st)) return *failed;
    if (!S_ISREG(st.st_mode)) return Reply::error(failure(kOpenFailed, path, "not a regular file"));
    return Reply::file(stat_json(st), fd.release());
}

}  // namespace

FsService::FsService(std::shared_ptr<const FileScope> scope, std::shared_ptr<TempRegister> temps)
    : scope_(std::move(scope)),
      temps_(std::move(temps)),
      writes_(std::make_shared<PartWrites>(temps_)),
      pool_(kWorkers) {}

void FsService::handle(std::string_view command, Request req, Respond respond) {
    enum class Op {
        exists,
        mkdir,
        read_dir,
        read_file,
        open_read,
        stat,
        write_file,
        open_write,
        write_part,
        part_file,
        wrote_part,
        commit_write,
        abort_write,
        rename,
        remove
    };
    static const std::map<std::string_view, Op> kOps{
        {"exists", Op::exists},           {"mkdir", Op::mkdir},           {"read_dir", Op::read_dir},
        {"read_file", Op::read_file},     {"open_read", Op::open_read},   {"stat", Op::stat},
        {"write_file", Op::write_file},   {"open_write", Op::open_write}, {"write_part", Op::write_part},
        {"part_file", Op::part_file},     {"wrote_part", Op::wrote_part}, {"commit_write", Op::commit_write},
        {"abort_write", Op::abort_write}, {"rename", Op::rename},         {"remove", Op::remove},
    };
    const auto found = kOps.find(command);
    if (found == kOps.end()) {
        respond(Reply::error(not_found(req.cmd)));
        return;
    }
    const Op op = found->second;

    // Parts and commits name an open write, which was admitted when opened.
    if (op == Op::write_part || op == Op::part_file || op == Op::wrote_part || op == Op::commit_write ||
        op == Op::abort_write) {
        std::string id;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        Bytes data;
        if (op == Op::write_part) {
            if (!req.body) {
                respond(Reply::error("unexpected invoke body"));
                return;
            }
            data = std::move(*req.body);
            const auto id_header = req.headers.find("id");
            const auto offset_header = req.headers.find("offset");
            const auto parsed =
                offset_header == req.headers.end() ? std::nullopt : count_of(offset_header->second);
            if (id_header == req.headers.end() || !parsed) {
                respond(Reply::error("a file part needs the id of its write and its offset"));
                return;
            }
            id = id_header->second;
            offset = *parsed;
        } else {
            Args args(command, req.args);
            id = args.string("id");
            if (op == Op::wrote_part) {
                offset = count_arg(args, &req.args, "offset", "offset", true).value_or(0);
                length = count_arg(args, &req.args, "length", "length", true).value_or(0);
            }
            if (args.error()) {
                respond(Reply::error(*args.error()));
                return;
            }
        }
        pool_.post([writes = writes_, op, id = std::move(id), offset, length, data = std::move(data),
                    respond = std::move(respond)] {
            if (op == Op::write_part) {
                respond(writes->write(id, offset, data));
            } else if (op == Op::part_file) {
                respond(writes->file(id));
            } else if (op == Op::wrote_part) {
                respond(writes->wrote(id, offset, length));
            } else if (op == Op::commit_write) {
                respond(writes->commit(id));
            } else {
                respond(writes->abort(id));
            }
        });
        return;
    }

    std::string path;
    std::string new_path;
    bool recursive = false;
    bool append = false;
    std::uint64_t offset = 0;
    std::optional<std::uint64_t> length;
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
        if (op == Op::read_file) {
            const Json* options = args.object("options");
            offset = count_arg(args, options, "offset", "options", false).value_or(0);
            length = count_arg(args, options, "length", "options", false);
        }
        if (op == Op::open_write) length = count_arg(args, &req.args, "size", "size", true);
        if (args.error()) {
            respond(Reply::error(*args.error()));
            return;
        }
    }

    pool_.post([scope = scope_, writes = writes_, temps = temps_, cmd = req.cmd, op, path = std::move(path),
                new_path = std::move(new_path), recursive, append, offset, length, data = std::move(data),
                respond = std::move(respond)]() mutable {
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
                        reply = read_file(path, *real, offset, length);
                        break;
                    case Op::open_read:
                        reply = open_read(path, *real);
                        break;
                    case Op::stat:
                        reply = stat_file(path, *real);
                        break;
                    case Op::open_write:
                        reply = writes->open(path, *real, *length);
                        break;
                    case Op::write_file:
                        reply = write_file(path, *real, data, append, temps);
                        break;
                    case Op::rename:
                        reply = rename_path(path, *real, new_path, *real_new);
                        break;
                    case Op::remove:
                        reply = remove_path(path, *real, recursive);
                        break;
                    case Op::write_part:
                    case Op::part_file:
                    case Op::wrote_part:
                    case Op::commit_write:
                    case Op::abort_write:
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

void register_fs_service(ServiceRegistry& registry, std::shared_ptr<const FileScope> scope,
                         std::shared_ptr<TempRegister> temps) {
    registry.add(std::make_shared<FsService>(std::move(scope), std::move(temps)));
}

}  // namespace ov
