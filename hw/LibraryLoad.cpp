// Loading the hardware libraries from a full path, with the current directory out of the search order.
#include "hw/LibraryLoad.h"

#include "framework/ProgramFolder.h"

namespace {
bool IsFullyQualified(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'))
        return true;
    return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';  // UNC or \\?\ path
}
}  // namespace

void HardenDllSearchPath() {
    // Naming a library folder takes the current directory out of the search order (XP SP1 and later). The program's
    // own folder is searched first anyway, so naming it adds nothing; Wine ignores the documented empty string.
    // The rest of the standard order stays: a vendor's library may need runtimes it expects to find in the system
    // folders or on PATH.
    const std::wstring folder = ProgramFolder();
    ::SetDllDirectoryW(folder.empty() ? L"" : folder.c_str());
}

HMODULE LoadLibraryByFullPath(const std::wstring& path) {
    if (!IsFullyQualified(path))
        return nullptr;
    // The altered search order looks for the library's own dependencies in its folder first.
    return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

std::wstring SystemFolderFile(const wchar_t* fileName) {
    wchar_t folder[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::wstring();
    return std::wstring(folder, n) + L"\\" + fileName;
}
