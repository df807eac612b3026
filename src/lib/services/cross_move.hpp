#pragma once
// A rename between two file systems, which rename(2) refuses (EXDEV): the
// projects folder on a mount of its own, an import unpacked elsewhere.

#include <memory>
#include <string>

#include "services/temp_register.hpp"

namespace ov {

// Moves `from` (a file, a folder with everything in it, or a symbolic link) to
// `to`: copied into `to`'s file system beside it under a temporary name, synced,
// and renamed into place there, so `to` is either untouched or whole, and
// replaced only as rename(2) would replace it. `from` goes once `to` is in place.
// Returns 0 or the error number of the step that failed; a failed copy leaves
// nothing beside `to`.
int move_across_file_systems(const std::string& from, const std::string& to,
                             const std::shared_ptr<TempRegister>& temps);

}  // namespace ov
