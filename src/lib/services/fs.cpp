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

#include "bridge/json_text.hpp"
#include "services/args.hpp"
#include "services/cross_move.hpp"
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
                  const std::string& real_to, const std::shared_ptr<TempRegister>& temps) {
    int err = ::rename(real_from.c_str(), real_to.c_str()) == 0 ? 0 : errno;
    if (err == EXDEV) err = move_across_file_systems(real_from, real_to, temps);
    if (err != 0) {
        return Reply::error("failed to rename old path: " + std::string(from) +
                            " to new path: " + std::string(to) + " with error: " + os_message(err));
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
      pool_(kWorkers) {
    // A command whose only argument is `path`.
    const auto on_path =
        [this](std::string_view command,
               const std::function<Reply(std::string_view path, const std::string& real)>& run) -> Command {
        return [this, command, run](const Request& req, Respond respond) {
            Args args(command, req.args);
            auto path = args.string("path");
            if (args.refused(respond)) return;
            post_admitted(
                req.cmd, path, LastLink::follow,
                [path, run](const std::string& real) { return run(path, real); }, std::move(respond));
        };
    };
    // A command on `path` with an option `recursive`.
    const auto on_tree =
        [this](std::string_view command, LastLink last,
               Reply (*run)(std::string_view path, const std::string& real, bool recursive)) -> Command {
        return [this, command, last, run](const Request& req, Respond respond) {
            Args args(command, req.args);
            auto path = args.string("path");
            const bool recursive = args.flag(args.object("options"), "recursive", "options");
            if (args.refused(respond)) return;
            post_admitted(
                req.cmd, path, last,
                [path, recursive, run](const std::string& real) { return run(path, real, recursive); },
                std::move(respond));
        };
    };
    // Parts and commits name an open write, which was admitted when opened.
    const auto on_write =
        [this](std::string_view command,
               const std::function<Reply(PartWrites & writes, const std::string& id)>& run) -> Command {
        return [this, command, run](const Request& req, Respond respond) {
            Args args(command, req.args);
            auto id = args.string("id");
            if (args.refused(respond)) return;
            post(
                req.cmd, [writes = writes_, id = std::move(id), run] { return run(*writes, id); },
                std::move(respond));
        };
    };

    commands_ = {
        {"exists", on_path("exists", [](std::string_view, const std::string& real) { return exists(real); })},
        {"read_dir", on_path("read_dir", read_dir)},
        {"open_read", on_path("open_read", open_read)},
        {"stat", on_path("stat", stat_file)},
        {"mkdir", on_tree("mkdir", LastLink::follow, make_dir)},
        // Removing a link acts on the link itself, so it is judged where it stands.
        {"remove", on_tree("remove", LastLink::keep, remove_path)},
        {"read_file",
         [this](const Request& req, Respond respond) {
             Args args("read_file", req.args);
             auto path = args.string("path");
             const Json* options = args.object("options");
             const auto offset = count_arg(args, options, "offset", "options", false).value_or(0);
             const auto length = count_arg(args, options, "length", "options", false);
             if (args.refused(respond)) return;
             post_admitted(
                 req.cmd, path, LastLink::follow,
                 [path, offset, length](const std::string& real) {
                     return read_file(path, real, offset, length);
                 },
                 std::move(respond));
         }},
        {"open_write",
         [this](const Request& req, Respond respond) {
             Args args("open_write", req.args);
             auto path = args.string("path");
             const auto size = count_arg(args, &req.args, "size", "size", true);
             if (args.refused(respond)) return;
             post_admitted(
                 req.cmd, path, LastLink::follow,
                 [writes = writes_, path, size = *size](const std::string& real) {
                     return writes->open(path, real, size);
                 },
                 std::move(respond));
         }},
        {"write_file",
         [this](Request req, Respond respond) {
             auto body = write_body(req);
             if (!body) {
                 respond(Reply::error("unexpected invoke body"));
                 return;
             }
             const auto header = req.headers.find("path");
             if (header == req.headers.end()) {
                 respond(Reply::error("missing file path"));
                 return;
             }
             auto path = percent_decode(header->second);
             if (!is_valid_utf8(path)) {
                 respond(Reply::error("path is not a valid UTF-8"));
                 return;
             }
             // Without `append` the file is created or replaced whole. Text that does not parse means
             // defaults.
             bool append = false;
             if (const auto options = req.headers.find("options"); options != req.headers.end()) {
                 Json parsed;
                 parse_json(options->second, parsed);
                 if (parsed.is_object()) {
                     const auto it = parsed.find("append");
                     append = it != parsed.end() && it->is_boolean() && it->get<bool>();
                 }
             }
             post_admitted(
                 req.cmd, path, LastLink::follow,
                 [path, append, temps = temps_, data = std::move(*body)](const std::string& real) {
                     return write_file(path, real, data, append, temps);
                 },
                 std::move(respond));
         }},
        {"rename",
         [this](const Request& req, Respond respond) {
             Args args("rename", req.args);
             auto path = args.string("oldPath");
             auto new_path = args.string("newPath");
             if (args.refused(respond)) return;
             // Renaming a link acts on the link itself, so both are judged where they stand.
             post_admitted(
                 req.cmd, path, LastLink::keep,
                 [scope = scope_, temps = temps_, path, new_path](const std::string& real) {
                     const auto real_new = scope->admit(new_path, LastLink::keep);
                     if (!real_new) return Reply::error(forbidden_path(new_path));
                     return rename_path(path, real, new_path, *real_new, temps);
                 },
                 std::move(respond));
         }},
        {"write_part",
         [this](Request req, Respond respond) {
             if (!req.body) {
                 respond(Reply::error("unexpected invoke body"));
                 return;
             }
             const auto id_header = req.headers.find("id");
             const auto offset_header = req.headers.find("offset");
             const auto offset =
                 offset_header == req.headers.end() ? std::nullopt : count_of(offset_header->second);
             if (id_header == req.headers.end() || !offset) {
                 respond(Reply::error("a file part needs the id of its write and its offset"));
                 return;
             }
             post(
                 req.cmd,
                 [writes = writes_, id = id_header->second, offset = *offset, data = std::move(*req.body)] {
                     return writes->write(id, offset, data);
                 },
                 std::move(respond));
         }},
        {"wrote_part",
         [this](const Request& req, Respond respond) {
             Args args("wrote_part", req.args);
             auto id = args.string("id");
             const auto offset = count_arg(args, &req.args, "offset", "offset", true).value_or(0);
             const auto length = count_arg(args, &req.args, "length", "length", true).value_or(0);
             if (args.refused(respond)) return;
             post(
                 req.cmd,
                 [writes = writes_, id = std::move(id), offset, length] {
                     return writes->wrote(id, offset, length);
                 },
                 std::move(respond));
         }},
        {"part_file", on_write("part_file", [](PartWrites& w, const std::string& id) { return w.file(id); })},
        {"commit_write",
         on_write("commit_write", [](PartWrites& w, const std::string& id) { return w.commit(id); })},
        {"abort_write",
         on_write("abort_write", [](PartWrites& w, const std::string& id) { return w.abort(id); })},
    };
}

void FsService::post(std::string cmd, std::function<Reply()> work, Respond respond) {
    pool_.post([cmd = std::move(cmd), work = std::move(work), respond = std::move(respond)] {
        // On a worker, long after the bridge's own catch has returned.
        Reply reply = Reply::value(nullptr);
        try {
            reply = work();
        } catch (const std::exception& e) {
            reply = Reply::error(e.what());
        } catch (...) {
            reply = Reply::error("unknown error while handling " + cmd);
        }
        respond(std::move(reply));
    });
}

void FsService::post_admitted(std::string cmd, std::string path, LastLink last,
                              std::function<Reply(const std::string& real)> work, Respond respond) {
    post(
        std::move(cmd),
        [scope = scope_, path = std::move(path), last, work = std::move(work)] {
            const auto real = scope->admit(path, last);
            if (!real) return Reply::error(forbidden_path(path));
            return work(*real);
        },
        std::move(respond));
}

void register_fs_service(ServiceRegistry& registry, std::shared_ptr<const FileScope> scope,
                         std::shared_ptr<TempRegister> temps) {
    registry.add(std::make_shared<FsService>(std::move(scope), std::move(temps)));
}

}  // namespace ov
