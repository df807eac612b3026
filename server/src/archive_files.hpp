#pragma once
// Archives kept as files: one being received, written under a name of its
// own and renamed into place once whole and synced, and one opened for
// sending, whose descriptor keeps the bytes readable even when a replace
// renames a new archive into place or a delete removes it meanwhile.

#include <cerrno>
#include <filesystem>
#include <vector>

#include "store.hpp"

namespace ov::sync {

// An archive being received: a temporary file, removed again unless placed.
class IncomingFile final : public IncomingArchive {
public:
    IncomingFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~IncomingFile() override;

    // Buffered: the body arrives in small pieces.
    bool write(const char* data, std::size_t size) override;
    bool finish() override;
    bool disk_full() const override { return error_ == ENOSPC || error_ == EDQUOT; }

    // Renames the finished file to `to` and syncs the folder that holds it;
    // from then on the file is no longer removed with this.
    bool place(const std::filesystem::path& to);

private:
    bool flush();
    bool put(const char* data, std::size_t size);

    std::filesystem::path path_;
    int fd_;
    int error_ = 0;
    std::vector<char> buffer_;
    bool taken_ = false;
};

class OpenFile final : public OpenArchive {
public:
    OpenFile(int fd, std::uint64_t size, std::string filename)
        : OpenArchive(size, std::move(filename)), fd_(fd) {}
    ~OpenFile() override;
    std::ptrdiff_t read(std::uint64_t offset, char* data, std::size_t size) override;
    int fd() const override { return fd_; }

private:
    int fd_;
};

// The archive at `path` opened for sending; nothing when it cannot be
// opened, with errno saying why.
std::unique_ptr<OpenFile> open_file(const std::filesystem::path& path, const std::string& filename);

// Syncs a folder, so that names made or removed in it last.
bool sync_directory(const std::filesystem::path& dir);

}  // namespace ov::sync
