/*
 * Turns errno values, standard library error codes and Windows error codes into short lower-case
 * phrases that read on after "cannot write FILE: ". Codes with a known meaning map to fixed
 * phrases, so that related codes share one wording. Any other code falls back to the system's own
 * message, which LowerFirst adjusts to fit the sentence. On Windows, an error_code of the system
 * category is sent to WindowsReason, because its value is a GetLastError code and not an errno
 * value.
 */
#include "core/failure_reason.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vortex {
namespace {

// The C library's own text, when no plainer one is known, starts lower case so that
// it reads on after "cannot write FILE: ".
std::string LowerFirst(std::string text) {
  // The character goes through unsigned char because tolower on a negative char value is
  // undefined.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  // Trailing line ends, spaces and points are dropped, so "No such file.\r\n" becomes "no such
  // file".
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}

}  // namespace

// EDQUOT, ELOOP and ETXTBSY are only matched where the platform defines them.
std::string SystemReason(int errorNumber) {
  switch (errorNumber) {
    case EACCES:
    case EPERM: return "access is denied";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "the disk is full";
    case EROFS: return "the disk is read-only";
    case EISDIR: return "a folder has that name";
    case ENOTDIR: return "part of its folder path is a file, not a folder";
    case ENOENT: return "it or its folder does not exist";
    case ENAMETOOLONG: return "its name is too long";
#ifdef ELOOP
    case ELOOP: return "it is a link that leads round in circles";
#endif
    case EFBIG: return "the file would be larger than this system allows";
    case EIO: return "the disk reported an error";
    case EMFILE:
    case ENFILE: return "too many files are open";
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
      return "it is in use";
    case ENOMEM: return "there is not enough memory";
    // An unlisted code, or one the platform does not know, gets strerror's text.
    default: return LowerFirst(std::strerror(errorNumber));
  }
}

std::string SystemReason(const std::error_code& error) {
#ifdef _WIN32
  // Codes of the generic category are errno values and take the switch below.
  if (error.category() == std::system_category())
    return WindowsReason(static_cast<unsigned long>(error.value()));
#endif
  return SystemReason(error.value());
}

#ifdef _WIN32
std::string WindowsReason(unsigned long errorCode) {
  switch (errorCode) {
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return "access is denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "the disk is full";
    case ERROR_WRITE_PROTECT: return "the disk is read-only";
    case ERROR_DIRECTORY: return "a folder has that name";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "it or its folder does not exist";
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME: return "its name is not allowed or too long";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "another program is using it";
    case ERROR_NOT_READY: return "the disk is not ready";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "there is not enough memory";
    default: break;
  }
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text itself. The pointer's
  // address is therefore passed, and the text is later released with LocalFree.
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, errorCode, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  // A length of 0 means no message was found; trimming can also leave the text empty.
  std::string reason = length > 0 ? LowerFirst(std::string(text, length)) : std::string();
  if (text) LocalFree(text);
  // An empty reason is never returned, so the message always ends in words.
  return reason.empty() ? "the system gave no reason" : reason;
}
#endif

}  // namespace vortex
