// XmlFileIo: loading and saving XmlDocument files in their byte-order-mark, declared or detected encoding.
#include <new>

#include "records/xml/XmlDocument.h"
#include "records/xml/XmlEncoding.h"
#include "records/xml/XmlPlatform.h"
#include "records/xml/XmlText.h"

namespace {

// Loading decodes at most this many leading bytes as UTF-8 to look for a declaration, and
// HeaderPrefix keeps saving within the same limit.
constexpr size_t kHeaderBytes = 1024;  // where byte-order marks and declarations are looked for

// The longest prefix of the text whose UTF-8 form fits the header: a declaration found there on saving is found
// again on loading in every single- and double-byte encoding (none needs more bytes than UTF-8 for such text).
size_t HeaderPrefix(const std::u16string& text) {
    // Counts UTF-8 bytes per character: a valid surrogate pair counts 4 bytes and two units, and a
    // lone surrogate counts 3. For example, 1023 ASCII units followed by U+00E9 give 1023 + 2 >
    // 1024, so the prefix is 1023 units.
    size_t bytes = 0, i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        size_t units = 1, size;
        if (c < 0x80)
            size = 1;
        else if (c < 0x800)
            size = 2;
        else if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            size = 4, units = 2;
        else
            size = 3;
        // Stops before any character that would cross the limit, so a surrogate pair is never
        // split.
        if (bytes + size > kHeaderBytes)
            break;
        bytes += size;
        i += units;
    }
    return i;
}

// Removes every zero byte (unit 1) or zero 16-bit unit (unit 2) in place; returns how many were removed.
size_t RemoveNuls(std::string& bytes, size_t from, size_t unit) {
    // Most files hold none: find the first before copying anything.
    size_t first = from;
    if (unit == 1) {
        first = bytes.find('\0', from);
        if (first == std::string::npos)
            return 0;
    } else {
        // Pairs are checked at from, from+2 and so on, so alignment follows from. An odd last byte
        // is never examined.
        while (first + 1 < bytes.size() && (bytes[first] != 0 || bytes[first + 1] != 0))
            first += 2;
        if (first + 1 >= bytes.size())
            return 0;
    }
    // Compaction starts at the first zero. out never passes i, so copying in place never
    // overwrites bytes not yet read.
    size_t out = first, removed = 0;
    for (size_t i = first; i + unit <= bytes.size(); i += unit) {
        const bool zero = unit == 1 ? bytes[i] == 0 : (bytes[i] == 0 && bytes[i + 1] == 0);
        if (zero) {
            ++removed;
            continue;
        }
        for (size_t k = 0; k < unit; ++k)
            bytes[out++] = bytes[i + k];
    }
    // An odd trailing byte in 2-byte mode is never copied, so this resize drops it as well.
    bytes.resize(out);
    return removed;
}

}  // namespace

// Text, events and index are cleared before the read, so a failed read leaves an empty document
// whose only event is file_error.
bool XmlDocument::LoadFromFile(const std::wstring& path) {
    text.clear();
    result.clear();
    ClearIndex();
    fileError = 0;
    std::string bytes;
    uint64_t fileSize = 0;
    uint32_t error = 0;
    if (!xmlplatform::ReadWholeFile(path, bytes, fileSize, error)) {
        fileError = error;
        AddEvent(u"file_error", {{u"msg", xmlplatform::ErrorMessage(error)}, {u"n", int64_t(error)}});
        return false;
    }
    // A read shorter than the reported file size is decoded as partial, so a character cut at the
    // end is held back instead of reported as truncated.
    const bool ok = DecodeFileBytes(bytes, bytes.size() < fileSize);
    ClearIndex();  // not parsed yet: the index holds no elements of the new text
    return ok;
}

// Same steps as LoadFromFile for bytes already in memory. moreFollow marks the block as partial.
bool XmlDocument::LoadFromBytes(std::string bytes, bool moreFollow) {
    text.clear();
    result.clear();
    ClearIndex();
    fileError = 0;
    const bool ok = DecodeFileBytes(bytes, moreFollow);
    ClearIndex();
    return ok;
}

