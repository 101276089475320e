// XmlPlatform: the only part of the XML engine that touches the operating system: whole-file reading, replacing a
// file in one step, error texts and code-page conversion. Windows has the real one; native Linux builds (fuzzing,
// benchmark) a small stand-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xmlplatform {

// Reads a file in one block. `bytes` receives at most kMaxReadBytes; a file larger than that is a partial read
// (bytes.size() < fileSize). False with the platform's error number when the file cannot be opened or read.
constexpr uint64_t kMaxReadBytes = 0x7FFFFFFF;
bool ReadWholeFile(const std::wstring& path, std::string& bytes, uint64_t& fileSize, uint32_t& error);

// Writes the bytes to a new temporary file in the same folder, flushes it to the disk and then moves it over
// `path` in one step. On any failure the temporary file is deleted and the old file stays as it was.
bool ReplaceFileWith(const std::wstring& path, const std::string& bytes, uint32_t& error);

// True for the error numbers of a file or folder that does not exist.
bool IsNotFoundError(uint32_t error);

// The system's message text for an error number, without a trailing line break.
std::u16string ErrorMessage(uint32_t error);

// The error numbers of a conversion from or to an unknown code page, and of a failed allocation.
uint32_t InvalidCodePageError();
uint32_t OutOfMemoryError();

// Code pages; 0 is the system's ANSI code page.
uint32_t AnsiCodePage();
bool IsKnownCodePage(int codePage);
bool IsLeadByte(int codePage, uint8_t byte);
bool MultiByteToUtf16(int codePage, const char* bytes, size_t size, std::u16string& out, uint32_t& error);
// `lossy` is set when a character had no equivalent and the default character was written instead.
bool Utf16ToMultiByte(int codePage, std::u16string_view text, std::string& out, bool& lossy, uint32_t& error);

// Testing aid: makes writes of temporary files fail like a full disk after this many bytes (0: no limit).
void SetWriteLimitForTesting(uint64_t bytes);

}  // namespace xmlplatform
