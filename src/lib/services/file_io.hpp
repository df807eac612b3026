#pragma once
// Descriptor handling shared by the file service's whole-file and part writes.

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "services/temp_register.hpp"

namespace ov {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    // Hands the descriptor to a new owner.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now and reports the error, which can be the first sign of a failed write.
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Writes all `size` bytes at `offset`, or at the current position when
// `offset` is negative; returns 0 or the error number.
int write_all(int fd, const std::uint8_t* data, std::size_t size, off_t offset = -1);

// A new temporary file beside `real` (".name.ov-XXXXXX", the name the page's
// sweep knows), with the permissions the file has now or a new file would get.
// The descriptor is negative when the folder takes no new files. Listed in
// `temps` (when given) until the TempFile goes, which is after its file was
// renamed or removed.
struct TempFile {
    UniqueFd fd;
    std::string path;
    TempListing listing;
};
TempFile temp_beside(const std::string& real, const std::shared_ptr<TempRegister>& temps = nullptr);

std::string os_message(int err);

}  // namespace ov
