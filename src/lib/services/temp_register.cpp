/*
 * Records the temporary files this process writes so a later start can delete those a killed
 * process left behind. Each process keeps one list file in folder_, "writes-XXXXXX.list", under an
 * exclusive flock for as long as it is open; add appends a JSON line with a path and its device
 * and inode, and remove appends a removal or empties the list. sweep skips every list still
 * locked, replays each unlocked one through listed_in, deletes each listed file that is still the
 * same file, then deletes the list. TempListing ties one entry to a scope, and paths under
 * data_folder_ are never listed.
 */
#include "services/temp_register.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string_view>
#include <utility>

#include "bridge/json_text.hpp"
#include "services/file_io.hpp"

namespace ov {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kListSuffix = ".list";
constexpr std::string_view kNewPrefix = ".new-";

// Device and inode of a listed file, so a file created at that path since the listing is never
// deleted.
struct Identity {
    dev_t dev;
    ino_t ino;
};

bool alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What a list holds: each path added and not removed since, with the file it was.
std::map<std::string, Identity> listed_in(const std::string& text) {
    std::map<std::string, Identity> listed;
    std::size_t at = 0;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        // A line cut off by a killed process was never whole: its write had not begun.
        if (end == std::string::npos) break;
        Json line;
        // A line that does not read as a JSON object is skipped by the check below.
        parse_json(std::string_view(text).substr(at, end - at), line);
        at = end + 1;
        if (!line.is_object()) continue;
        const auto added = line.find("add");
        const auto removed = line.find("remove");
        if (added != line.end() && added->is_string()) {
            const auto dev = line.find("dev");
            const auto ino = line.find("ino");
            if (dev == line.end() || ino == line.end() || !dev->is_number_unsigned() ||
                !ino->is_number_unsigned())
                continue;
            // A later add of the same path replaces the identity of the earlier one.
            listed[added->get<std::string>()] = {static_cast<dev_t>(dev->get<std::uint64_t>()),
                                                 static_cast<ino_t>(ino->get<std::uint64_t>())};
        } else if (removed != line.end() && removed->is_string()) {
            listed.erase(removed->get<std::string>());
        }
    }
    return listed;
}

