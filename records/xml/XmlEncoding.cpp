// XmlEncoding: byte-order marks, declared encodings, the encoding name table and incomplete character tails.
#include "records/xml/XmlEncoding.h"

#include "records/xml/XmlDocument.h"
#include "records/xml/XmlPlatform.h"
#include "records/xml/XmlText.h"
#include "records/xml/XmlToken.h"

namespace xmlencoding {

namespace {

#include "records/xml/XmlEncodingTable.inc"

// Folds only ASCII 'A'..'Z' to lower case by adding 32; every other unit, non-ASCII letters
// included, passes through unchanged.
char16_t Lower(char16_t c) {
    return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
}

// Only the characters of a are folded, so b must already be lower case. The result is true only
// when both strings end at the same point, so "head" does not match "header" or "hea".
bool EqualsIgnoreCase(std::u16string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (Lower(a[i]) != char16_t(b[i]))
            return false;
    return i == a.size() && !b[i];
}

// Plain left-to-right search in which only the text is folded, so the pattern must be lower case.
// Returns the first offset or npos; an empty pattern matches at 0.
size_t FindIgnoreCase(std::u16string_view text, const char* pattern) {
    const size_t n = std::char_traits<char>::length(pattern);
    // The condition i + n <= text.size() keeps every text[i + k] in range. When the pattern is
    // longer than the text, the loop never runs and npos is returned.
    for (size_t i = 0; i + n <= text.size(); ++i) {
        size_t k = 0;
        while (k < n && Lower(text[i + k]) == char16_t(pattern[k]))
            ++k;
        if (k == n)
            return i;
    }
    return std::u16string_view::npos;
}

// Calls visit(name, value) for each attribute in text[from, to); stops when visit returns true.
template <typename Visit>
bool ForEachAttribute(std::u16string_view text, size_t from, size_t to, Visit visit) {
    // Each pass reads one name, then an optional '=' and a quoted or unquoted value. A name with
    // no '=' reaches visit with an empty value, and empty names are never visited.
    size_t i = from;
    while (i < to) {
        while (i < to && xmltext::IsWhiteSpace(text[i]))
            ++i;
        const size_t nameFrom = i;
        while (i < to && !xmltext::Is(text[i], xmltext::kAttrNameEnd))
            ++i;
        const std::u16string_view name = text.substr(nameFrom, i - nameFrom);
        while (i < to && xmltext::IsWhiteSpace(text[i]))
            ++i;
        std::u16string_view value;
        if (i < to && text[i] == '=') {
            ++i;
            while (i < to && xmltext::IsWhiteSpace(text[i]))
                ++i;
            // A quoted value runs to the matching quote character. When the closing quote is
            // missing, the value runs to the end of the range.
            if (i < to && (text[i] == '"' || text[i] == '\'')) {
                const char16_t quote = text[i++];
                const size_t valueFrom = i;
                while (i < to && text[i] != quote)
                    ++i;
                value = text.substr(valueFrom, i - valueFrom);
                if (i < to)
                    ++i;
            } else {
                const size_t valueFrom = i;
                while (i < to && !xmltext::Is(text[i], xmltext::kAttrValueEnd))
                    ++i;
                value = text.substr(valueFrom, i - valueFrom);
            }
        }
        if (!name.empty() && visit(name, value))
            return true;
        // When a pass consumed nothing, for example at a name-ending character that is not white
        // space, it steps over one character so the loop always advances.
        if (i == nameFrom)
            ++i;  // a character that starts nothing ("/", "?", ">")
    }
    return false;
}

// All attributes after the tag name are scanned, and a later http-equiv or content replaces an
// earlier one. A charset is returned only when http-equiv equals "content-type" in any case.
std::optional<std::u16string> CharsetOfMeta(std::u16string_view text, const XmlToken& tag) {
    bool contentType = false;
    std::u16string_view content;
    const size_t from = tag.nameOffset + tag.nameLength;
    ForEachAttribute(text, from, tag.offset + tag.length, [&](std::u16string_view name, std::u16string_view value) {
        if (EqualsIgnoreCase(name, "http-equiv"))
            contentType = EqualsIgnoreCase(value, "content-type");
        else if (EqualsIgnoreCase(name, "content"))
            content = value;
        return false;
    });
    if (!contentType)
        return std::nullopt;
    const size_t charset = FindIgnoreCase(content, "charset");
    if (charset == std::u16string_view::npos)
        return std::nullopt;
    // 7 is the length of "charset". Optional spaces, '=' and more spaces follow, so "text/html;
    // charset = utf-8" gives "utf-8".
    size_t i = charset + 7;
    while (i < content.size() && xmltext::IsWhiteSpace(content[i]))
        ++i;
    if (i >= content.size() || content[i] != '=')
        return std::nullopt;
    ++i;
    while (i < content.size() && xmltext::IsWhiteSpace(content[i]))
        ++i;
    const size_t valueFrom = i;
    // The value stops at ';', a quote or white space. A content ending in "charset=" gives an
    // empty string, not nullopt.
    while (i < content.size() && content[i] != ';' && content[i] != '"' && content[i] != '\'' &&
           !xmltext::IsWhiteSpace(content[i]))
        ++i;
    return std::u16string(content.substr(valueFrom, i - valueFrom));
}

}  // namespace

const ByteOrderMark kByteOrderMarks[3] = {
    {"\xEF\xBB\xBF", 3, u"UTF-8", XmlDocument::kDocBomUtf8},
    {"\xFF\xFE", 2, u"UTF-16LE", XmlDocument::kDocBomUtf16Le},
    {"\xFE\xFF", 2, u"UTF-16BE", XmlDocument::kDocBomUtf16Be},
};

// Marks are tried in table order and the first that fits within size and matches byte for byte
// wins. Input shorter than a mark never matches it.
const ByteOrderMark* FindByteOrderMark(const uint8_t* bytes, size_t size) {
    for (const ByteOrderMark& bom : kByteOrderMarks) {
        if (size >= bom.size &&
            std::char_traits<char>::compare(reinterpret_cast<const char*>(bytes), bom.bytes, bom.size) == 0)
            return &bom;
    }
    return nullptr;
}

// When several mark flags are set, the earliest table entry wins.
const ByteOrderMark* ByteOrderMarkOfFlags(uint32_t docFlags) {
    for (const ByteOrderMark& bom : kByteOrderMarks)
        if (docFlags & bom.docFlag)
            return &bom;
    return nullptr;
}

std::optional<std::u16string> FindDeclaredEncoding(std::u16string_view text) {
    if (text.empty())
        return std::nullopt;
    const uint32_t n = uint32_t(text.size());
    XmlToken token;
    // Only the first token can be the XML declaration: a processing instruction named exactly
    // "xml", compared with case.
    xmltoken::ScanNode(text.data(), n, 0, token);
    if (token.kind == XmlDocument::kNodeProcessingInstruction && token.nameLength == 3 &&
        text.substr(token.nameOffset, 3) == u"xml") {
        std::optional<std::u16string> encoding;
        // The range leaves out the last two characters of the token. The name "encoding" is
        // compared with case, unlike the HTML names below, and the first one found ends the scan.
        ForEachAttribute(text, token.nameOffset + 3, token.offset + token.length - 2,
                         [&](std::u16string_view name, std::u16string_view value) {
                             if (name != u"encoding")
                                 return false;
                             encoding = std::u16string(value);
                             return true;
                         });
        if (encoding)
            return encoding;
    }
    // When the declaration is missing or has no encoding, tokens are walked again from offset 0,
    // each step advancing by the length of the token just scanned. The walk stops at the end of
    // the text or at an end tag "head" in any case, and the first meta element that yields a
    // charset wins.
    for (uint32_t pos = 0; pos < n; pos += token.length) {
        xmltoken::ScanNode(text.data(), n, pos, token);
        const std::u16string_view name = text.substr(token.nameOffset, token.nameLength);
        if (token.kind == XmlDocument::kNodeLoneEndTag && EqualsIgnoreCase(name, "head"))
            break;
        if (token.kind == XmlDocument::kNodeElement && EqualsIgnoreCase(name, "meta")) {
            std::optional<std::u16string> charset = CharsetOfMeta(text, token);
            if (charset)
                return charset;
        }
    }
    return std::nullopt;
}

int CodePageOfName(std::u16string_view name) {
    if (name.empty())
        return kCodePageAnsi;
    // Any name starting "UTF-32" in any case, such as "utf-32le", maps to kCodePageUtf32 before
    // the table is consulted.
    if (name.size() >= 6 && EqualsIgnoreCase(name.substr(0, 6), "utf-32"))
        return kCodePageUtf32;
    if (name.size() >= 100)
        return kUnknownCodePage;
    // The hash is the sum of the folded units. For example, "utf-8" gives 117+116+102+45+56 = 436,
    // and 436 % 155 selects bucket 126.
    unsigned sum = 0;
    for (char16_t c : name) {
        // A unit at or above 128 cannot match any entry, because entries are compared one char per
        // unit.
        if (c >= 128)
            return kUnknownCodePage;
        sum += Lower(c);
    }
    // A bucket is a run of entries ended by a NUL. Each entry holds two decimal digits of name
    // length, five decimal digits of code page, and then the name with no terminator of its own.
    for (const char* e = kEncodingBuckets[sum % 155]; *e;) {
        const size_t len = size_t((e[0] - '0') * 10 + (e[1] - '0'));
        int codePage = 0;
        for (int k = 2; k < 7; ++k)
            codePage = codePage * 10 + (e[k] - '0');
        const char* entryName = e + 7;
        if (len == name.size()) {
            size_t i = 0;
            // Stored names are compared as they are against the folded input, so only lower-case
            // entries can match.
            while (i < len && char16_t(entryName[i]) == Lower(name[i]))
                ++i;
            if (i == len)
                return codePage;
        }
        // Moves past this entry's name to the header of the next entry, or to the bucket's closing
        // NUL.
        e = entryName + len;
    }
    return kUnknownCodePage;
}

bool IsMultiByteCodePage(int cp) {
    switch (cp) {
        case 874:
        case 932:
        case 936:
        case 949:
        case 950:
        case 1361:
        case 10001:
        case 10002:
        case 10003:
        case 10008:
        case 10021:
        case 20000:
        case 20001:
        case 20002:
        case 20003:
        case 20004:
        case 20833:
        case 20932:
        case 20936:
        case 20949:
        case 50220:
        case 50221:
        case 50222:
        case 50225:
        case 50227:
        case 50930:
        case 50931:
        case 50933:
        case 50935:
        case 50937:
        case 50939:
        case 51932:
        case 51936:
        case 51949:
        case 52936:
        case 54936:
            return true;
        default:
            return false;
    }
}

// Returns 0 for single-byte code pages and whenever the block ends on a character boundary. A
// positive result is the number of bytes to keep back for the next block.
int IncompleteTail(const uint8_t* bytes, size_t size, int codePage) {
    if (codePage == kCodePageUtf8)
        return xmltext::IncompleteUtf8Tail(bytes, size);
    if (codePage == 54936) {
        // GB18030: 81..FE starts a character of two bytes, or of four when the second is a digit 30..39.
        size_t i = 0;
        while (i < size) {
            const uint8_t b = bytes[i];
            // Bytes below 0x81, and 0xFF, stand alone as one-byte characters.
            if (b < 0x81 || b == 0xFF) {
                ++i;
                continue;
            }
            // A lead byte as the last byte of the block leaves exactly one byte incomplete.
            if (i + 1 >= size)
                return int(size - i);
            const uint8_t second = bytes[i + 1];
            // Example: a block of 10 bytes ending in 81 30 at i = 8 fails the test 8 + 4 <= 10, so
            // 2 bytes are kept back.
            if (second >= 0x30 && second <= 0x39) {
                if (i + 4 > size)
                    return int(size - i);
                i += 4;
            } else {
                i += 2;
            }
        }
        return 0;
    }
    if (!IsMultiByteCodePage(codePage))
        return 0;
    // Lead bytes can only be recognised through the platform's tables, so a code page it does not
    // know gives -1.
    if (!xmlplatform::IsKnownCodePage(codePage))
        return -1;
    // Lead bytes can only be told apart from trail bytes by walking from the start.
    size_t i = 0;
    // Each lead byte also skips its trail byte, so i can pass size by exactly one. That happens
    // only when the last byte is a lead byte, which then forms a one-byte tail.
    while (i < size)
        i += xmlplatform::IsLeadByte(codePage, bytes[i]) ? 2 : 1;
    return i > size ? 1 : 0;
}

}  // namespace xmlencoding
