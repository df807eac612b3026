#pragma once
// Reading a file of or beside an open database as the engine holds it.
//
// Closing any descriptor of a file drops every POSIX lock this process holds
// on it, the engine's too: another process opening the project would then take
// itself for the only one, check the write-ahead log into the database and
// remove it, and the edits written after that would go to a log nobody reads.
// So the files the engine locks (the database itself, and its shared-memory
// index in WAL mode) are read through the engine's own handle; any other file
// is read plainly.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "bridge/bridge.hpp"
#include "services/sql_worker.hpp"

namespace ov {

// On the SQL worker. `path` as the scope admitted it, `given` as the page named
// it. The whole file goes to a file of memory the page reads itself; with
// `range` (offset, length), that part of it comes back as bytes, for
// transports that hand over no file.
Reply read_engine_file(const Databases& databases, const std::string& path, const std::string& given,
                       std::optional<std::pair<std::uint64_t, std::uint64_t>> range);

}  // namespace ov
