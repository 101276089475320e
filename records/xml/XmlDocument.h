// XmlDocument: the program's XML engine. One UTF-16 text plus a compact element index; edits patch both in place.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "records/xml/XmlIndex.h"

struct XmlToken;

// One attribute of a result report event: a text or a number written with "%d".
struct XmlEventAttribute {
    XmlEventAttribute(const char16_t* attributeName, std::u16string_view value) : name(attributeName), text(value) {}
    XmlEventAttribute(const char16_t* attributeName, int64_t value)
        : name(attributeName), number(value), isNumber(true) {}
    const char16_t* name;
    std::u16string_view text;
    int64_t number = 0;
    bool isNumber = false;
};

class XmlDocument {
  public:
    // Node kinds (bit values, also used as masks).
    enum NodeKind : uint32_t {
        kNodeElement = 1,
        kNodeText = 2,
        kNodeWhiteSpace = 4,
        kNodeCdata = 8,
        kNodeProcessingInstruction = 16,
        kNodeComment = 32,
        kNodeDocType = 64,
        kNodeLoneEndTag = 128,
        kNodeError = 0x8000,  // a node with a syntax error
    };
    // Document flags.
    enum DocFlag : uint32_t {
        kDocBomUtf16Le = 0x01,
        kDocBomUtf8 = 0x04,
        kDocIgnoreCase = 0x08,  // compare tag names without regard to ASCII case
        kDocBomUtf16Be = 0x80,
        kDocBomFlags = kDocBomUtf16Le | kDocBomUtf8 | kDocBomUtf16Be,
    };
    // Editing flags of AddElement.
    enum AddFlag : uint32_t {
        kAddCdata = 0x0001,           // the text is written as a CDATA section
        kAddNoLineBreaks = 0x0002,    // no CR LF after the node; an emptied parent opens with ">" only
        kAddSpacedEmptyTag = 0x0004,  // "<name />" instead of "<name/>"
        kAddKeepReferences = 0x0008,  // escaping copies existing references unchanged
        kAddNoEndTag = 0x0010,        // "<name>" without end tag; the text must be empty
        kAddEscapeQuotes = 0x0100,    // escaping also replaces "'" and "\""
        kAddChild = 0x4000,           // insert as a child of the current element
    };

    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Replaces the text and parses it. Returns IsWellFormed(); false also when memory ran out (the document is then
    // empty). The text may be a view of the document's own text.
    bool SetDocText(std::u16string_view newText);
    bool SetDocText(const char16_t* newText) { return SetDocText(std::u16string_view(newText)); }
    bool SetDocText(std::u16string&& newText);
    const std::u16string& GetDocText() const { return text; }
    bool IsWellFormed() const;
    const std::u16string& GetResultReport() const { return result; }

    uint32_t GetDocFlags() const { return flags; }
    // Only the case flag and the byte-order-mark flags can be set.
    void SetDocFlags(uint32_t newFlags) { flags = newFlags & (kDocIgnoreCase | kDocBomFlags); }

    // Navigation.
    bool FindElement(std::u16string_view name = {});
    uint32_t NextElement();
    bool EnterElement();
    bool LeaveElement();
    std::u16string GetTagName() const;
    std::u16string GetElementData() const;

    // Editing.
    bool AddElement(std::u16string_view name, std::u16string_view elementText = {}, uint32_t addFlags = 0);
    bool AddChildElement(std::u16string_view name, std::u16string_view elementText = {}, uint32_t addFlags = 0) {
        return AddElement(name, elementText, addFlags | kAddChild);
    }
    bool InsertNode(uint32_t kind, std::u16string_view nodeText);
    bool RemoveCurrentNode();

    // Files. Loading replaces the text with the file's decoded contents (empty on failure) and does not parse;
    // saving converts first and replaces the file in one step, so a failed save leaves the old file as it was.
    bool LoadFromFile(const std::wstring& path);
    bool SaveToFile(const std::wstring& path);
    // Loading from bytes already in memory, as LoadFromFile does after reading them. With moreFollow the bytes are
    // the first block of a longer file: a character that the block cuts off is given back, not decoded.
    bool LoadFromBytes(std::string bytes, bool moreFollow = false);
    // The platform's error number of the last failed file operation, 0 when it succeeded.
    uint32_t GetFileError() const { return fileError; }

    // Position, for callers that look closer.
    uint32_t GetParentPos() const { return parentPos; }
    uint32_t GetCurrentPos() const { return currentPos; }
    uint32_t GetChildPos() const { return childPos; }
    uint32_t GetNodeKind() const { return nodeKind; }
    uint32_t GetNodeOffset() const { return nodeOffset; }
    uint32_t GetNodeLength() const { return nodeLength; }

    // Index inspection for tests, fuzzing and the benchmark.
    const XmlIndexEntry* GetEntry(uint32_t i) const;
    uint32_t GetElementCount() const;
    size_t GetMemoryBytes() const { return text.capacity() * sizeof(char16_t) + index.Bytes(); }
    // Checks every invariant of the index against the text; returns an empty string when all hold.
    std::string CheckIndex() const;

  private:
    friend class XmlParser;

    void Parse();
    void ClearIndex();
    void ResetPosition();
    // Appends one event to the result report unless it already holds 1,000 characters or more.
    void AddEvent(const char16_t* name, std::initializer_list<XmlEventAttribute> attributes = {});
    void ReportSyntaxError(const XmlToken& token, uint32_t openElement);

    bool AllocateEntry(uint32_t& entry);
    void LinkAfter(uint32_t parent, uint32_t after, uint32_t entry);
    uint32_t LastChild(uint32_t parent) const;
    uint32_t PreviousSibling(uint32_t entry) const;
    std::u16string_view ElementName(uint32_t entry) const;
    std::u16string ElementData(uint32_t entry) const;
    bool InsertText(uint32_t parent,
                    uint32_t after,
                    bool onNode,
                    std::u16string_view nodeText,
                    bool lineBreaks,
                    bool isElement,
                    uint32_t newStartTag,
                    uint32_t newEndTag,
                    uint32_t newFlags);
    void ShiftIndex(uint32_t from, uint32_t removed, uint32_t inserted, uint32_t skip);
    void PositionBefore(uint32_t parent, uint32_t previous, uint32_t offset);
    bool DecodeFileBytes(std::string& bytes, bool partial);

    std::u16string text;    // the whole document; offsets count its code units
    std::u16string result;  // events of the last parse, load or save
    uint32_t parentPos = 0;
    uint32_t currentPos = 0;
    uint32_t childPos = 0;
    uint32_t freePos = 1;     // next never-used entry
    uint32_t deletedPos = 0;  // first freed entry (chained through nextSibling), 0 when none
    uint32_t nodeKind = 0;
    uint32_t nodeOffset = 0;
    uint32_t nodeLength = 0;
    uint32_t flags = 0;
    uint32_t fileError = 0;
    XmlIndex index;
};