// Removes the file at `path` if it still is the listed temporary file.
bool remove_leftover(const std::string& path, const Identity& was) {
    const fs::path p(path);
    // Only absolute paths with a temporary name qualify, so a list line naming any other file is
    // left alone.
    if (!p.is_absolute() || !is_temp_name(p.filename().string())) return false;
    // Working relative to the opened parent with AT_SYMLINK_NOFOLLOW means the file checked is the
    // one unlinked and is not reached through a link at its end.
    const UniqueFd dir(::open(p.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return false;
    const std::string name = p.filename().string();
    struct stat st {};
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISREG(st.st_mode) || st.st_dev != was.dev || st.st_ino != was.ino) return false;
    return ::unlinkat(dir.get(), name.c_str(), 0) == 0;
}

// Stops at end of file or at the first read error other than EINTR, returning whatever was read up
// to then.
std::string read_all(int fd) {
    std::string text;
    char buf[8192];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace

// Matches a leading dot, at least one character, ".ov-" and six letters or digits: ".a.ov-Ab12Cd",
// 12 characters, is the shortest that passes.
bool is_temp_name(const std::string& name) {
    constexpr std::string_view tail = ".ov-";
    constexpr std::size_t random = 6;
    if (name.size() < 2 + tail.size() + random || name.front() != '.') return false;
    const std::size_t tail_at = name.size() - random - tail.size();
    if (name.compare(tail_at, tail.size(), tail) != 0) return false;
    for (std::size_t i = name.size() - random; i < name.size(); ++i)
        if (!alnum(name[i])) return false;
    return true;
}

// Canonicalised so lists compares resolved paths; when that fails the text is kept as given.
TempRegister::TempRegister(std::string folder, std::string data_folder) : folder_(std::move(folder)) {
    std::error_code ec;
    data_folder_ = fs::weakly_canonical(data_folder, ec).string();
    if (ec) data_folder_ = std::move(data_folder);
}

TempRegister::~TempRegister() {
    if (fd_ < 0) return;
    // A list that still names files is kept for the next start's sweep; closing the descriptor
    // releases its lock.
    if (live_.empty()) ::unlink(list_path_.c_str());
    ::close(fd_);
}

std::size_t TempRegister::sweep() {
    std::size_t removed = 0;
    DIR* dir = ::opendir(folder_.c_str());
    if (dir == nullptr) return 0;
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const bool list = name.size() > kListSuffix.size() && name.ends_with(kListSuffix);
        const bool unnamed = name.starts_with(kNewPrefix);
        // Skips everything but lists and half-made ".new-" files, and this process's own list.
        if ((!list && !unnamed) || (list_path_.ends_with("/" + name))) continue;
        const UniqueFd fd(::openat(dir_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.get() < 0) continue;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A process that is still running holds the lock on its list.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // An unlocked ".new-" file belongs to a process that died before renaming it, so it is
        // only deleted.
        if (list) {
            for (const auto& [path, was] : listed_in(read_all(fd.get())))
                if (remove_leftover(path, was)) ++removed;
        }
        ::unlinkat(dir_fd, name.c_str(), 0);
    }
    ::closedir(dir);
    return removed;
}

// With no data folder every path is listed; with "/d", "/d" and "/d/x" are not listed while "/dx"
// is.
bool TempRegister::lists(const std::string& path) const {
    if (data_folder_.empty()) return true;
    return !(path == data_folder_ || path.starts_with(data_folder_ + "/"));
}

bool TempRegister::open_list() {
    if (fd_ >= 0) return true;
    // A failure is final: later calls give up at once without retrying.
    if (failed_) return false;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    int err = ec ? ec.value() : 0;
    // Made under a name the sweep of another start leaves alone, locked, and
    // only then given its list name; a sweep that took the new file between
    // its making and its lock has removed it, and the next try makes another.
    for (int attempt = 0; err == 0 && attempt < 3; ++attempt) {
        std::string made = folder_ + "/" + std::string(kNewPrefix) + "XXXXXX";
        // O_APPEND makes every write land at the current end, including after remove truncates the
        // file to zero.
        UniqueFd fd(::mkostemp(made.data(), O_CLOEXEC | O_APPEND));
        if (fd.get() < 0) {
            err = errno;
            break;
        }
        if (::flock(fd.get(), LOCK_EX) != 0) {
            err = errno;
            ::unlink(made.c_str());
            break;
        }
        // The list takes mkostemp's six characters: ".new-Ab12Cd" becomes "writes-Ab12Cd.list".
        const std::string list =
            folder_ + "/writes-" + made.substr(made.size() - 6) + std::string(kListSuffix);
        if (::rename(made.c_str(), list.c_str()) != 0) {
            err = errno;
            // ENOENT means another start's sweep deleted the new file before the rename, so
            // another is made; after three such tries err is still 0 and the message reports
            // EAGAIN.
            if (err == ENOENT) err = 0;
            continue;
        }
        fd_ = fd.release();
        list_path_ = list;
        return true;
    }
    failed_ = true;
    std::cerr << "cannot list the temporary files of writes in " << folder_ << ": "
              << os_message(err == 0 ? EAGAIN : err) << "; a write killed halfway leaves its file behind\n";
    return false;
}

// failed_ makes the write error print only once, while later lines are still written to the open
// list.
void TempRegister::append(const std::string& line) {
    // Appended without a sync: the list only has to outlive a killed process,
    // and the page cache does.
    if (write_all(fd_, reinterpret_cast<const std::uint8_t*>(line.data()), line.size()) != 0 && !failed_) {
        failed_ = true;
        std::cerr << "cannot write the list of temporary files " << list_path_ << ": " << os_message(errno)
                  << "\n";
    }
}

void TempRegister::add(const std::string& path, int fd) {
    if (!lists(path)) return;
    struct stat st {};
    // The file is identified by its descriptor, so the recorded identity is that of the file
    // actually being written.
    if (::fstat(fd, &st) != 0) return;
    const std::lock_guard lock(mutex_);
    if (!open_list()) return;
    append(Json{{"add", path},
                {"dev", static_cast<std::uint64_t>(st.st_dev)},
                {"ino", static_cast<std::uint64_t>(st.st_ino)}}
               .dump(-1, ' ', false, Json::error_handler_t::replace) +
           "\n");
    // Recorded as live even when the write failed, so remove still keeps its count.
    live_.insert(path);
}

void TempRegister::remove(const std::string& path) {
    const std::lock_guard lock(mutex_);
    if (live_.erase(path) == 0 || fd_ < 0) return;
    // Nothing listed: the list starts again empty rather than growing for the whole run.
    if (live_.empty() && ::ftruncate(fd_, 0) == 0) return;
    // Reached only while other paths stay live, or when truncation failed.
    append(Json{{"remove", path}}.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
}

TempListing::TempListing(std::shared_ptr<TempRegister> temps, const std::string& path, int fd)
    : temps_(std::move(temps)), path_(path) {
    // temps_ is kept only for a path that is listed, so drop does nothing for any other.
    if (!temps_ || !temps_->lists(path)) {
        temps_.reset();
        return;
    }
    temps_->add(path_, fd);
}

TempListing::~TempListing() {
    drop();
}

TempListing::TempListing(TempListing&& other) noexcept
    : temps_(std::move(other.temps_)), path_(std::move(other.path_)) {
    // The moved-from listing holds no register, so its destructor removes nothing.
    other.temps_.reset();
}

TempListing& TempListing::operator=(TempListing&& other) noexcept {
    if (this != &other) {
        // The entry this listing held is removed before it takes over the other's.
        drop();
        temps_ = std::move(other.temps_);
        path_ = std::move(other.path_);
        other.temps_.reset();
    }
    return *this;
}

void TempListing::drop() {
    if (!temps_) return;
    temps_->remove(path_);
    temps_.reset();
}

}  // namespace ov
