// The scenario of the simulated hardware libraries ("simhw-scenario.txt" beside them) and their call log.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// One scenario per library, read once when the library is attached. Every key is optional: without the file
// the libraries model a plausible desktop processor (see simhw/README.md for the keys).
class SimScenario {
  public:
    void Load(HMODULE module);

    bool Has(const std::string& key) const { return m_values.count(key) != 0; }
    // The value as a number; "nan", "inf" and "-inf" are understood. The fallback when the key is absent or empty.
    double Number(const std::string& key, double fallback) const;
    // The value's bytes after escapes (\xHH, \\) are decoded.
    std::string Bytes(const std::string& key, const std::string& fallback) const;
    // A comma-separated value as numbers, or as trimmed words.
    std::vector<double> Numbers(const std::string& key) const;
    std::vector<std::string> Words(const std::string& key) const;
    // The folder the library was loaded from, without a trailing separator.
    const std::wstring& Folder() const { return m_folder; }

  private:
    std::map<std::string, std::string> m_values;
    std::wstring m_folder;
};

SimScenario& Scenario();

// Parses one number the way scenario values are written; false for text that is not a number.
bool ParseSimNumber(const std::string& text, double& value);

// Appends one line (printf-style, a line end is added) to "simhw-calls.log" beside the library.
void SimLog(const char* format, ...);
