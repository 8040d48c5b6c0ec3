// Why a file operation failed, in words a person understands: "access is denied",
// "the disk is full". Alerts and error messages show these, never bare error numbers.
#pragma once

#include <string>
#include <system_error>

namespace vortex {

// The reason for an errno value.
std::string SystemReason(int errorNumber);
// The reason for an error code of the standard library (std::filesystem's).
std::string SystemReason(const std::error_code& error);

#ifdef _WIN32
// The reason for a GetLastError() value.
std::string WindowsReason(unsigned long errorCode);
#endif

}  // namespace vortex