// The encoding is chosen in this order: a byte-order mark; else an encoding declared in the header
// that can be converted; else UTF-8 when the bytes start with '<'; else detection in the loop
// below.
bool XmlDocument::DecodeFileBytes(std::string& bytes, bool partial) {
    using namespace xmlencoding;
    const ByteOrderMark* bom = FindByteOrderMark(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    size_t skip = 0;
    std::u16string encoding;
    bool haveEncoding = false, declared = false;
    const bool startsWithTag = !bytes.empty() && bytes[0] == '<';
    if (bom) {
        skip = bom->size;
        encoding = bom->encoding;
        haveEncoding = true;
        AddEvent(u"bom");
    } else {
        std::u16string header;
        // The header is decoded as UTF-8 whatever the real encoding, which keeps an ASCII
        // declaration readable. Failure here is reported only as out of memory.
        if (!xmltext::DecodeUtf8(reinterpret_cast<const uint8_t*>(bytes.data()),
                                 bytes.size() < kHeaderBytes ? bytes.size() : kHeaderBytes, header)) {
            fileError = xmlplatform::OutOfMemoryError();
            AddEvent(u"file_error", {{u"msg", xmlplatform::ErrorMessage(fileError)}, {u"n", int64_t(fileError)}});
            return false;
        }
        std::optional<std::u16string> name = FindDeclaredEncoding(header);
        if (name) {
            // An empty name gives kCodePageAnsi and is accepted. UTF-16 and UTF-32 names are
            // rejected because UTF-16 is read only behind its byte-order mark. Unknown names give
            // -1 and fail the cp > 0 test.
            const int cp = CodePageOfName(*name);
            // An encoding that cannot be converted counts as undeclared.
            if (cp == kCodePageAnsi || cp == kCodePageUtf8 ||
                (cp > 0 && cp != kCodePageUtf32 && cp != kCodePageUtf16Le && cp != kCodePageUtf16Be &&
                 xmlplatform::IsKnownCodePage(cp))) {
                encoding = *name;
                haveEncoding = declared = true;
            }
        }
        // Data starting with '<' and declaring nothing usable is taken as UTF-8 without running
        // detection, so no utf8_detection event is raised.
        if (!haveEncoding && startsWithTag) {
            encoding = u"UTF-8";
            haveEncoding = true;
        }
    }
    // blockLength is taken before any trimming or zero removal. The "read" events report it minus
    // the held-back tail.
    const size_t blockLength = bytes.size() - skip;

    // A UTF-8 mark does not take this branch; it goes to the single-byte path below with the
    // encoding "UTF-8".
    if (bom && bom->docFlag != kDocBomUtf8) {
        // UTF-16: the bytes are the text.
        const bool bigEndian = bom->docFlag == kDocBomUtf16Be;
        // Example: 7 bytes after the mark give a tail of 1 and are trimmed to 6. A whole file of
        // this length also reports truncation_error.
        size_t tail = blockLength % 2;
        bool truncation = tail != 0 && !partial;  // a whole file cannot end in half a code unit
        bytes.resize(bytes.size() - tail);
        // Zero units are removed before conversion, so the text never holds U+0000, and units
        // counts only what remains.
        const size_t nulls = RemoveNuls(bytes, skip, 2);
        const size_t units = (bytes.size() - skip) / 2;
        std::u16string out;
        try {
            out.resize(units);
        } catch (const std::bad_alloc&) {
            fileError = xmlplatform::OutOfMemoryError();
            AddEvent(u"file_error", {{u"msg", xmlplatform::ErrorMessage(fileError)}, {u"n", int64_t(fileError)}});
            return false;
        }
        const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data()) + skip;
        for (size_t i = 0; i < units; ++i)
            out[i] = bigEndian ? char16_t((b[2 * i] << 8) | b[2 * i + 1]) : char16_t(b[2 * i] | (b[2 * i + 1] << 8));
        // Only a partial block holds back a final high surrogate; a whole file keeps a lone one.
        if (partial && !out.empty() && out.back() >= 0xD800 && out.back() < 0xDC00) {
            out.pop_back();  // the second half of a surrogate pair is still in the file
            tail += 2;
        }
        AddEvent(u"read", {{u"encoding", encoding}, {u"length", int64_t(blockLength - tail)}});
        if (nulls)
            AddEvent(u"nulls_removed", {{u"count", int64_t(nulls)}});
        if (bigEndian)
            AddEvent(u"endian_swap");
        if (truncation)
            AddEvent(u"truncation_error", {{u"encoding", encoding}});
        text = std::move(out);
        // Any earlier mark flag is replaced by this mark's flag.
        flags = (flags & ~kDocBomFlags) | bom->docFlag;
        return true;
    }

    // Zero bytes are removed before detection, tail search and conversion, so none of them sees
    // these bytes.
    const size_t nulls = RemoveNuls(bytes, skip, 1);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data()) + skip;
    const size_t length = bytes.size() - skip;
    // The loop runs at most twice. A second pass happens only after a declared encoding failed to
    // convert, and declared is false on that pass.
    for (;;) {
        bool detection = false;
        if (!haveEncoding) {
            bool cut = false;
            // Detection also chooses UTF-8 when cut is set and more bytes follow. Otherwise no
            // encoding is chosen and the ANSI code page applies; detection is recorded either way.
            if (xmltext::LooksLikeUtf8(data, length, &cut) || (cut && partial)) {
                encoding = u"UTF-8";
                haveEncoding = true;
            }
            detection = true;
        }
        // A missing or empty name gives kCodePageAnsi. resolved replaces it with the platform's
        // ANSI code page for the tail search and the UTF-8 test, while MultiByteToUtf16 still
        // receives cp.
        const int cp = haveEncoding ? CodePageOfName(encoding) : kCodePageAnsi;
        const int resolved = cp == kCodePageAnsi ? int(xmlplatform::AnsiCodePage()) : cp;
        size_t tail = 0;
        bool truncation = false;
        // Only partial blocks hold back a tail. When IncompleteTail returns -1, nothing is held
        // back and truncation_error is reported instead.
        if (partial) {
            const int t = IncompleteTail(data, length, resolved);
            if (t < 0)
                truncation = true;
            else
                tail = size_t(t);
        }
        std::u16string out;
        uint32_t error = 0;
        bool converted;
        if (resolved == kCodePageUtf8) {
            converted = xmltext::DecodeUtf8(data, length - tail, out);
            if (!converted)
                error = xmlplatform::OutOfMemoryError();
        } else {
            converted =
                xmlplatform::MultiByteToUtf16(cp, reinterpret_cast<const char*>(data), length - tail, out, error);
        }
        // When the declared encoding fails to convert, the next pass treats the data as
        // undeclared: UTF-8 when it starts with '<', otherwise detection.
        if (!converted && declared) {
            // The declared encoding cannot be converted after all: as if nothing had been declared.
            declared = false;
            haveEncoding = startsWithTag;
            encoding = haveEncoding ? u"UTF-8" : u"";
            continue;
        }
        if (!converted) {
            fileError = error;
            AddEvent(u"file_error", {{u"msg", xmlplatform::ErrorMessage(error)}, {u"n", int64_t(error)}});
            return false;
        }
        AddEvent(u"read", {{u"encoding", encoding}, {u"length", int64_t(blockLength - tail)}});
        if (nulls)
            AddEvent(u"nulls_removed", {{u"count", int64_t(nulls)}});
        if (detection)
            AddEvent(u"utf8_detection");
        if (truncation)
            AddEvent(u"truncation_error", {{u"encoding", haveEncoding ? std::u16string_view(encoding) : u"ANSI"}});
        AddEvent(u"converted_to", {{u"encoding", u"UTF-16"}, {u"length", int64_t(out.size())}});
        text = std::move(out);
        // Without a mark, all mark flags are cleared; a UTF-8 mark sets its own flag.
        flags = (flags & ~kDocBomFlags) | (bom ? bom->docFlag : 0);
        return true;
    }
}

