#include "archive_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::sync {
namespace fs = std::filesystem;

IncomingFile::~IncomingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!taken_) ::unlink(path_.c_str());
}

bool IncomingFile::write(const char* data, std::size_t size) {
    // Small enough that many uploads at once stay within little memory.
    constexpr std::size_t kBuffer = std::size_t{256} << 10;
    if (buffer_.size() + size > kBuffer && !flush()) return false;
    // A piece as large as the buffer goes to the file as it is.
    if (size >= kBuffer) {
        size_ += size;
        return put(data, size);
    }
    if (buffer_.capacity() < kBuffer) buffer_.reserve(kBuffer);
    buffer_.insert(buffer_.end(), data, data + size);
    size_ += size;
    return buffer_.size() < kBuffer || flush();
}

bool IncomingFile::flush() {
    if (!put(buffer_.data(), buffer_.size())) return false;
    buffer_.clear();
    return true;
}

// The last `size` bytes of the file so far.
bool IncomingFile::put(const char* data, std::size_t size) {
    if (const int failed = write_all(fd_, data, size)) {
        error_ = failed;
        return false;
    }
    // Start writing this piece to the disk now, so the sync at the end has
    // little left to wait for.
    auto end = static_cast<off_t>(size_);
    auto length = static_cast<off_t>(size);
    ::sync_file_range(fd_, end - length, length, SYNC_FILE_RANGE_WRITE);
    return true;
}

bool IncomingFile::finish() {
    if (!flush()) return false;
    if (::fsync(fd_) == 0) return true;
    error_ = errno;
    return false;
}

bool IncomingFile::place(const fs::path& to) {
    if (::rename(path_.c_str(), to.c_str()) != 0) return false;
    taken_ = true;
    return sync_directory(to.parent_path());
}

OpenFile::~OpenFile() {
    ::close(fd_);
}

std::ptrdiff_t OpenFile::read(std::uint64_t offset, char* data, std::size_t size) {
    for (;;) {
        ssize_t n = ::pread(fd_, data, size, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR) return n;
    }
}

std::unique_ptr<OpenFile> open_file(const fs::path& path, const std::string& filename) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int failed = errno;
        ::close(fd);
        errno = failed;
        return nullptr;
    }
    return std::make_unique<OpenFile>(fd, static_cast<std::uint64_t>(st.st_size), filename);
}

bool sync_directory(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace ov::sync
