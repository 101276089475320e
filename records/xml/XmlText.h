// XmlText: character classes, fast searches, entity decoding, escaping and UTF-8 for the XML engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define KV_XML_SSE2 1
#include <emmintrin.h>
#if defined(_MSC_VER)
#include <intrin.h>
#endif
#else
#define KV_XML_SSE2 0
#endif

namespace xmltext {

// Character classes of the ASCII range; code units of 128 and above belong to none of them.
enum : uint8_t {
    kWhiteSpace = 0x01,    // " \t\n\r"
    kNameEnd = 0x02,       // " \t\n\r<>=\/?!\"';"  end of a tag or attribute name
    kPathEnd = 0x04,       // " =/[]"               may follow a matching name in a name argument
    kAttrValueEnd = 0x08,  // " \t\n\r>"            end of an unquoted attribute value
    kAttrNameEnd = 0x10,   // "= \t\n\r>/?"         end of an attribute name
    kTagNameEnd = 0x20,    // " \t\n\r/>"           end of the element name in a start or end tag
    kQuoteSpace = 0x40,    // " \t\n\r'\""          before a "/" that closes an empty element
    kStartTag = 0x80,      // "A".."Z", ":", "_"    (and everything above U+0060) opens a start tag
};

extern const uint8_t kCharClass[128];

inline bool Is(char16_t c, uint8_t cls) {
    return c < 128 && (kCharClass[c] & cls) != 0;
}
inline bool IsWhiteSpace(char16_t c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
inline bool StartsStartTag(char16_t c) {
    return c > 0x60 || (kCharClass[c] & kStartTag) != 0;
}

inline unsigned LowestBit(unsigned mask) {
#if defined(_MSC_VER)
    unsigned long bit;
    _BitScanForward(&bit, mask);
    return unsigned(bit);
#else
    return unsigned(__builtin_ctz(mask));
#endif
}

// First occurrence of `ch` in [p, end), or end.
inline const char16_t* FindChar(const char16_t* p, const char16_t* end, char16_t ch) {
#if KV_XML_SSE2
    const __m128i needle = _mm_set1_epi16(short(ch));
    while (end - p >= 16) {
        const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), needle);
        const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), needle);
        const unsigned mask = unsigned(_mm_movemask_epi8(a)) | (unsigned(_mm_movemask_epi8(b)) << 16);
        if (mask)
            return p + (LowestBit(mask) >> 1);
        p += 16;
    }
#endif
    while (p < end && *p != ch)
        ++p;
    return p;
}

// Offset of the first occurrence of the ASCII `pattern` in text[from, limit), or limit.
uint32_t FindText(const char16_t* text, uint32_t from, uint32_t limit, const char* pattern);

// Code point of an entity name ("amp" gives 38), 0 when unknown.
uint32_t LookupEntity(const char16_t* name, size_t length);

// Appends `in` to `out` with character and entity references replaced by their characters.
void AppendDecoded(std::u16string& out, std::u16string_view in);

// Appends `in` to `out` with "<", "&", ">" (and with quotes also "'" and "\"") replaced by references.
// With keepReferences an existing reference "&name;" or "&#...;" is copied unchanged.
void AppendEscaped(std::u16string& out, std::u16string_view in, bool quotes, bool keepReferences);

// Appends "<![CDATA[" + in + "]]>", every "]]>" inside split across two sections.
void AppendCdata(std::u16string& out, std::u16string_view in);

// UTF-8: decoding is bounds-checked; a byte that does not start a valid sequence becomes U+FFFD. Encoded
// surrogate code units (ED A0..BF xx) decode to themselves, so that any 16-bit text survives a round trip.
// Returns false only when memory ran out.
bool DecodeUtf8(const uint8_t* bytes, size_t size, std::u16string& out);
bool EncodeUtf8(std::u16string_view text, std::string& out);
size_t Utf8Length(std::u16string_view text);

// The loose check used to detect UTF-8: lead bytes 110xxxxx, 1110xxxx, 11110xxx need 1, 2, 3 continuation bytes
// 10xxxxxx; 10xxxxxx and 11111xxx on their own are invalid; the scan stops at a NUL byte. `cutAtEnd` is set when
// the only fault is a sequence that the end of the bytes cuts off.
bool LooksLikeUtf8(const uint8_t* bytes, size_t size, bool* cutAtEnd);

// Number of bytes at the end of `bytes` that form an incomplete UTF-8 sequence (0 to 3), or -1 when no lead byte
// can be found where one must be.
int IncompleteUtf8Tail(const uint8_t* bytes, size_t size);

}  // namespace xmltext