// The target comes from the document's mark flag, else from the encoding declared in the header
// prefix, else UTF-8. For empty text the encoding name stays empty.
bool XmlDocument::SaveToFile(const std::wstring& path) {
    using namespace xmlencoding;
    result.clear();
    fileError = 0;
    const ByteOrderMark* bom = ByteOrderMarkOfFlags(flags);
    std::u16string encoding;
    int cp = kCodePageUtf8;
    if (bom) {
        encoding = bom->encoding;
        cp = bom->docFlag == kDocBomUtf8 ? kCodePageUtf8
                                         : (bom->docFlag == kDocBomUtf16Le ? kCodePageUtf16Le : kCodePageUtf16Be);
    } else {
        std::optional<std::u16string> declared =
            FindDeclaredEncoding(std::u16string_view(text).substr(0, HeaderPrefix(text)));
        if (declared) {
            encoding = *declared;
            cp = CodePageOfName(encoding);
        } else if (!text.empty()) {
            encoding = u"UTF-8";
        }
        // UTF-16 reads back only with its byte-order mark.
        if (cp == kCodePageUtf16Le)
            bom = &kByteOrderMarks[1];
        else if (cp == kCodePageUtf16Be)
            bom = &kByteOrderMarks[2];
    }
    // The events of the conversion are kept only when the file was written: a save that failed reports
    // "file_error" alone.
    const size_t reportMark = result.size();
    // result was cleared above, so reportMark is 0 here, and fail leaves file_error as the only
    // event.
    auto fail = [this, reportMark](uint32_t error) {
        result.resize(reportMark);
        fileError = error;
        AddEvent(u"file_error", {{u"msg", xmlplatform::ErrorMessage(error)}, {u"n", int64_t(error)}});
        return false;
    };
    std::string bytes;
    uint32_t error = 0;
    try {
        if (bom) {
            // The mark is written even for empty text, so an empty UTF-16 document saves as the
            // mark alone.
            bytes.assign(bom->bytes, bom->size);
            AddEvent(u"bom");
        }
        if (!text.empty()) {
            if (cp == kCodePageUtf16Le || cp == kCodePageUtf16Be) {
                const bool bigEndian = cp == kCodePageUtf16Be;
                bytes.reserve(bytes.size() + text.size() * 2);
                // Each unit becomes two bytes, low byte first for little-endian. Surrogates are
                // copied unit by unit with no conversion, so this path never reports
                // conversion_loss.
                for (char16_t c : text) {
                    const char lo = char(c & 0xFF), hi = char(c >> 8);
                    bytes += bigEndian ? hi : lo;
                    bytes += bigEndian ? lo : hi;
                }
                if (bigEndian)
                    AddEvent(u"endian_swap");
            } else {
                std::string converted;
                bool lossy = false, ok;
                if (cp == kCodePageUtf8) {
                    ok = xmltext::EncodeUtf8(text, converted);
                    if (!ok)
                        error = xmlplatform::OutOfMemoryError();
                } else {
                    // lossy is set by the platform converter. A lossy save still succeeds and adds
                    // conversion_loss.
                    ok = xmlplatform::Utf16ToMultiByte(cp, text, converted, lossy, error);
                }
                if (!ok)
                    return fail(error);  // nothing has been opened: the file stays as it was
                AddEvent(u"converted_from", {{u"encoding", u"UTF-16"}, {u"length", int64_t(text.size())}});
                if (lossy)
                    AddEvent(u"conversion_loss");
                bytes += converted;
            }
        }
    } catch (const std::bad_alloc&) {
        // An allocation failure in assign, reserve or += ends here, before the file is touched.
        return fail(xmlplatform::OutOfMemoryError());
    }
    // The reported length leaves out the mark.
    AddEvent(u"write", {{u"encoding", encoding}, {u"length", int64_t(bytes.size() - (bom ? bom->size : 0))}});
    if (!xmlplatform::ReplaceFileWith(path, bytes, error))
        return fail(error);
    // Flags change only after a successful write. A declared UTF-16 saved with an added mark now
    // carries the mark flag, so later saves and reloads take the mark path.
    if (bom)
        flags = (flags & ~kDocBomFlags) | bom->docFlag;
    return true;
}
