// XmlIndex: the element index of XmlDocument, 32-byte entries in segments of 65,536.
#pragma once

#include <cstddef>
#include <cstdint>

// One element of the document. Offsets and lengths count UTF-16 code units of the document text.
struct XmlIndexEntry {
    uint32_t start;          // offset of the element's "<"
    uint32_t length;         // from "<" to the end of the end tag (or of the start tag when there is none)
    uint32_t tagLengths;     // low 22 bits: start-tag length; high 10 bits: end-tag length
    uint32_t levelAndFlags;  // low 16 bits: nesting level (root 0); high bits: the kEntry... flags
    uint32_t parent;         // 0 for a top-level element
    uint32_t firstChild;     // 0 when there is none
    uint32_t nextSibling;    // 0 for the last child
    uint32_t prevSibling;    // the first child's holds the last child, so appending is constant time
};
static_assert(sizeof(XmlIndexEntry) == 32, "index entries are 32 bytes");

constexpr uint32_t kStartTagMask = 0x3FFFFF;  // 22 bits
constexpr uint32_t kEndTagShift = 22;
constexpr uint32_t kEndTagMax = 0x3FF;  // 10 bits
constexpr uint32_t kLevelMask = 0xFFFF;
constexpr uint32_t kEntryFirstChild = 0x080000;     // was the first child when it was linked
constexpr uint32_t kEntryNoEndTag = 0x100000;       // unended start tag, or created without end tag
constexpr uint32_t kEntrySyntaxError = 0x200000;    // a syntax error occurred inside the element
constexpr uint32_t kEntryFree = 0x400000;           // freed by a removal; nextSibling chains the free entries
constexpr uint32_t kEntryNotWellFormed = 0x800000;  // entry 0 only

inline uint32_t StartTagLength(const XmlIndexEntry& e) {
    return e.tagLengths & kStartTagMask;
}
inline uint32_t EndTagLength(const XmlIndexEntry& e) {
    return e.tagLengths >> kEndTagShift;
}
inline uint32_t Level(const XmlIndexEntry& e) {
    return e.levelAndFlags & kLevelMask;
}

class XmlIndex {
  public:
    static constexpr uint32_t kSegmentBits = 16;
    static constexpr uint32_t kSegmentEntries = 1u << kSegmentBits;

    XmlIndex() = default;
    ~XmlIndex();
    XmlIndex(const XmlIndex&) = delete;
    XmlIndex& operator=(const XmlIndex&) = delete;

    // Frees every segment and makes room for `entries` entries. False when the memory could not be had; the index
    // then has no storage.
    bool Reset(uint32_t entries);
    // Grows a full index to one and a half times `used`, adding at most one segment. False when out of memory
    // (or out of 32-bit indexes); the index is unchanged then.
    bool Grow(uint32_t used);

    bool HasStorage() const { return capacity != 0; }
    uint32_t Capacity() const { return capacity; }
    size_t Bytes() const;

    XmlIndexEntry& operator[](uint32_t i) { return segments[i >> kSegmentBits][i & (kSegmentEntries - 1)]; }
    const XmlIndexEntry& operator[](uint32_t i) const { return segments[i >> kSegmentBits][i & (kSegmentEntries - 1)]; }

  private:
    void Free();
    bool EnsureTable(uint32_t segmentCount);

    XmlIndexEntry** segments = nullptr;  // the segment pointer table
    uint32_t capacity = 0;               // in entries
    uint32_t tableSize = 0;              // slots in the segment pointer table
};
