// A temporary program folder for the hardware probe: the probe, the chosen simulated libraries and a scenario,
// a run of the probe as a child process, and what it wrote (its readings and the libraries' call log).
#pragma once

#include "tests/common/Utf8.h"

#include <map>
#include <string>
#include <vector>

enum class Libraries { Both, CpuidOnly, BoardOnly, None };

struct ProbeRun {
    bool finished = false;  // ended by itself within the time limit
    unsigned long exitCode = 0;
    unsigned long startError = 0;               // GetLastError of a failed CreateProcessW
    std::map<std::string, std::string> values;  // probe.txt; a later line wins
    std::vector<std::string> lines;             // probe.txt in order
    std::vector<std::string> calls;             // simhw-calls.log in order

    std::string Value(const std::string& key) const;
    float Number(const std::string& key) const;  // NaN when absent or not a number
    // Index of the first call that starts with the text, or -1.
    int FindCall(const std::string& prefix, int from = 0) const;
    int CountCalls(const std::string& prefix) const;
};

class ProbeFolder {
  public:
    // A new folder under the temporary folder; the name part may carry any characters a folder name allows.
    explicit ProbeFolder(const std::wstring& namePart = L"", Libraries libraries = Libraries::Both);
    ~ProbeFolder();
    ProbeFolder(const ProbeFolder&) = delete;
    ProbeFolder& operator=(const ProbeFolder&) = delete;

    const std::wstring& Path() const { return m_path; }
    std::string PathUtf8() const;
    // Copies one file of the test's own folder (the build's bin folder) into this folder.
    bool Copy(const wchar_t* fileName) const;
    // Writes "simhw-scenario.txt" with exactly these bytes.
    void WriteScenario(const std::string& bytes) const;
    // Runs the probe with these arguments, in currentDir when given (this folder otherwise).
    ProbeRun Run(const std::vector<std::wstring>& args, const std::wstring& currentDir = L"") const;
    std::vector<std::string> ReadCalls() const;

  private:
    std::wstring m_path;
};

using testsupport::FromUtf8;
using testsupport::ToUtf8;
