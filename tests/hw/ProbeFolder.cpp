// Temporary program folders for the hardware probe and runs of the probe as a child process.
#include "tests/hw/ProbeFolder.h"

#include "framework/ProgramFolder.h"
#include "tests/common/TempFolder.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

// How long Run waits for the probe to end by itself before killing it.
constexpr DWORD kProbeTimeoutMs = 60000;

// FILE_SHARE_WRITE allows the open while another process still holds the file for writing. A
// missing file gives an empty string, which the callers turn into no lines.
std::string ReadFileBytes(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    // Stops on a read error or at the end of the file, where ReadFile succeeds with got set to 0.
    while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    ::CloseHandle(file);
    return bytes;
}

// Handles LF and CRLF alike by removing one trailing '\r'. A last line without a newline is still
// kept, and empty input gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The quotes keep a path with spaces together as one argument of the command line.
std::wstring QuoteArgument(const std::wstring& arg) {
    return L"\"" + arg + L"\"";
}

}  // namespace

// An absent key yields "(absent)", so it differs from any expected value, including an empty text.
std::string ProbeRun::Value(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? std::string("(absent)") : it->second;
}

// strtod must consume the whole stored text. For example, "12.5" gives 12.5f, while "12.5x" leaves
// end at 'x' and gives NaN.
float ProbeRun::Number(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end())
        return std::numeric_limits<float>::quiet_NaN();
    char* end = nullptr;
    double value = std::strtod(it->second.c_str(), &end);
    return (end && *end == '\0') ? static_cast<float>(value) : std::numeric_limits<float>::quiet_NaN();
}

// A match is a call whose start equals the prefix. Passing from lets a caller search after an
// earlier match, as the order check in the context tests does.
int ProbeRun::FindCall(const std::string& prefix, int from) const {
    for (size_t i = static_cast<size_t>(from); i < calls.size(); ++i)
        if (calls[i].compare(0, prefix.size(), prefix) == 0)
            return static_cast<int>(i);
    return -1;
}

int ProbeRun::CountCalls(const std::string& prefix) const {
    int count = 0;
    for (const std::string& call : calls)
        count += call.compare(0, prefix.size(), prefix) == 0;
    return count;
}

// The probe is copied every time. With Libraries::None nothing else is copied, so the probe finds
// no library beside it.
ProbeFolder::ProbeFolder(const std::wstring& namePart, Libraries libraries) {
    m_path = testsupport::MakeFreshFolder(L"kvhw", namePart);
    Copy(L"kv_hw_probe.exe");
    if (libraries == Libraries::Both || libraries == Libraries::CpuidOnly)
        Copy(L"cpuidsdk.dll");
    if (libraries == Libraries::Both || libraries == Libraries::BoardOnly)
        Copy(L"ZEB.dll");
}

// Deletes the folder with everything the probe and the tests wrote into it.
ProbeFolder::~ProbeFolder() {
    testsupport::RemoveTree(m_path);
}

std::string ProbeFolder::PathUtf8() const {
    return ToUtf8(m_path);
}

// FALSE allows overwriting, so copying into a folder that already holds the file replaces it.
bool ProbeFolder::Copy(const wchar_t* fileName) const {
    std::wstring from = ProgramFolder() + L"\\" + fileName;
    std::wstring to = m_path + L"\\" + fileName;
    return ::CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

void ProbeFolder::WriteScenario(const std::string& bytes) const {
    std::wstring path = m_path + L"\\simhw-scenario.txt";
    // CREATE_ALWAYS truncates, so an empty string leaves an empty scenario file.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

std::vector<std::string> ProbeFolder::ReadCalls() const {
    return SplitLines(ReadFileBytes(m_path + L"\\simhw-calls.log"));
}

// The probe's path is both the program to start and the first quoted word of the command line. The
// arguments follow, each quoted.
ProbeRun ProbeFolder::Run(const std::vector<std::wstring>& args, const std::wstring& currentDir) const {
    ProbeRun run;
    std::wstring exe = m_path + L"\\kv_hw_probe.exe";
    std::wstring commandLine = QuoteArgument(exe);
    for (const std::wstring& arg : args)
        commandLine += L" " + QuoteArgument(arg);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cwd = currentDir.empty() ? m_path : currentDir;
    // CreateProcessW may write into the command-line buffer, hence the pointer into the string's
    // own storage. CREATE_NO_WINDOW keeps the console probe from opening a console window.
    if (!::CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, cwd.c_str(),
                          &si, &pi)) {
        // finished stays false, so the tests stop at their ASSERT and print this code.
        run.startError = ::GetLastError();
        return run;
    }
    // finished is true only if the probe exited within kProbeTimeoutMs.
    run.finished = ::WaitForSingleObject(pi.hProcess, kProbeTimeoutMs) == WAIT_OBJECT_0;
    if (!run.finished)
        ::TerminateProcess(pi.hProcess, 99);
    ::WaitForSingleObject(pi.hProcess, 5000);
    ::GetExitCodeProcess(pi.hProcess, &run.exitCode);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);

    // probe.txt holds lines of the form "key=value", split at the first '='. A repeated key keeps
    // its last value, and lines without '=' appear only in lines.
    run.lines = SplitLines(ReadFileBytes(m_path + L"\\probe.txt"));
    for (const std::string& line : run.lines) {
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            run.values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    // The simulated libraries' call log is read after the probe has ended, so it holds every call
    // of this run.
    run.calls = ReadCalls();
    return run;
}
