// XmlEncoding: byte-order marks, declared encodings, encoding names and incomplete character tails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xmlencoding {

constexpr int kUnknownCodePage = -1;
constexpr int kCodePageAnsi = 0;
constexpr int kCodePageUtf16Le = 1200;
constexpr int kCodePageUtf16Be = 1201;
constexpr int kCodePageUtf8 = 65001;
constexpr int kCodePageUtf32 = 65005;  // a pseudo code page: UTF-32 text is not converted

struct ByteOrderMark {
    const char* bytes;
    size_t size;
    const char16_t* encoding;
    uint32_t docFlag;
};
// EF BB BF "UTF-8" 0x04, FF FE "UTF-16LE" 0x01, FE FF "UTF-16BE" 0x80, searched in this order.
extern const ByteOrderMark kByteOrderMarks[3];

// The byte-order mark at the start of the bytes, or null.
const ByteOrderMark* FindByteOrderMark(const uint8_t* bytes, size_t size);
// The table entry of the first byte-order-mark flag set in the document flags, or null.
const ByteOrderMark* ByteOrderMarkOfFlags(uint32_t docFlags);

// The encoding a text declares: the "encoding" of a leading XML declaration, or else the charset of an HTML
// "meta" element with http-equiv "Content-Type" before the end tag "head". No value when none is declared.
std::optional<std::u16string> FindDeclaredEncoding(std::u16string_view text);

// Code page of an encoding name: "" gives 0 (the ANSI code page), names beginning "UTF-32" 65005, unknown names
// and names of 100 characters or more -1. ASCII letters are compared without case.
int CodePageOfName(std::u16string_view name);

// True for the code pages in which a character may take more than one byte (UTF-8 aside).
bool IsMultiByteCodePage(int codePage);

// Number of bytes at the end of a block that start a character the block does not complete, for UTF-8 and the
// multi-byte code pages; -1 when the end of the last whole character cannot be found.
int IncompleteTail(const uint8_t* bytes, size_t size, int codePage);

}  // namespace xmlencoding
