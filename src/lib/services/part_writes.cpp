/*
 * Keeps open part writes in a map from a random id to a shared Write, all guarded by one mutex.
 * Each Write pairs the target with a temporary file, the declared size and the byte ranges claimed
 * so far. write and wrote claim a range under the lock, and write then fills it with the lock
 * released. commit removes the entry before it truncates, syncs, closes and renames outside the
 * lock. A refused part, a failed step or eviction of the least recently used write drops the
 * entry, which unlinks the temporary file.
 */
#include "services/part_writes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "services/file_io.hpp"

namespace ov {

// Held through shared_ptr, so a part being written or a commit keeps its Write alive after the
// entry has left the map.
struct PartWrites::Write {
    std::string path;
    std::string real;
    TempFile tmp;
    std::uint64_t size = 0;
    // Start to end of every part taken so far, written or being written.
    std::map<std::uint64_t, std::uint64_t> parts;
    // Sum of the claimed sizes. Claimed ranges never overlap and stay inside size, so taken equal
    // to size means every byte has been claimed.
    std::uint64_t taken = 0;
    // Parts claimed by write whose bytes are not yet on the file; commit refuses while any remain.
    int in_flight = 0;
    // Stamp from clock_ at the last touch; the smallest stamp marks the least recently used write.
    std::uint64_t used = 0;
    bool ended = false;

