/*
 * Low-level helpers for writing files. They turn an error number into a message that includes the
 * number, write every byte of a buffer, and create a hidden temporary file beside a target with
 * the permissions the target has or would get.
 */
#include "services/file_io.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace ov {

namespace {

// Read before any thread exists: umask can only be read by setting it.
const mode_t kUmask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}();

}  // namespace

std::string os_message(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

int write_all(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    std::size_t done = 0;
    // Short writes are continued and interrupted calls retried; with an offset, each piece goes at
    // offset plus what is already done, so the file position is left alone.
    while (done < size) {
        const ssize_t n = offset < 0
                              ? ::write(fd, data + done, size - done)
                              : ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

TempFile temp_beside(const std::string& real, const std::shared_ptr<TempRegister>& temps) {
    struct stat st {};
    const bool exists = ::lstat(real.c_str(), &st) == 0;
    const std::filesystem::path target(real);
    TempFile out;
    // "/a/deck.pdf" gives "/a/.deck.pdf.ov-XXXXXX", whose Xs mkstemp fills in place, so out.path
    // names the created file.
    out.path = (target.parent_path() / ("." + target.filename().string() + ".ov-XXXXXX")).string();
    out.fd = UniqueFd(::mkstemp(out.path.data()));
    // On failure the TempFile comes back with a negative descriptor and nothing listed.
    if (out.fd.get() < 0) return out;
    // mkstemp creates the file with mode 0600, so the mode is then set to the target's permission
    // bits, or for a new file to 0666 less the umask, which is 0644 under umask 022.
    out.listing = TempListing(temps, out.path, out.fd.get());
    ::fchmod(out.fd.get(), exists ? (st.st_mode & 07777) : (0666 & ~kUmask));
    return out;
}

}  // namespace ov
