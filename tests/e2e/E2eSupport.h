// Driving the real Kestrovane.exe from outside: a private program folder, processes started with arguments, and
// the top-level windows that the program's processes show.
#pragma once

#include "framework/Platform.h"

#include <functional>
#include <string>
#include <vector>

namespace e2e {

// A fresh folder under %TEMP% holding a copy of Kestrovane.exe (and whatever else a test adds); removed at the end.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::wstring& Path() const { return m_path; }
    std::wstring File(const std::wstring& name) const { return m_path + L"\\" + name; }
    // Copies a file that sits beside the test program (e.g. "ZEB.dll") into the folder.
    bool AddFromBuild(const std::wstring& name, const std::wstring& as = L"") const;
    std::string ReadFile(const std::wstring& name) const;
    bool WriteFile(const std::wstring& name, const std::string& bytes) const;

private:
    std::wstring m_path;
};

struct Process {
    HANDLE handle = nullptr;
    DWORD pid = 0;
    ~Process();
    bool Exited(DWORD waitMs = 0) const;
    DWORD ExitCode() const;
};

// Starts the program of `folder` with the given argument text; the working directory is the folder.
bool Start(const ProgramFolder& folder, const std::wstring& arguments, Process& out);

struct TopWindow {
    HWND hwnd;
    DWORD pid;
    std::wstring title;
    bool visible;
};

// Top-level windows of every process whose image lies in `folder`.
std::vector<TopWindow> WindowsOf(const ProgramFolder& folder);
// Process ids of every running program started from `folder`.
std::vector<DWORD> ProcessesOf(const ProgramFolder& folder);

// Polls `condition` every 50 ms until it holds or `timeoutMs` passes.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs);
// The first visible window titled `title` of the folder's processes, or null; waits up to `timeoutMs`.
HWND WaitForWindow(const ProgramFolder& folder, const std::wstring& title, DWORD timeoutMs);
// Ends every process of the folder (first politely by closing its windows) and waits for them.
void EndAll(const ProgramFolder& folder);

}  // namespace e2e
