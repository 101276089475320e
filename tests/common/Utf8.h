// UTF-8 <-> UTF-16 for test programs that exchange text with files and child processes.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

inline std::string ToUtf8(const std::wstring& text) {
    if (text.empty())
        return std::string();
    // The first call passes a null buffer and returns the byte count needed; an empty text returns
    // early because the call rejects a length of 0.
    int n =
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    // The length is given explicitly, so no terminating NUL is counted and out holds exactly the
    // text.
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

inline std::wstring FromUtf8(const std::string& text) {
    if (text.empty())
        return std::wstring();
    // The same two passes as ToUtf8: first the count of UTF-16 units, then the conversion.
    int n = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

}  // namespace testsupport
