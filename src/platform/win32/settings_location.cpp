#include "platform/win32/settings_location.h"

#include <string>

#include "platform/win32/win32_api.h"

// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

namespace vortex {
namespace {

constexpr const wchar_t* kFileName = L"VortexS.txt";

std::filesystem::path WindowsFolder() {
  std::wstring folder(MAX_PATH, L'\0');
  UINT length = GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  if (length >= folder.size()) {  // too small: length is the size it needs
    folder.resize(length);
    length = GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  }
  if (length == 0 || length >= folder.size()) return L"C:\\Windows";
  folder.resize(length);
  return folder;
}

// Tried rather than guessed from the account: UAC, the folder's rights and wine all
// decide. The file is deleted when its handle closes, so nothing is left behind, and
// opening it asks for the right to delete as well as to create.
bool CanCreateAndDeleteIn(const std::filesystem::path& folder) {
  const std::filesystem::path probe =
      folder / (L"VortexS-" + std::to_wstring(GetCurrentProcessId()) + L".tmp");
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::filesystem::path LocalAppDataFolder() {
  PWSTR folder = nullptr;
  std::filesystem::path result;
  // Not verified: a folder that is missing is made when the file is written.
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &folder)))
    result = folder;
  CoTaskMemFree(folder);
  return result;
}

}  // namespace

std::filesystem::path WindowsSettingsFile() {
  const std::filesystem::path windows = WindowsFolder();
  if (CanCreateAndDeleteIn(windows)) return windows / kFileName;
  const std::filesystem::path localAppData = LocalAppDataFolder();
  // Without a profile folder there is nowhere better: Apply then says why it failed.
  if (localAppData.empty()) return windows / kFileName;
  // Where Windows redirects an older program's writes to the Windows folder, so the
  // copy such a program left there is the one read.
  return localAppData / L"VirtualStore" / windows.relative_path() / kFileName;
}

}  // namespace vortex
