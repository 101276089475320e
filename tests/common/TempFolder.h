// Fresh temporary folders for tests that need a program folder or files of their own.
//
// Wine hands out process ids again soon after a process ends, so a name made of the process id alone can meet a
// folder that an earlier test process left behind (a file still held open or delete-pending while a child was
// ending). Each folder here is created new, never reused: the name is tried until CreateDirectoryW makes it.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// Creates a new folder "<temp><prefix>-<pid>-<tick>-<n><suffix>" and returns its path (no trailing backslash).
// The suffix may hold any characters a folder name allows.
inline std::wstring MakeFreshFolder(const std::wstring& prefix, const std::wstring& suffix = L"") {
    static unsigned counter = 0;
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    for (;;) {
        std::wstring path = std::wstring(temp) + prefix + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(++counter) + suffix;
        if (!::CreateDirectoryW(path.c_str(), nullptr) && ::GetLastError() == ERROR_ALREADY_EXISTS)
            continue;  // any other failure shows at the caller's first file operation
        return path;
    }
}

namespace detail {
inline void RemoveTreeOnce(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE find = ::FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring full = dir + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTreeOnce(full);
            } else {
                ::SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(full.c_str());
            }
        } while (::FindNextFileW(find, &fd));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(dir.c_str());
}
}  // namespace detail

// Deletes the folder and everything in it. Under Wine a child process that has just ended keeps its current
// directory open a little longer (removal fails with a sharing violation), so removal is tried again for up to ten
// seconds; on a loaded machine that has been seen to take more than two.
inline void RemoveTree(const std::wstring& dir) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        detail::RemoveTreeOnce(dir);
        if (::GetFileAttributesW(dir.c_str()) == INVALID_FILE_ATTRIBUTES)
            return;
        ::Sleep(20);
    }
}

}  // namespace testsupport
