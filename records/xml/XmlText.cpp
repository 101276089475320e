// XmlText: character classes, entity decoding, escaping and UTF-8 conversion of the XML engine.
#include "records/xml/XmlText.h"

#include <cstring>
#include <new>

namespace xmltext {

namespace {

#include "records/xml/XmlEntityTable.inc"

constexpr uint8_t Classes(char c) {
    uint8_t m = 0;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        m |= kWhiteSpace | kNameEnd | kAttrValueEnd | kAttrNameEnd | kTagNameEnd | kQuoteSpace;
    if (c == ' ')
        m |= kPathEnd;
    for (char d : {'<', '>', '=', '\\', '/', '?', '!', '"', '\'', ';'})
        if (c == d)
            m |= kNameEnd;
    for (char d : {'=', '/', '[', ']'})
        if (c == d)
            m |= kPathEnd;
    if (c == '>')
        m |= kAttrValueEnd | kAttrNameEnd | kTagNameEnd;
    if (c == '=' || c == '/' || c == '?')
        m |= kAttrNameEnd;
    if (c == '/')
        m |= kTagNameEnd;
    if (c == '\'' || c == '"')
        m |= kQuoteSpace;
    if ((c >= 'A' && c <= 'Z') || c == ':' || c == '_')
        m |= kStartTag;
    return m;
}

struct ClassTable {
    uint8_t v[128];
    constexpr ClassTable() : v() {
        for (int i = 0; i < 128; ++i)
            v[i] = Classes(char(i));
    }
};
constexpr ClassTable kTable;

bool IsReferenceNameChar(char16_t c) {
    return c >= 128 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == ':';
}

// Length of a reference "&...;" at in[0] that escaping with keepReferences leaves alone, or 0.
size_t KeptReferenceLength(std::u16string_view in) {
    if (in.size() < 3)
        return 0;
    const char16_t first = in[1];
    if (!(first >= 128 || (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '#' ||
          first == '_' || first == ':'))
        return 0;
    size_t i = 2;
    while (i < in.size() && IsReferenceNameChar(in[i]))
        ++i;
    return i < in.size() && in[i] == ';' ? i + 1 : 0;
}

void AppendCodePoint(std::u16string& out, uint32_t cp) {
    if (cp > 0xFFFF) {
        cp -= 0x10000;
        out += char16_t(0xD800 + (cp >> 10));
        out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
        out += char16_t(cp);
    }
}

// Value of a numeric reference body ("65", "x41"): digits are read until the first other character, as a C
// conversion would. 0 when there are none or the value is not a character (a surrogate or beyond U+10FFFF).
uint32_t NumericReference(const char16_t* s, size_t n) {
    uint32_t value = 0;
    size_t i = 0;
    const bool hex = n > 0 && s[0] == 'x';
    if (hex)
        i = 1;
    for (; i < n; ++i) {
        const char16_t c = s[i];
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        value = value * (hex ? 16 : 10) + d;  // at most 8 digits fit between "&#" and ";", so no overflow
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return value;
}

}  // namespace

const uint8_t kCharClass[128] = {
#define KV_ROW(i)                                                                                                      \
    kTable.v[i], kTable.v[i + 1], kTable.v[i + 2], kTable.v[i + 3], kTable.v[i + 4], kTable.v[i + 5], kTable.v[i + 6], \
        kTable.v[i + 7]
    KV_ROW(0),  KV_ROW(8),  KV_ROW(16), KV_ROW(24), KV_ROW(32), KV_ROW(40),  KV_ROW(48),  KV_ROW(56),
    KV_ROW(64), KV_ROW(72), KV_ROW(80), KV_ROW(88), KV_ROW(96), KV_ROW(104), KV_ROW(112), KV_ROW(120),
#undef KV_ROW
};

uint32_t FindText(const char16_t* text, uint32_t from, uint32_t limit, const char* pattern) {
    const size_t n = std::strlen(pattern);
    const char16_t* end = text + limit;
    const char16_t* p = text + from;
    while (size_t(end - p) >= n) {
        p = FindChar(p, end - (n - 1), char16_t(pattern[0]));
        if (size_t(end - p) < n)
            break;
        size_t k = 1;
        while (k < n && p[k] == char16_t(pattern[k]))
            ++k;
        if (k == n)
            return uint32_t(p - text);
        ++p;
    }
    return limit;
}

uint32_t LookupEntity(const char16_t* name, size_t length) {
    if (length == 0 || length > 9)
        return 0;
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i) {
        if (name[i] >= 128)
            return 0;
        sum += name[i];
    }
    for (const char* e = kEntityBuckets[sum % 130]; *e;) {
        const size_t len = size_t(e[0] - '0');
        const uint32_t cp = uint32_t((e[1] - '0') * 1000 + (e[2] - '0') * 100 + (e[3] - '0') * 10 + (e[4] - '0'));
        const char* entryName = e + 5;
        if (len == length) {
            size_t i = 0;
            while (i < len && char16_t(entryName[i]) == name[i])
                ++i;
            if (i == len)
                return cp;
        }
        e = entryName + len;
    }
    return 0;
}

void AppendDecoded(std::u16string& out, std::u16string_view in) {
    size_t i = 0;
    const size_t n = in.size();
    while (i < n) {
        const size_t amp = in.find(u'&', i);
        if (amp == std::u16string_view::npos) {
            out.append(in.data() + i, n - i);
            return;
        }
        out.append(in.data() + i, amp - i);
        i = amp;
        // A reference has at most 9 characters, all below 128, between "&" and ";".
        size_t semi = 0;
        for (size_t k = 1; k <= 10 && amp + k < n; ++k) {
            const char16_t c = in[amp + k];
            if (c == ';') {
                semi = amp + k;
                break;
            }
            if (c >= 128)
                break;
        }
        uint32_t cp = 0;
        if (semi) {
            const char16_t* body = in.data() + amp + 1;
            const size_t len = semi - amp - 1;
            if (len >= 1 && body[0] == '#')
                cp = NumericReference(body + 1, len - 1);
            else
                cp = LookupEntity(body, len);
        }
        if (cp == 0) {
            out += u'&';
            i = amp + 1;
        } else {
            AppendCodePoint(out, cp);
            i = semi + 1;
        }
    }
}

void AppendEscaped(std::u16string& out, std::u16string_view in, bool quotes, bool keepReferences) {
    size_t run = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        const char16_t* ref = nullptr;
        if (c == '<')
            ref = u"&lt;";
        else if (c == '>')
            ref = u"&gt;";
        else if (c == '&') {
            const size_t kept = keepReferences ? KeptReferenceLength(in.substr(i)) : 0;
            if (kept) {
                i += kept - 1;
                continue;
            }
            ref = u"&amp;";
        } else if (quotes && c == '\'')
            ref = u"&apos;";
        else if (quotes && c == '"')
            ref = u"&quot;";
        if (ref) {
            out.append(in.data() + run, i - run);
            out += ref;
            run = i + 1;
        }
    }
    out.append(in.data() + run, in.size() - run);
}

void AppendCdata(std::u16string& out, std::u16string_view in) {
    out += u"<![CDATA[";
    size_t i = 0;
    for (;;) {
        const size_t end = in.find(u"]]>", i);
        if (end == std::u16string_view::npos)
            break;
        out.append(in.data() + i, end - i);
        out += u"]]]]><![CDATA[>";
        i = end + 3;
    }
    out.append(in.data() + i, in.size() - i);
    out += u"]]>";
}

namespace {

// Decodes the character that starts at p (its lead byte is not ASCII) and returns the byte after it. Cut off,
// overlong or beyond Unicode: only the lead byte is replaced by U+FFFD.
inline const uint8_t* DecodeMultiByte(const uint8_t* p, const uint8_t* end, char16_t*& o) {
    const uint8_t b = *p;
    size_t need;
    uint32_t cp, min;
    if (b >= 0xC0 && b < 0xE0) {
        need = 1, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b < 0xF0) {
        need = 2, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b < 0xF8) {
        need = 3, cp = b & 0x07, min = 0x10000;
    } else {
        *o++ = 0xFFFD;
        return p + 1;
    }
    if (size_t(end - p) <= need) {
        *o++ = 0xFFFD;
        return p + 1;
    }
    size_t k = 1;
    for (; k <= need; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            break;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    if (k <= need || cp < min || cp > 0x10FFFF) {
        *o++ = 0xFFFD;
        return p + 1;
    }
    if (cp > 0xFFFF) {
        cp -= 0x10000;
        *o++ = char16_t(0xD800 + (cp >> 10));
        *o++ = char16_t(0xDC00 + (cp & 0x3FF));
    } else {
        *o++ = char16_t(cp);
    }
    return p + need + 1;
}

}  // namespace

bool DecodeUtf8(const uint8_t* bytes, size_t size, std::u16string& out) {
    try {
        out.clear();
        out.reserve(size);  // never more code units than bytes
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Decoded in chunks that stay in the cache and are appended to the reserved string: the output is written
    // once, never zero-filled first. A chunk has room for the 16 bytes of one more block (at most 16 units).
    constexpr size_t kChunk = 8192;
    char16_t chunk[kChunk + 32];
    const uint8_t* p = bytes;
    const uint8_t* const end = bytes + size;
    while (p < end) {
        char16_t* o = chunk;
        char16_t* const full = chunk + kChunk;
#if KV_XML_SSE2
        // Sixteen bytes at a time are widened. A block that holds a multi-byte character keeps its ASCII start,
        // that character is decoded, and the next block starts right after it.
        const __m128i zero = _mm_setzero_si128();
        while (end - p >= 16 && o < full) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
            const unsigned mask = unsigned(_mm_movemask_epi8(v));
            if (!mask) {
                p += 16;
                o += 16;
                continue;
            }
            const unsigned ascii = LowestBit(mask);
            p += ascii;
            o += ascii;
            // Well-formed two- and three-byte characters are decoded here; anything else, and a character that
            // may run to the end of the input (the lead byte can be the block's last), takes the careful path.
            if (end - p < 3) {
                p = DecodeMultiByte(p, end, o);
                continue;
            }
            const uint32_t b0 = p[0], b1 = p[1], b2 = p[2];
            if ((b0 & 0xE0) == 0xC0 && (b1 & 0xC0) == 0x80 && b0 >= 0xC2) {
                *o++ = char16_t(((b0 & 0x1F) << 6) | (b1 & 0x3F));
                p += 2;
            } else if ((b0 & 0xF0) == 0xE0 && (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 &&
                       (b0 != 0xE0 || b1 >= 0xA0)) {
                *o++ = char16_t(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
                p += 3;
            } else {
                p = DecodeMultiByte(p, end, o);
            }
        }
#endif
        while (p < end && o < full) {
            if (*p < 0x80)
                *o++ = *p++;
            else
                p = DecodeMultiByte(p, end, o);
        }
        out.append(chunk, size_t(o - chunk));
    }
    return true;
}

size_t Utf8Length(std::u16string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            n += 4, ++i;
        else
            n += 3;
    }
    return n;
}

bool EncodeUtf8(std::u16string_view text, std::string& out) {
    try {
        out.resize(Utf8Length(text));
    } catch (const std::bad_alloc&) {
        return false;
    }
    char* o = out.empty() ? nullptr : &out[0];
    const char16_t* p = text.data();
    const char16_t* end = p + text.size();
    while (p < end) {
#if KV_XML_SSE2
        while (end - p >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // Any unit above 0x7F has a bit set in 0xFF80.
            if (_mm_movemask_epi8(
                    _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128())) != 0xFFFF)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
            p += 8;
            o += 8;
        }
        if (p == end)
            break;
#endif
        uint32_t c = *p++;
        if (c < 0x80) {
            *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else {
            if (c >= 0xD800 && c < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
                *o++ = char(0xF0 | (c >> 18));
                *o++ = char(0x80 | ((c >> 12) & 0x3F));
            } else {
                *o++ = char(0xE0 | (c >> 12));  // lone surrogates too, so they come back on reading
            }
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
    }
    return true;
}

bool LooksLikeUtf8(const uint8_t* bytes, size_t size, bool* cutAtEnd) {
    if (cutAtEnd)
        *cutAtEnd = false;
    size_t i = 0;
    while (i < size) {
        const uint8_t b = bytes[i];
        if (b == 0)
            return true;
        size_t need;
        if (b < 0x80)
            need = 0;
        else if ((b & 0xE0) == 0xC0)
            need = 1;
        else if ((b & 0xF0) == 0xE0)
            need = 2;
        else if ((b & 0xF8) == 0xF0)
            need = 3;
        else
            return false;
        for (size_t k = 1; k <= need; ++k) {
            if (i + k >= size) {
                if (cutAtEnd)
                    *cutAtEnd = true;
                return false;
            }
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += need + 1;
    }
    return true;
}

int IncompleteUtf8Tail(const uint8_t* bytes, size_t size) {
    // Walk back over at most three continuation bytes to the lead byte.
    size_t k = 0;
    while (k < size && k < 4 && (bytes[size - 1 - k] & 0xC0) == 0x80)
        ++k;
    if (k == size)
        return k == 0 ? 0 : -1;
    if (k == 4)
        return -1;
    const uint8_t lead = bytes[size - 1 - k];
    size_t length;
    if (lead < 0x80)
        return 0;  // stray continuation bytes: nothing that more bytes could complete
    if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    else
        return 0;
    if (k + 1 < length)
        return int(k + 1);  // the sequence needs more bytes than the block holds
    return 0;
}

}  // namespace xmltext
