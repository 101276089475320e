// Reading the scenario file and appending to the call log of the simulated hardware libraries.
#include "simhw/SimScenario.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// A string of only spaces, tabs and line ends gives an empty string.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A double backslash gives one backslash; a backslash, x, and two hex digits give that byte; any
// other backslash is copied as it stands, including "\x" without two hex digits after it.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (s[i] == '\\' && i + 3 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
                   HexDigit(s[i + 2]) >= 0 && HexDigit(s[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3]));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Parts are trimmed and empty ones dropped, so "a,,b ," gives a and b.
std::vector<std::string> SplitCommas(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(',', start);
        std::string part = Trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!part.empty())
            parts.push_back(part);
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

std::wstring ModuleFolder(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // GetModuleFileNameW returns the buffer size when the path was cut short, so n equal to
        // the size means retry with twice the room.
        DWORD n = ::GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0)
            return std::wstring();
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t cut = path.find_last_of(L"\\/");
    // The result has no trailing separator; it is empty when the module path cannot be read.
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

}  // namespace

// The text is trimmed and the special words are matched case-insensitively. The whole remaining
// text must be consumed, so " 12 " parses and "12abc" fails; hex goes through strtoull and is read
// as unsigned.
bool ParseSimNumber(const std::string& text, double& value) {
    std::string t = Trim(text);
    std::string lower;
    for (char c : t)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "nan" || lower == "-nan") {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (lower == "inf" || lower == "+inf" || lower == "infinity") {
        value = std::numeric_limits<double>::infinity();
        return true;
    }
    if (lower == "-inf" || lower == "-infinity") {
        value = -std::numeric_limits<double>::infinity();
        return true;
    }
    if (t.empty())
        return false;
    char* end = nullptr;
    // Hexadecimal integers (0x...) are accepted for identifiers.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        value = static_cast<double>(std::strtoull(t.c_str(), &end, 16));
    else
        value = std::strtod(t.c_str(), &end);
    return end && *end == '\0';
}

void SimScenario::Load(HMODULE module) {
    // Clearing first means keys from an earlier load never survive. With no file, the map stays
    // empty and every lookup takes its fallback.
    m_values.clear();
    m_folder = ModuleFolder(module);
    std::wstring path = m_folder + L"\\simhw-scenario.txt";
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    // Reading stops at end of file or on the first error, keeping what was read so far.
    while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        text.append(chunk, got);
    ::CloseHandle(file);

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        // Lines are split on LF, and Trim removes the CR of CRLF. Lines starting with # or ;, and
        // lines without =, are ignored.
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';')
            continue;
        size_t eq = trimmed.find('=');
        if (eq == std::string::npos)
            continue;
        // The split is at the first =, so values may contain =; a repeated key keeps its last
        // value.
        m_values[Trim(trimmed.substr(0, eq))] = Trim(trimmed.substr(eq + 1));
    }
}

double SimScenario::Number(const std::string& key, double fallback) const {
    auto it = m_values.find(key);
    double value = 0;
    // "key=" is present but empty and fails to parse, so it returns the fallback although Has
    // reports the key.
    if (it == m_values.end() || !ParseSimNumber(it->second, value))
        return fallback;
    return value;
}

std::string SimScenario::Bytes(const std::string& key, const std::string& fallback) const {
    auto it = m_values.find(key);
    // A present but empty value returns an empty string, not the fallback, so "name=" gives an
    // empty name.
    return it == m_values.end() ? fallback : Unescape(it->second);
}

std::vector<double> SimScenario::Numbers(const std::string& key) const {
    std::vector<double> numbers;
    auto it = m_values.find(key);
    if (it == m_values.end())
        return numbers;
    for (const std::string& word : SplitCommas(it->second)) {
        double value = 0;
        // Unparsable entries become 0.0 so later entries keep their positions; an absent key gives
        // an empty vector.
        numbers.push_back(ParseSimNumber(word, value) ? value : 0.0);
    }
    return numbers;
}

std::vector<std::string> SimScenario::Words(const std::string& key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? std::vector<std::string>() : SplitCommas(it->second);
}

SimScenario& Scenario() {
    // Constructed on first use, one per library, since each library has its own copy of this
    // function.
    static SimScenario scenario;
    return scenario;
}

void SimLog(const char* format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    // Two bytes are held back, so after any truncation the CR and LF still fit. The line needs no
    // terminator because WriteFile is given its length.
    int n = std::vsnprintf(line, sizeof line - 2, format, args);
    va_end(args);
    if (n < 0)
        return;
    size_t len = std::strlen(line);
    line[len++] = '\r';
    line[len++] = '\n';
    std::wstring path = Scenario().Folder() + L"\\simhw-calls.log";
    // Opened for appending on every line: both libraries and several threads write to the same file.
    HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(file, line, static_cast<DWORD>(len), &written, nullptr);
    ::CloseHandle(file);
}