    // Once ended, no part or commit reaches the file again; the temporary
    // file goes, and the descriptor with the last part in flight.
    void end() {
        // Repeated calls do nothing, so the temporary file is unlinked at most once.
        if (ended) return;
        ended = true;
        ::unlink(tmp.path.c_str());
    }
};

namespace {

constexpr std::string_view kWriteFailed = "failed to write bytes to file at path: ";

std::string unknown(const std::string& id) {
    return "no file write " + id + " is open (it failed, was ended or was never opened)";
}

// Ids are "w" followed by 24 hex digits; the generator is per thread, so pool threads draw from it
// without sharing it.
std::string new_id() {
    static constexpr char kHex[] = "0123456789abcdef";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string id = "w";
    for (int i = 0; i < 24; ++i) id += kHex[random() % 16];
    return id;
}

}  // namespace

PartWrites::~PartWrites() {
    for (auto& [id, write] : writes_) write->end();
}

Reply PartWrites::open(std::string_view path, const std::string& real, std::uint64_t size) {
    // A missing target passes, since lstat then fails and nothing is refused; lstat does not
    // follow links, so a link at the target is refused as well.
    struct stat st {};
    // Devices, pipes and folders are never replaced by a renamed file.
    if (::lstat(real.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return Reply::error("failed to open file at path: " + std::string(path) +
                            " with error: not a regular file");
    }
    auto write = std::make_shared<Write>();
    write->path = path;
    write->real = real;
    write->size = size;
    write->tmp = temp_beside(real, temps_);
    if (write->tmp.fd.get() < 0) {
        return Reply::error("failed to open file at path: " + std::string(path) +
                            " with error: " + os_message(errno));
    }
    const std::string id = new_id();
    std::lock_guard lock(mutex_);
    // With 16 open, opening a 17th ends and erases the one with the smallest stamp; its parts
    // still in flight then answer that the write is unknown.
    if (writes_.size() >= kMostOpen) {
        const auto oldest =
            std::min_element(writes_.begin(), writes_.end(),
                             [](const auto& a, const auto& b) { return a.second->used < b.second->used; });
        oldest->second->end();
        writes_.erase(oldest);
    }
    // clock_ only rises, so each open and each take gives a fresh, larger stamp.
    write->used = ++clock_;
    writes_.emplace(id, std::move(write));
    return Reply::value(id);
}

// Called with mutex_ held; an id that is found is marked as just used.
std::shared_ptr<PartWrites::Write> PartWrites::take(const std::string& id) {
    const auto it = writes_.find(id);
    if (it == writes_.end()) return nullptr;
    it->second->used = ++clock_;
    return it->second;
}

// Called with mutex_ held; an unknown id is ignored, which is why aborting a write that is already
// gone succeeds.
void PartWrites::drop(const std::string& id) {
    const auto it = writes_.find(id);
    if (it == writes_.end()) return;
    it->second->end();
    writes_.erase(it);
}

std::optional<Reply> PartWrites::claim(const std::string& id, Write& write, std::uint64_t offset,
                                       std::uint64_t size) {
    const std::uint64_t end = offset + size;
    std::string refusal;
    // Tested as size > write.size - offset rather than on end, so an offset plus size that wraps
    // cannot pass; end is used only once this test has passed. Example: size 100 and a part at 90
    // of 20 bytes: 20 > 10, so it is refused.
    if (offset > write.size || size > write.size - offset) {
        refusal = "a part at " + std::to_string(offset) + " of " + std::to_string(size) +
                  " bytes lies past the file's " + std::to_string(write.size) + " bytes";
    } else if (size > 0) {
        // The first part starting after this one, and the one before it.
        const auto after = write.parts.lower_bound(offset);
        // Example: parts {0-10, 20-30}. A part at 10 of 10 bytes finds 20-30 (20 < 20 is false)
        // and 0-10 (10 > 10 is false), so it fits. A part at 5 of 10 bytes is refused, because
        // 0-10 ends past 5.
        const bool overlaps_after = after != write.parts.end() && after->first < end;
        const bool overlaps_before = after != write.parts.begin() && std::prev(after)->second > offset;
        if (overlaps_after || overlaps_before) {
            refusal = "a part at " + std::to_string(offset) + " covers bytes already written";
        }
    }
    // A refusal ends the whole write, not just this part.
    if (!refusal.empty()) {
        const std::string path = write.path;
        drop(id);
        return Reply::error(std::string(kWriteFailed) + path + " with error: " + refusal);
    }
    // An empty part records nothing and answers at once, so write neither counts it in flight nor
    // touches the file.
    if (size == 0) return Reply::value(nullptr);
    write.parts.emplace(offset, end);
    write.taken += size;
    return std::nullopt;
}

Reply PartWrites::write(const std::string& id, std::uint64_t offset, const Bytes& data) {
    std::shared_ptr<Write> write;
    {
        std::lock_guard lock(mutex_);
        write = take(id);
        if (!write) return Reply::error(unknown(id));
        if (auto refused = claim(id, *write, offset, data.size())) return *refused;
        // Counted in flight in the same locked step as the claim, so a commit arriving in between
        // sees it.
        ++write->in_flight;
    }
    // Parts lie apart, so several are written at once.
    const int err = write_all(write->tmp.fd.get(), data.data(), data.size(), static_cast<off_t>(offset));
    std::lock_guard lock(mutex_);
    --write->in_flight;
    // The write may have ended while the bytes went out (abort, eviction or a failed sibling
    // part). The part then fails even if its bytes landed, since the temporary file is already
    // gone.
    if (write->ended) return Reply::error(unknown(id));
    if (err != 0) {
        drop(id);
        return Reply::error(std::string(kWriteFailed) + write->path + " with error: " + os_message(err));
    }
    return Reply::value(nullptr);
}

Reply PartWrites::file(const std::string& id) {
    std::lock_guard lock(mutex_);
    const auto write = take(id);
    if (!write) return Reply::error(unknown(id));
    // A close-on-exec duplicate, so the page's descriptor is separate from the write's own; bytes
    // the page writes count only once wrote claims them.
    const int fd = ::fcntl(write->tmp.fd.get(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        const int err = errno;
        drop(id);
        return Reply::error(std::string(kWriteFailed) + write->path + " with error: " + os_message(err));
    }
    return Reply::file(nullptr, fd);
}

Reply PartWrites::wrote(const std::string& id, std::uint64_t offset, std::uint64_t length) {
    std::lock_guard lock(mutex_);
    const auto write = take(id);
    if (!write) return Reply::error(unknown(id));
    // Only claims the range; the page wrote the bytes itself through the descriptor from file.
    if (auto refused = claim(id, *write, offset, length)) return *refused;
    return Reply::value(nullptr);
}

Reply PartWrites::commit(const std::string& id) {
    std::shared_ptr<Write> write;
    {
        std::lock_guard lock(mutex_);
        write = take(id);
        if (!write) return Reply::error(unknown(id));
        std::string refusal;
        // Example: size 100 with 60 bytes claimed answers "only 60 of its 100 bytes were written".
        if (write->in_flight > 0) {
            refusal = "parts are still being written";
        } else if (write->taken != write->size) {
            refusal = "only " + std::to_string(write->taken) + " of its " + std::to_string(write->size) +
                      " bytes were written";
        }
        // Gone from the open writes either way: no part can reach it while it is synced and renamed.
        writes_.erase(id);
        if (!refusal.empty()) {
            write->end();
            return Reply::error(std::string(kWriteFailed) + write->path + " with error: " + refusal);
        }
    }
    // Bytes the page wrote into the file past its size, never told of, are not part of it.
    int err = ::ftruncate(write->tmp.fd.get(), static_cast<off_t>(write->size)) == 0 ? 0 : errno;
    // Each step runs only if the steps before it succeeded, so the rename that replaces the target
    // comes after the data is synced. A close error counts only when nothing failed earlier.
    if (err == 0 && ::fsync(write->tmp.fd.get()) != 0) err = errno;
    if (const int close_err = write->tmp.fd.close(); err == 0) err = close_err;
    if (err == 0 && ::rename(write->tmp.path.c_str(), write->real.c_str()) != 0) err = errno;
    if (err != 0) {
        write->end();
        return Reply::error(std::string(kWriteFailed) + write->path + " with error: " + os_message(err));
    }
    // Not end(): the temporary file has become the target, so nothing is unlinked.
    write->ended = true;
    return Reply::value(nullptr);
}

Reply PartWrites::abort(const std::string& id) {
    std::lock_guard lock(mutex_);
    drop(id);
    return Reply::value(nullptr);
}

}  // namespace ov
