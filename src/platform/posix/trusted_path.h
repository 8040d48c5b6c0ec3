// Whether code or a lock at a path is beyond the reach of other users: the file and
// every folder above it belong to root or to the running user, and nobody else may
// write to them. A folder that others may write to (/tmp) still passes when it is
// sticky and the entry below it is trusted, as others can then neither rename nor
// remove that entry.
#pragma once

#include <filesystem>
#include <string>

namespace vortex {

// Why the file at `path` (links resolved) could be changed or replaced by another
// user, in one line; empty when it cannot. `kind` names it in the reason ("the
// module"). A missing file gives "… is missing".
std::string UntrustedReason(const std::filesystem::path& path, const std::string& kind);

}  // namespace vortex
