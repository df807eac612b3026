#pragma once
// The temporary files of writes outside the application's data folder (an
// export into the user's folder), listed while they exist: a write replaces
// its target by renaming a full temporary file over it, and a process killed
// before that leaves the temporary file behind where the user would find it.
//
// Each process appends to a list of its own in the register's folder and
// holds a lock on it for its whole life; a start removes what the lists of
// ended processes (no lock held) name, and those lists. A listed file is
// removed only while it still is what was listed: a regular file with the
// temporary files' name, on the same device with the same inode.

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace ov {

class TempRegister {
public:
    // Lists in `folder` (made on the first listing); files under `data_folder`
    // are not listed, since the page sweeps that folder itself.
    TempRegister(std::string folder, std::string data_folder);
    // The process's list goes once nothing is listed in it any more.
    ~TempRegister();
    TempRegister(const TempRegister&) = delete;
    TempRegister& operator=(const TempRegister&) = delete;

    // Removes the temporary files that the lists of ended processes name,
    // then those lists; answers how many files were removed.
    std::size_t sweep();

    // Whether a temporary file at `path` is one to list.
    bool lists(const std::string& path) const;
    // Lists the temporary file just made at `path`, open as `fd`. A list that
    // cannot be written is said on standard error once; the write goes on.
    void add(const std::string& path, int fd);
    // The file was renamed over its target or removed.
    void remove(const std::string& path);

private:
    bool open_list();  // with mutex_ held
    void append(const std::string& line);

    std::string folder_;
    std::string data_folder_;
    std::mutex mutex_;
    int fd_ = -1;
    std::string list_path_;
    bool failed_ = false;
    std::set<std::string> live_;
};

// Ties a listed temporary file to its register: the entry goes when this
// does, after the file was renamed or removed.
class TempListing {
public:
    TempListing() = default;
    TempListing(std::shared_ptr<TempRegister> temps, const std::string& path, int fd);
    ~TempListing();
    TempListing(TempListing&& other) noexcept;
    TempListing& operator=(TempListing&& other) noexcept;
    TempListing(const TempListing&) = delete;
    TempListing& operator=(const TempListing&) = delete;

private:
    void drop();
    std::shared_ptr<TempRegister> temps_;
    std::string path_;
};

// Whether a file name is one the file service gives its temporary files:
// ".<name>.ov-XXXXXX".
bool is_temp_name(const std::string& name);

}  // namespace ov
