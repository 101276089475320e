// XmlPlatformPosix: a small stand-in for the Windows platform layer, for native fuzzing and benchmark builds.
// Files go through stdio and rename(); the only 8-bit code page is ISO 8859-1 (also standing in for ANSI).
#include "records/xml/XmlPlatform.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace xmlplatform {

namespace {

// Zero means no limit. ReplaceFileWith reads it once per call, and SetWriteLimitForTesting stores
// it; being atomic, a test on another thread can change it.
std::atomic<uint64_t> g_writeLimit{0};

// Encodes each wchar_t as one code point in UTF-8, so fopen gets a byte path: U+00E9 becomes 0xC3
// 0xA9, and values of 0x10000 and up take four bytes. With Linux's 32-bit wchar_t, each unit is a
// whole code point.
std::string NarrowPath(const std::wstring& path) {
    std::string out;
    for (wchar_t w : path) {
        const uint32_t c = uint32_t(w);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// These four numbers, 0 included, all convert one byte to the code unit of equal value.
bool IsLatin1(int codePage) {
    return codePage == 0 || codePage == 28591 || codePage == 1252 || codePage == 20127;
}

}  // namespace

bool ReadWholeFile(const std::wstring& path, std::string& bytes, uint64_t& fileSize, uint32_t& error) {
    bytes.clear();
    fileSize = 0;
    FILE* f = std::fopen(NarrowPath(path).c_str(), "rb");
    if (!f) {
        error = uint32_t(errno);
        return false;
    }
    // Seeking to the end and reading ftell gives the size; any failure here leaves ok false and
    // skips the read.
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        fileSize = uint64_t(size);
        try {
            // Capped at kMaxReadBytes, so a larger file is a partial read while fileSize keeps the
            // full size. The second resize shrinks to what fread really returned.
            bytes.resize(size_t(fileSize < kMaxReadBytes ? fileSize : kMaxReadBytes));
            bytes.resize(std::fread(&bytes[0], 1, bytes.size(), f));
        } catch (const std::bad_alloc&) {
            // Set so that the error path below reports out of memory.
            errno = ENOMEM;
            ok = false;
        }
        ok = ok && !std::ferror(f);
    }
    if (!ok)
        error = uint32_t(errno ? errno : EIO);
    std::fclose(f);
    return ok;
}

bool ReplaceFileWith(const std::wstring& path, const std::string& bytes, uint32_t& error) {
    const std::string target = NarrowPath(path);
    // The temporary file sits beside the target, so rename stays on one filesystem: "a.xml" with
    // pid 1234 gives "a.xml.1234.tmp".
    const std::string temp = target + "." + std::to_string(getpid()) + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = uint32_t(errno);
        return false;
    }
    const uint64_t limit = g_writeLimit.load();
    size_t size = bytes.size();
    // With a write limit of 100 and 150 bytes, only 100 are written; size then differs from
    // bytes.size(), so ok is false and the error reads as ENOSPC, like a full disk.
    if (limit && size > limit)
        size = size_t(limit);
    bool ok = std::fwrite(bytes.data(), 1, size, f) == size && size == bytes.size();
    if (!ok)
        errno = ENOSPC;
    // The data is flushed from stdio and synced to the disk before the rename, so the new name
    // never points at unwritten contents.
    ok = ok && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    if (!ok)
        error = uint32_t(errno);
    // A close failure counts only when everything before succeeded, so the first error is the one
    // reported.
    if (std::fclose(f) != 0 && ok) {
        error = uint32_t(errno);
        ok = false;
    }
    // rename replaces an existing target in one step.
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
        error = uint32_t(errno);
        ok = false;
    }
    // On any failure the temporary file is removed and the target is left as it was.
    if (!ok)
        std::remove(temp.c_str());
    return ok;
}

bool IsNotFoundError(uint32_t error) {
    // ENOTDIR covers a path whose folder part names a file.
    return error == ENOENT || error == ENOTDIR;
}

std::u16string ErrorMessage(uint32_t error) {
    // Each byte of the strerror text becomes one UTF-16 unit of the same value.
    const char* message = std::strerror(int(error));
    std::u16string out;
    for (const char* p = message; *p; ++p)
        out += char16_t(static_cast<unsigned char>(*p));
    return out;
}

uint32_t InvalidCodePageError() {
    return EINVAL;
}

uint32_t OutOfMemoryError() {
    return ENOMEM;
}

uint32_t AnsiCodePage() {
    // Reported as 1252, which IsLatin1 treats just like 0.
    return 1252;
}

bool IsKnownCodePage(int codePage) {
    return IsLatin1(codePage);
}

// No double-byte code pages exist here, so no byte is ever a lead byte.
bool IsLeadByte(int, uint8_t) {
    return false;
}

bool MultiByteToUtf16(int codePage, const char* bytes, size_t size, std::u16string& out, uint32_t& error) {
    out.clear();
    if (!IsLatin1(codePage)) {
        error = EINVAL;
        return false;
    }
    try {
        out.resize(size);
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
        return false;
    }
    for (size_t i = 0; i < size; ++i)
        out[i] = char16_t(static_cast<unsigned char>(bytes[i]));
    return true;
}

bool Utf16ToMultiByte(int codePage, std::u16string_view text, std::string& out, bool& lossy, uint32_t& error) {
    out.clear();
    lossy = false;
    if (!IsLatin1(codePage)) {
        error = EINVAL;
        return false;
    }
    try {
        out.resize(text.size());
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // Any unit above 0xFF, surrogates included, is written as '?' and sets lossy.
        if (c > 0xFF) {
            c = '?';
            lossy = true;
        }
        out[i] = char(c);
    }
    return true;
}

void SetWriteLimitForTesting(uint64_t bytes) {
    g_writeLimit.store(bytes);
}

}  // namespace xmlplatform
