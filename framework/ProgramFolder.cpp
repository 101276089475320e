// Program path helpers: GetModuleFileNameW with a growing buffer, so long paths are never cut.
#include "framework/ProgramFolder.h"

#include "framework/Platform.h"

#include <vector>

std::wstring ProgramPath() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return std::wstring();
        // A count equal to the buffer size means the path was cut, so the buffer doubles and the
        // call repeats: 260, 520, 1040 and so on.
        if (n < buf.size())
            return std::wstring(buf.data(), n);
        // Gives up with an empty string once the buffer reaches 65536 characters, twice the 32768
        // limit of wide paths, so the loop cannot run forever.
        if (buf.size() >= 32768 * 2)
            return std::wstring();
        buf.resize(buf.size() * 2);
    }
}

std::wstring ProgramFolder() {
    std::wstring path = ProgramPath();
    // Either separator counts; a path with none, or a failed lookup, gives an empty folder.
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}
