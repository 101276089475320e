// Loading the hardware libraries only from a full path, with a search order nothing can redirect.
#include "hw/LibraryLoad.h"

namespace {
bool IsFullyQualified(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'))
        return true;
    return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';  // UNC or \\?\ path
}
}  // namespace

void HardenDllSearchPath() {
    // An empty string removes the current directory from the classic search order (XP SP1 and later).
    ::SetDllDirectoryW(L"");
    // Windows 7 and Vista have SetDefaultDllDirectories only with an update, so it is looked up, not imported.
    using PFN_SetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    auto setDefault = kernel ? reinterpret_cast<PFN_SetDefaultDllDirectories>(
                                   reinterpret_cast<void (*)()>(::GetProcAddress(kernel, "SetDefaultDllDirectories")))
                             : nullptr;
    if (setDefault)
        setDefault(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

HMODULE LoadLibraryByFullPath(const std::wstring& path) {
    if (!IsFullyQualified(path))
        return nullptr;
    HMODULE module =
        ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Systems without the LOAD_LIBRARY_SEARCH flags reject them as invalid; the altered search order then does the
    // same for a full path: dependencies are looked for in the library's folder first.
    if (!module && ::GetLastError() == ERROR_INVALID_PARAMETER)
        module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module;
}
