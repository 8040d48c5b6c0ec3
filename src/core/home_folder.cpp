/*
 * Finds the user's home folder, from $HOME when that is absolute and otherwise from the password
 * database entry for the effective user, and looks up login names. Every path it returns is
 * absolute or empty.
 */
#include "core/home_folder.h"

#include <cstdlib>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>
#endif

namespace vortex {

std::filesystem::path AbsolutePathFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

#ifndef _WIN32

std::filesystem::path HomeFolder() {
  const std::filesystem::path home = AbsolutePathFromEnvironment("HOME");
  return home.empty() ? PasswordDatabaseHome() : home;
}

namespace {

// A field of the password database's entry for `uid`; empty when there is none.
std::string PasswordField(uid_t uid, char* passwd::*field) {
  // sysconf may give -1 when it sets no limit, and then 16384 bytes are used. getpwuid_r fails
  // with ERANGE when the buffer is too small, and the field then comes back empty.
  const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->*field != nullptr)
    return found->*field;
  return {};
}

}  // namespace

std::filesystem::path PasswordDatabaseHome() {
  const std::string home = PasswordField(geteuid(), &passwd::pw_dir);
  if (home.starts_with('/')) return home;
  return {};
}

std::string UserName(unsigned int uid) {
  const std::string name = PasswordField(uid, &passwd::pw_name);
  return name.empty() ? "user " + std::to_string(uid) : name;
}

#endif

}  // namespace vortex
