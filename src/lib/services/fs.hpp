#pragma once
// The file service ("fs"): exists, mkdir, read_dir, read_file (whole or a
// range), stat, write_file, rename and remove, each on a path the file
// scope admits, and writes in parts (open_write, write_part, commit_write,
// abort_write) for large files. The work runs on a small pool
// of worker threads; replies are sent from there.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/bridge.hpp"
#include "bridge/registry.hpp"
#include "services/part_writes.hpp"
#include "services/scope.hpp"
#include "services/temp_register.hpp"
#include "services/worker_pool.hpp"

namespace ov {

class FsService final : public Service {
public:
    // Temporary files of writes are listed in `temps` while they exist, when given.
    explicit FsService(std::shared_ptr<const FileScope> scope, std::shared_ptr<TempRegister> temps = nullptr);

    std::string_view name() const override { return "fs"; }
    const Commands& commands() const override { return commands_; }

private:
    // Runs `work` on the pool and answers what it returns or throws.
    void post(std::string cmd, std::function<Reply()> work, Respond respond);
    // The same with `path` as the scope admits it, or the refusal of it.
    void post_admitted(std::string cmd, std::string path, LastLink last,
                       std::function<Reply(const std::string& real)> work, Respond respond);

    std::shared_ptr<const FileScope> scope_;
    std::shared_ptr<TempRegister> temps_;
    std::shared_ptr<PartWrites> writes_;
    Commands commands_;
    WorkerPool pool_;  // last: joined before the scope goes
};

void register_fs_service(ServiceRegistry& registry, std::shared_ptr<const FileScope> scope,
                         std::shared_ptr<TempRegister> temps = nullptr);

}  // namespace ov
