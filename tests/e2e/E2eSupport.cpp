// Support for end-to-end tests of the real program.
#include "tests/e2e/E2eSupport.h"

#include "framework/ProgramFolder.h"
#include "tests/common/TempFolder.h"

#include <tlhelp32.h>

#include <cwctype>
#include <fstream>
#include <iterator>

namespace e2e {

namespace {

// Used only for case-insensitive comparisons of paths and image names.
std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// Returns an empty string when the process cannot be opened or queried; on success, size comes
// back as the number of characters written.
std::wstring ImageOf(DWORD pid) {
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return std::wstring();
    wchar_t path[1024];
    DWORD size = 1024;
    std::wstring image;
    if (::QueryFullProcessImageNameW(process, 0, path, &size))
        image.assign(path, size);
    ::CloseHandle(process);
    return image;
}

bool InFolder(DWORD pid, const ProgramFolder& folder) {
    std::wstring image = Lower(ImageOf(pid));
    std::wstring prefix = Lower(folder.Path() + L"\\");
    // The trailing backslash stops a folder ending in -1 from matching an image under a folder
    // ending in -12; an empty image never matches.
    return image.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

ProgramFolder::ProgramFolder() {
    // Every ProgramFolder is a new folder, so tests never share files or running copies of the
    // program.
    m_path = testsupport::MakeFreshFolder(L"kv-e2e");
    AddFromBuild(L"Kestrovane.exe");
}

ProgramFolder::~ProgramFolder() {
    // The processes are ended first, because running copies keep files and their current directory
    // open in the folder.
    EndAll(*this);
    testsupport::RemoveTree(m_path);
}

bool ProgramFolder::AddFromBuild(const std::wstring& name, const std::wstring& as) const {
    std::wstring from = ::ProgramFolder() + L"\\" + name;
    // FALSE lets the copy overwrite an existing file of the same name.
    return ::CopyFileW(from.c_str(), File(as.empty() ? name : as).c_str(), FALSE) != 0;
}

std::string ProgramFolder::ReadFile(const std::wstring& name) const {
    std::ifstream in(File(name).c_str(), std::ios::binary);
    // A missing or unreadable file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ProgramFolder::WriteFile(const std::wstring& name, const std::string& bytes) const {
    std::ofstream out(File(name).c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // False when the file could not be opened or fully written.
    return static_cast<bool>(out);
}

Process::~Process() {
    if (handle)
        ::CloseHandle(handle);
}

// With the default wait of 0 this only polls.
bool Process::Exited(DWORD waitMs) const {
    return ::WaitForSingleObject(handle, waitMs) == WAIT_OBJECT_0;
}

DWORD Process::ExitCode() const {
    // Still STILL_ACTIVE while the process runs or when the query fails.
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(handle, &code);
    return code;
}

bool Start(const ProgramFolder& folder, const std::wstring& arguments, Process& out) {
    std::wstring exe = folder.File(L"Kestrovane.exe");
    // The image path is quoted so that folders with spaces still parse; CreateProcessW gets a
    // writable copy of the command line.
    std::wstring commandLine = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.Path().c_str(), &si,
                          &pi))
        return false;
    ::CloseHandle(pi.hThread);
    // The thread handle is closed at once; only the process handle is kept, and Process closes it.
    out.handle = pi.hProcess;
    out.pid = pi.dwProcessId;
    return true;
}

std::vector<TopWindow> WindowsOf(const ProgramFolder& folder) {
    struct Search {
        const ProgramFolder* folder;
        std::vector<TopWindow> found;
    } search{&folder, {}};
    ::EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            // EnumWindows visits top-level windows only; the search state arrives through LPARAM
            // because the lambda captures nothing.
            auto* s = reinterpret_cast<Search*>(param);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(hwnd, &pid);
            if (InFolder(pid, *s->folder)) {
                wchar_t title[256] = {};
                ::GetWindowTextW(hwnd, title, 256);
                s->found.push_back(TopWindow{hwnd, pid, title, ::IsWindowVisible(hwnd) != FALSE});
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<DWORD> ProcessesOf(const ProgramFolder& folder) {
    std::vector<DWORD> pids;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return pids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL ok = ::Process32FirstW(snapshot, &entry); ok; ok = ::Process32NextW(snapshot, &entry)) {
        // A process counts only when both its image name matches and its image lies in this
        // folder.
        if (Lower(entry.szExeFile) == L"kestrovane.exe" && InFolder(entry.th32ProcessID, folder))
            pids.push_back(entry.th32ProcessID);
    }
    ::CloseHandle(snapshot);
    return pids;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    DWORD start = ::GetTickCount();
    for (;;) {
        // The condition is tested before the time check, so it runs at least once even with a
        // timeout of 0.
        if (condition())
            return true;
        // Unsigned subtraction keeps the elapsed time right when the tick count wraps.
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::Sleep(50);
    }
}

HWND WaitForWindow(const ProgramFolder& folder, const std::wstring& title, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (const TopWindow& w : WindowsOf(folder)) {
                if (w.visible && w.title == title) {
                    found = w.hwnd;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    // Stays null when no matching window appeared before the timeout.
    return found;
}

void EndAll(const ProgramFolder& folder) {
    for (const TopWindow& w : WindowsOf(folder))
        ::PostMessageW(w.hwnd, WM_COMMAND, IDCANCEL, 0);
    // Every window is asked to cancel first; whatever is still running after 5 s is terminated.
    if (WaitUntil([&] { return ProcessesOf(folder).empty(); }, 5000))
        return;
    for (DWORD pid : ProcessesOf(folder)) {
        HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (process) {
            ::TerminateProcess(process, 1);
            ::WaitForSingleObject(process, 5000);
            ::CloseHandle(process);
        }
    }
}

}  // namespace e2e
