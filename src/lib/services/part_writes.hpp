#pragma once
// Files written in parts: a write is opened with its final size, its parts
// arrive at any offset (several at once), and only its commit, after a sync,
// renames the temporary file over the target. A part out of bounds or over
// bytes already written, a commit with bytes missing, or any failure ends
// the write and removes its temporary file, so the target is either left as
// it was or replaced whole.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/bridge.hpp"
#include "services/temp_register.hpp"

namespace ov {

class PartWrites {
public:
    // Temporary files are listed in `temps` while they exist, when given.
    explicit PartWrites(std::shared_ptr<TempRegister> temps = nullptr) : temps_(std::move(temps)) {}
    // Writes never committed (a page that went away) leave nothing behind.
    ~PartWrites();
    PartWrites(const PartWrites&) = delete;
    PartWrites& operator=(const PartWrites&) = delete;

    // `path` names the file to the page, `real` is where it lies. Answers the write's id.
    Reply open(std::string_view path, const std::string& real, std::uint64_t size);
    Reply write(const std::string& id, std::uint64_t offset, const Bytes& data);
    // The write's temporary file, for the page to write its parts itself;
    // each part so written counts once the page says where it lies.
    Reply file(const std::string& id);
    Reply wrote(const std::string& id, std::uint64_t offset, std::uint64_t length);
    Reply commit(const std::string& id);
    // Ends a write; one already gone is no failure.
    Reply abort(const std::string& id);

    // At most this many writes are open; opening one more ends the least recently used.
    static constexpr std::size_t kMostOpen = 16;

private:
    struct Write;
    std::shared_ptr<Write> take(const std::string& id);
    // Takes a part's bytes, with the lock held; a refusal (or an empty part's answer) ends the call.
    std::optional<Reply> claim(const std::string& id, Write& write, std::uint64_t offset, std::uint64_t size);
    void drop(const std::string& id);

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Write>> writes_;
    std::uint64_t clock_ = 0;
    std::shared_ptr<TempRegister> temps_;
};

}  // namespace ov
