// Where the user's own files go on Linux, never relative to the current folder: a
// relative path there would let whoever owns that folder plant a link in it.
#pragma once

#include <filesystem>
#include <string>

namespace vortex {

// An environment variable's value when it is an absolute path, else empty: the XDG
// rules say a relative one is to be ignored.
std::filesystem::path AbsolutePathFromEnvironment(const char* name);

// The user's home folder: $HOME when it is absolute, else the password database's
// entry for the running user when that is; empty when neither is. POSIX only.
std::filesystem::path HomeFolder();

// The running user's home folder as the password database has it, whatever the
// environment says; empty when it has none or a relative one. POSIX only.
std::filesystem::path PasswordDatabaseHome();

// The login name of a user, else "user UID". POSIX only.
std::string UserName(unsigned int uid);

}  // namespace vortex
