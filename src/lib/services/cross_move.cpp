/*
 * Moves a file, folder or symbolic link to another file system. The source is copied into a
 * temporary entry beside the destination, synced, and renamed into place. Regular files are copied
 * byte by byte with fsync, links are recreated from their targets, and folders are walked through
 * copy_entry and copy_tree, which call each other. Every step returns 0 or an errno value, and the
 * first failure stops the work. The source is removed only after the rename and a sync of the
 * destination's parent folder.
 */
#include "services/cross_move.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "services/file_io.hpp"

namespace ov {

namespace {

namespace fs = std::filesystem;

// Copies the bytes of the open file `in` to `out` and syncs them.
int copy_bytes(int in, int out) {
    // A single 1 MiB buffer is reused for every read.
    std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            // An interrupted read is retried rather than reported.
            if (errno == EINTR) continue;
            return errno;
        }
        if (const int err = write_all(out, buffer.data(), static_cast<std::size_t>(n)); err != 0) return err;
    }
    // The data is synced here so that it reaches the disk before any rename makes it visible.
    return ::fsync(out) == 0 ? 0 : errno;
}

int copy_file(const std::string& from, const std::string& to, mode_t mode) {
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (in.get() < 0) return errno;
    // O_EXCL makes creation fail if the name already exists, so nothing inside the copied tree is
    // overwritten.
    UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode & 07777));
    if (out.get() < 0) return errno;
    if (const int err = copy_bytes(in.get(), out.get()); err != 0) return err;
    // close's result is returned because close can report a failed write.
    return out.close();
}

int copy_link(const std::string& from, const std::string& to) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(from, ec);
    if (ec) return ec.value();
    return ::symlink(target.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Declared ahead because copy_entry and copy_tree recurse into each other.
int copy_tree(const std::string& from, const std::string& to);

// One entry of a folder being copied, by what it is itself (links are copied as links).
int copy_entry(const std::string& from, const std::string& to) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return errno;
    if (S_ISREG(st.st_mode)) return copy_file(from, to, st.st_mode);
    if (S_ISLNK(st.st_mode)) return copy_link(from, to);
    if (S_ISDIR(st.st_mode)) {
        // The folder is created with the source's permission bits before its contents are copied
        // into it.
        if (::mkdir(to.c_str(), st.st_mode & 07777) != 0) return errno;
        return copy_tree(from, to);
    }
    // A device, pipe or socket has no bytes to carry over.
    return EXDEV;
}

// The contents of the folder `from` into the existing folder `to`.
int copy_tree(const std::string& from, const std::string& to) {
    std::error_code ec;
    // An error from opening or advancing the iterator ends the loop and is returned below.
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (const int err = copy_entry(from + "/" + name, to + "/" + name); err != 0) return err;
    }
    return ec ? ec.value() : 0;
}

int sync_folder(const std::string& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return errno;
    return ::fsync(fd.get()) == 0 ? 0 : errno;
}

// Removes what a move left of its source; the move itself is done by then.
int remove_source(const std::string& from, bool folder) {
    // Files and links are unlinked. A link is never a folder here, so the link itself is removed
    // and its target is left alone.
    if (!folder) return ::unlink(from.c_str()) == 0 ? 0 : errno;
    std::error_code ec;
    fs::remove_all(from, ec);
    return ec.value();
}

}  // namespace

int move_across_file_systems(const std::string& from, const std::string& to,
                             const std::shared_ptr<TempRegister>& temps) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return errno;
    const fs::path target(to);
    const std::string parent = target.parent_path().string();
    std::string temporary;
    int err = 0;
    if (S_ISREG(st.st_mode)) {
        TempFile tmp = temp_beside(to, temps);
        if (tmp.fd.get() < 0) return errno;
        UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        err = in.get() < 0 ? errno : copy_bytes(in.get(), tmp.fd.get());
        // The temporary file was created with its own mode, so it is given the source's permission
        // bits.
        if (err == 0 && ::fchmod(tmp.fd.get(), st.st_mode & 07777) != 0) err = errno;
        // The descriptor is always closed, but its error is kept only when nothing failed earlier.
        if (const int close_err = tmp.fd.close(); err == 0) err = close_err;
        if (err == 0 && ::rename(tmp.path.c_str(), to.c_str()) != 0) err = errno;
        if (err != 0) {
            ::unlink(tmp.path.c_str());
            return err;
        }
    } else {
        // The folder or link under the name a temporary file beside `to` would have.
        temporary = (target.parent_path() / ("." + target.filename().string() + ".ov-XXXXXX")).string();
        // mkdtemp fills in the XXXXXX in place, so `temporary` holds the real name afterwards.
        if (!::mkdtemp(temporary.data())) return errno;
        if (S_ISDIR(st.st_mode)) {
            err = ::chmod(temporary.c_str(), st.st_mode & 07777) == 0 ? copy_tree(from, temporary) : errno;
        } else if (S_ISLNK(st.st_mode)) {
            ::rmdir(temporary.c_str());
            err = copy_link(from, temporary);
        } else {
            err = EXDEV;
        }
        // Only folders are synced here, because a file's bytes were already synced in copy_bytes.
        if (err == 0 && S_ISDIR(st.st_mode)) err = sync_folder(temporary);
        if (err == 0 && ::rename(temporary.c_str(), to.c_str()) != 0) err = errno;
        if (err != 0) {
            std::error_code ec;
            fs::remove_all(temporary, ec);
            return err;
        }
    }
    // The parent is synced so the rename is durable before the source is deleted.
    if (const int synced = sync_folder(parent); synced != 0) return synced;
    // If this removal fails, `to` is already in place, but the error is still returned.
    return remove_source(from, S_ISDIR(st.st_mode));
}

}  // namespace ov
