// XmlPlatformWin: files and code pages of the XML engine through the Windows API.
#include "records/xml/XmlPlatform.h"

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <new>

namespace xmlplatform {

namespace {

std::atomic<uint64_t> g_writeLimit{0};
// Raised on every attempt; with the process id it keeps temporary names apart across calls and
// threads of this process.
std::atomic<uint32_t> g_tempCounter{0};

// Owns one HANDLE, with INVALID_HANDLE_VALUE meaning none, which is what CreateFileW returns on
// failure. Close reports CloseHandle's result and the destructor ignores it.
class ScopedHandle {
  public:
    explicit ScopedHandle(HANDLE h) : handle(h) {}
    ~ScopedHandle() { Close(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    bool Valid() const { return handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle; }
    // The old handle is closed before the new one is taken.
    void Reset(HANDLE h) {
        Close();
        handle = h;
    }
    bool Close() {
        if (handle == INVALID_HANDLE_VALUE)
            return true;
        const BOOL ok = CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
        return ok != FALSE;
    }

  private:
    HANDLE handle;
};

// Code pages whose conversions accept no flags (and, for UTF-7 and UTF-8, no default-character report).
bool NeedsNoFlags(int cp) {
    return cp == 65000 || cp == 65001 || (cp >= 50220 && cp <= 50222) || cp == 50225 || cp == 50227 || cp == 50229 ||
           cp == 52936 || cp == 54936 || (cp >= 57002 && cp <= 57011) || cp == 42;
}

// 0 maps to the system's ANSI code page. IsKnownCodePage and the two conversions reject negative
// values before calling this.
UINT Resolve(int codePage) {
    return codePage == 0 ? GetACP() : UINT(codePage);
}

// Writes in chunks of at most 1 GiB, since WriteFile counts in a DWORD. A test limit trims the
// chunk to reach the limit exactly: with limit 100 and 150 bytes, the first chunk is 100 and the
// next loop fails with ERROR_DISK_FULL.
bool WriteAll(HANDLE file, const std::string& bytes, uint32_t& error) {
    const uint64_t limit = g_writeLimit.load();
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = DWORD(bytes.size() - done > (1u << 30) ? (1u << 30) : bytes.size() - done);
        if (limit && done + chunk > limit) {
            if (done >= limit) {
                error = ERROR_DISK_FULL;
                return false;
            }
            chunk = DWORD(limit - done);
        }
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) {
            error = GetLastError();
            return false;
        }
        // A successful write of zero bytes would loop forever, so it counts as a failure.
        if (written == 0) {
            error = ERROR_WRITE_FAULT;
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

bool ReadWholeFile(const std::wstring& path, std::string& bytes, uint64_t& fileSize, uint32_t& error) {
    bytes.clear();
    fileSize = 0;
    // Sharing write access lets the read succeed while another program holds the file open for
    // writing.
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        error = GetLastError();
        return false;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size)) {
        error = GetLastError();
        return false;
    }
    fileSize = uint64_t(size.QuadPart);
    const uint64_t wanted = fileSize < kMaxReadBytes ? fileSize : kMaxReadBytes;
    try {
        bytes.resize(size_t(wanted));
    } catch (const std::bad_alloc&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    size_t done = 0;
    // Reads in chunks of at most 1 GiB for the same DWORD reason as WriteAll.
    while (done < bytes.size()) {
        const DWORD chunk = DWORD(bytes.size() - done > (1u << 30) ? (1u << 30) : bytes.size() - done);
        DWORD read = 0;
        if (!ReadFile(file.Get(), &bytes[done], chunk, &read, nullptr)) {
            error = GetLastError();
            bytes.clear();
            return false;
        }
        if (read == 0)
            break;  // the file shrank while being read
        done += read;
    }
    // bytes ends at what was really read, which is less than fileSize for a capped or shrunk file.
    bytes.resize(done);
    return true;
}

namespace {

// True when the process id names no running process. A pid that Windows cannot open for another reason (access)
// or that names a process still running counts as alive.
bool ProcessIsGone(DWORD pid) {
    // SYNCHRONIZE is all the zero-timeout wait below needs; a failed open counts as gone only for
    // ERROR_INVALID_PARAMETER.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    // A signalled handle means the process has exited even though its id can still be opened.
    const bool gone = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return gone;
}

// A save cut short (the process killed between writing and moving) leaves "<file>.<pid>-<n>.tmp" beside the file.
// Such leftovers of processes that no longer run are removed after a successful save; nothing else is touched.
void RemoveStaleTemps(const std::wstring& path) {
    // folder keeps its trailing separator, or is empty for a bare name; name is the part after it.
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    const std::wstring name = path.substr(folder.size());
    WIN32_FIND_DATAW found;
    // The wildcard only narrows the search; the exact check below decides which matches qualify.
    HANDLE find = FindFirstFileW((path + L".*-*.tmp").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::wstring candidate = found.cFileName;
        // Exactly the name, ".", hex digits, "-", hex digits, ".tmp" (case as written by the save).
        if (candidate.size() <= name.size() + 1 + 1 + 1 + 4 || candidate.compare(0, name.size(), name) != 0 ||
            candidate[name.size()] != L'.' || candidate.compare(candidate.size() - 4, 4, L".tmp") != 0)
            continue;
        // The text between the name's "." and ".tmp": "a.xml.1f4-3.tmp" gives "1f4-3".
        const std::wstring middle = candidate.substr(name.size() + 1, candidate.size() - name.size() - 5);
        const size_t dash = middle.find(L'-');
        // One to eight lowercase hex digits, as wsprintfW's %lx and %x write them, so the value
        // fits a DWORD.
        auto isHex = [](const std::wstring& text) {
            if (text.empty() || text.size() > 8)
                return false;
            for (wchar_t c : text)
                if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f')))
                    return false;
            return true;
        };
        // find returns the first "-", so any second one makes the counter part fail isHex.
        if (dash == std::wstring::npos || !isHex(middle.substr(0, dash)) || !isHex(middle.substr(dash + 1)))
            continue;
        const DWORD pid = DWORD(std::wcstoul(middle.substr(0, dash).c_str(), nullptr, 16));
        // Files of this process are skipped, since another thread may be saving through one right
        // now.
        if (pid != GetCurrentProcessId() && ProcessIsGone(pid))
            DeleteFileW((folder + candidate).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

}  // namespace

bool ReplaceFileWith(const std::wstring& path, const std::string& bytes, uint32_t& error) {
    // Windows refuses to move a file over a read-only one, Wine does not: ask first, so that both keep it.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    // A unique name beside the file, so that the final move stays on the same volume.
    std::wstring temp;
    ScopedHandle file(INVALID_HANDLE_VALUE);
    // CREATE_NEW fails on a name that already exists; then the next counter value is tried, up to
    // 16 times. Any other error returns at once with error set.
    for (int attempt = 0; attempt < 16 && !file.Valid(); ++attempt) {
        wchar_t suffix[48];
        // Gives "<path>.<pid hex>-<counter hex>.tmp", the form RemoveStaleTemps recognizes.
        wsprintfW(suffix, L".%lx-%x.tmp", GetCurrentProcessId(), unsigned(g_tempCounter.fetch_add(1)));
        temp = path + suffix;
        // Share mode 0 keeps other openers out until the handle is closed.
        file.Reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.Valid())
            break;
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return false;
    }
    // After 16 name collisions, error holds the last "already exists" code.
    if (!file.Valid())
        return false;
    bool ok = WriteAll(file.Get(), bytes, error);
    // The contents reach the disk before the move makes them the file.
    if (ok && !FlushFileBuffers(file.Get())) {
        error = GetLastError();
        ok = false;
    }
    // The handle is closed before the move; a close failure counts only when nothing failed
    // earlier.
    if (!file.Close() && ok) {
        error = GetLastError();
        ok = false;
    }
    // MOVEFILE_WRITE_THROUGH returns only once the move itself is flushed to the disk.
    if (ok && !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        ok = false;
    }
    if (!ok) {
        // The handle is already closed by now, so the temporary file can be deleted.
        DeleteFileW(temp.c_str());
        return false;
    }
    // Runs only after a successful save.
    RemoveStaleTemps(path);
    return true;
}

bool IsNotFoundError(uint32_t error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::u16string ErrorMessage(uint32_t error) {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its pointer
    // into buffer, hence the cast of &buffer; it is released with LocalFree.
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string message;
    if (n && buffer) {
        DWORD len = n;
        // Trailing CR, LF and spaces are trimmed.
        while (len && (buffer[len - 1] == L'\r' || buffer[len - 1] == L'\n' || buffer[len - 1] == L' '))
            --len;
        // wchar_t is a 16-bit UTF-16 unit on Windows, so the text is taken as char16_t unchanged.
        message.assign(reinterpret_cast<const char16_t*>(buffer), len);
    }
    if (buffer)
        LocalFree(buffer);
    return message;
}

uint32_t InvalidCodePageError() {
    return ERROR_INVALID_PARAMETER;
}

uint32_t OutOfMemoryError() {
    return ERROR_NOT_ENOUGH_MEMORY;
}

uint32_t AnsiCodePage() {
    return GetACP();
}

bool IsKnownCodePage(int codePage) {
    return codePage >= 0 && IsValidCodePage(Resolve(codePage));
}

bool IsLeadByte(int codePage, uint8_t byte) {
    return IsDBCSLeadByteEx(Resolve(codePage), byte) != FALSE;
}

bool MultiByteToUtf16(int codePage, const char* bytes, size_t size, std::u16string& out, uint32_t& error) {
    out.clear();
    // The API counts in int, so sizes beyond its range are refused.
    if (codePage < 0 || size > 0x7FFFFFFF) {
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
    // Empty input succeeds with empty output without calling the API.
    if (size == 0)
        return true;
    const UINT cp = Resolve(codePage);
    const DWORD flags = NeedsNoFlags(int(cp)) ? 0 : MB_PRECOMPOSED;
    // The first call, with no buffer, returns the needed length; the second fills out and must
    // produce exactly that many units.
    const int n = MultiByteToWideChar(cp, flags, bytes, int(size), nullptr, 0);
    if (n <= 0) {
        error = GetLastError();
        return false;
    }
    try {
        out.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    if (MultiByteToWideChar(cp, flags, bytes, int(size), reinterpret_cast<wchar_t*>(&out[0]), n) != n) {
        error = GetLastError();
        out.clear();
        return false;
    }
    return true;
}

bool Utf16ToMultiByte(int codePage, std::u16string_view text, std::string& out, bool& lossy, uint32_t& error) {
    out.clear();
    lossy = false;
    if (codePage < 0 || text.size() > 0x7FFFFFFF) {
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
    if (text.empty())
        return true;
    const UINT cp = Resolve(codePage);
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.data());
    BOOL usedDefault = FALSE;
    // UTF-7 and UTF-8 take no default-character report, so lossy always stays false for them.
    BOOL* used = (cp == 65000 || cp == 65001) ? nullptr : &usedDefault;
    const int n = WideCharToMultiByte(cp, 0, wide, int(text.size()), nullptr, 0, nullptr, used);
    if (n <= 0) {
        error = GetLastError();
        return false;
    }
    try {
        out.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    if (WideCharToMultiByte(cp, 0, wide, int(text.size()), &out[0], n, nullptr, used) != n) {
        error = GetLastError();
        out.clear();
        return false;
    }
    // lossy is only set after the whole conversion has succeeded.
    lossy = usedDefault != FALSE;
    return true;
}

void SetWriteLimitForTesting(uint64_t bytes) {
    g_writeLimit.store(bytes);
}

}  // namespace xmlplatform
