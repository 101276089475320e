// RecordStore: load, add, delete and find the saved base clocks in "RecordList.xml".
#include "records/RecordStore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/xml/XmlPlatform.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
const wchar_t kRecordFileName[] = L"\\RecordList.xml";
#else
const wchar_t kRecordFileName[] = L"/RecordList.xml";  // native test builds
#endif

#ifdef _WIN32
// Folder of the running executable without a trailing separator; the buffer grows until the path fits.
std::wstring ProgramFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, &buffer[0], DWORD(buffer.size()));
        if (n == 0)
            return std::wstring();
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    const size_t slash = buffer.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : buffer.substr(0, slash);
}
#else
std::wstring ProgramFolder() {
    return L".";
}
#endif

std::u16string ToU16(const std::wstring& text) {
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out += char16_t(c);  // wchar_t holds UTF-16 code units on Windows
    return out;
}

}  // namespace

RecordStore::RecordStore() : RecordStore(ProgramFolder()) {}

RecordStore::RecordStore(const std::wstring& folder) : path(folder + kRecordFileName) {}

std::u16string RecordStore::FormatRecord(float value) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof(buffer), "%.1f", double(value));
    std::u16string out;
    for (int i = 0; i < n && i < int(sizeof(buffer)); ++i)
        out += char16_t(static_cast<unsigned char>(buffer[i]));
    return out;
}

float RecordStore::ParseRecord(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    std::string number;
    auto digits = [&]() {
        size_t count = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            number += char(text[i++]);
            ++count;
        }
        return count;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number += char(text[i++]);
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        number += '.';
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return 0.0f;
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent counts only when digits follow it.
        const size_t mark = i;
        const size_t length = number.size();
        number += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            number += char(text[i++]);
        if (digits() == 0) {
            number.resize(length);
            i = mark;
        }
    }
    return float(std::strtod(number.c_str(), nullptr));
}

bool RecordStore::LoadRecords() {
    loaded = false;
    records.clear();
    if (!document.LoadFromFile(path)) {
        // Only a file that is not there starts an empty list; one that cannot be read blocks every write.
        if (xmlplatform::IsNotFoundError(document.GetFileError())) {
            fileState = FileState::Missing;
            document.SetDocFlags(document.GetDocFlags() & ~XmlDocument::kDocBomFlags);
        } else {
            fileState = FileState::Unreadable;
        }
        return false;
    }
    fileState = FileState::Loaded;
    if (!document.SetDocText(document.GetDocText()))
        return false;
    if (!document.FindElement(u"RECORDLIST"))
        return false;
    document.EnterElement();
    while (document.NextElement()) {
        if (document.GetTagName() != u"ITEM")
            continue;
        document.EnterElement();
        // An ITEM without BCLK holds no value: it is skipped, the others keep their order.
        if (document.FindElement(u"BCLK")) {
            try {
                records.push_back(ParseRecord(document.GetElementData()));
            } catch (const std::bad_alloc&) {
                records.clear();
                loaded = false;
                document.LeaveElement();
                break;
            }
            loaded = true;
        }
        document.LeaveElement();
    }
    document.LeaveElement();
    return loaded;
}

// Re-indexes the document and tells whether writing it back can only keep or repair the file: it was read (or is
// missing), and it is a well-formed RECORDLIST document or holds no element and no syntax error at all.
bool RecordStore::MayWrite() {
    // A store that was never loaded reads its file first: an edit must start from what the file holds, never
    // from an empty document that would replace it.
    if (fileState == FileState::NotLoaded)
        LoadRecords();
    if (fileState != FileState::Loaded && fileState != FileState::Missing)
        return false;
    const bool wellFormed = document.SetDocText(document.GetDocText());
    const XmlIndexEntry* top = document.GetEntry(0);
    if (!top)
        return false;
    bool ok;
    if (wellFormed) {
        ok = document.FindElement(u"RECORDLIST");
    } else {
        ok = top->firstChild == 0 && !(top->levelAndFlags & kEntryNotWellFormed);
    }
    document.SetDocText(document.GetDocText());  // back to the top of the document
    return ok;
}

// From the top of the document: true with the position on the first ITEM whose BCLK text equals valueText.
bool RecordStore::FindItem(const std::u16string& valueText) {
    document.SetDocText(document.GetDocText());
    if (!document.FindElement(u"RECORDLIST"))
        return false;
    document.EnterElement();
    while (document.NextElement()) {
        if (document.GetTagName() != u"ITEM")
            continue;
        document.EnterElement();
        const bool match = document.FindElement(u"BCLK") && document.GetElementData() == valueText;
        document.LeaveElement();
        if (match)
            return true;
    }
    document.LeaveElement();
    return false;
}

bool RecordStore::Save() {
    document.SetDocText(document.GetDocText());
    const bool written = document.SaveToFile(path);
    document.SetDocText(u"");
    LoadRecords();  // the list and the document show what the file now holds
    return written;
}

bool RecordStore::AddRecord(float value) {
    if (!std::isfinite(value) || !MayWrite())
        return false;
    if (!document.FindElement(u"RECORDLIST") && !document.AddElement(u"RECORDLIST"))
        return false;
    document.EnterElement();
    if (!document.InsertNode(XmlDocument::kNodeWhiteSpace, u"\n") ||
        !document.InsertNode(XmlDocument::kNodeElement, u"ITEM") ||
        !document.AddChildElement(u"BCLK", FormatRecord(value))) {
        LoadRecords();  // drop the half-made change
        return false;
    }
    return Save();
}

bool RecordStore::DeleteRecord(const std::wstring& text) {
    const std::u16string valueText = FormatRecord(ParseRecord(ToU16(text)));
    if (!MayWrite() || !FindItem(valueText))
        return false;
    if (!document.RemoveCurrentNode()) {
        LoadRecords();
        return false;
    }
    return Save();
}

int RecordStore::FindRecord(float value) {
    return FindItem(FormatRecord(value)) ? 2 : 0;
}
