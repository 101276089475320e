// XmlIndex: segment allocation and growth of the element index.
#include "records/xml/XmlIndex.h"

#include <cstring>
#include <new>

namespace {

// Segments needed to hold capacity entries, rounded up; a capacity of 0 gives 0.
uint32_t SegmentCount(uint32_t capacity) {
    return (capacity + XmlIndex::kSegmentEntries - 1) >> XmlIndex::kSegmentBits;
}

}  // namespace

XmlIndex::~XmlIndex() {
    Free();
}

// The segment count comes from capacity, so capacity must never count a segment that was not
// allocated.
void XmlIndex::Free() {
    for (uint32_t s = 0; s < SegmentCount(capacity); ++s)
        delete[] segments[s];
    delete[] segments;
    segments = nullptr;
    capacity = 0;
    tableSize = 0;
}

bool XmlIndex::EnsureTable(uint32_t segmentCount) {
    if (segmentCount <= tableSize)
        return true;
    // The table grows to twice the needed count plus 4, so adding segments one at a time rarely
    // reallocates it. Only the slots already in use are copied.
    const uint32_t newSize = segmentCount * 2 + 4;
    XmlIndexEntry** table = new (std::nothrow) XmlIndexEntry*[newSize];
    if (!table)
        return false;
    const uint32_t used = SegmentCount(capacity);
    if (used)
        std::memcpy(table, segments, used * sizeof(XmlIndexEntry*));
    delete[] segments;
    segments = table;
    tableSize = newSize;
    return true;
}

// Every segment is full except the last, which holds the remainder. A request for zero entries
// allocates one.
bool XmlIndex::Reset(uint32_t entries) {
    Free();
    if (entries == 0)
        entries = 1;
    const uint32_t count = SegmentCount(entries);
    if (!EnsureTable(count))
        return false;
    for (uint32_t s = 0; s < count; ++s) {
        const uint32_t size = s + 1 < count ? kSegmentEntries : entries - s * kSegmentEntries;
        segments[s] = new (std::nothrow) XmlIndexEntry[size];
        if (!segments[s]) {
            capacity = s * kSegmentEntries;  // lets Free release what was allocated
            Free();
            return false;
        }
    }
    capacity = entries;
    return true;
}

bool XmlIndex::Grow(uint32_t used) {
    // The first growth allocates at least 8 entries.
    if (!capacity)
        return Reset(used < 8 ? 8 : used);
    // Grows by half of used. For example, used 100 with capacity 100 wants 150. When used / 2 adds
    // nothing beyond capacity, one more entry is asked for.
    uint64_t wanted = uint64_t(used) + used / 2;
    if (wanted <= capacity)
        wanted = uint64_t(capacity) + 1;
    // Limits wanted so the new capacity still fits in 32 bits.
    if (wanted > 0xFFFFFFF0u)
        return false;
    const uint32_t lastSegment = (capacity - 1) >> kSegmentBits;
    const uint32_t lastSize = capacity - lastSegment * kSegmentEntries;
    // A call changes at most one segment, so the new capacity can be below wanted.
    if (lastSize < kSegmentEntries) {
        // Fill up the partial last segment first: reallocate it, up to a whole segment.
        uint64_t newSize = wanted - uint64_t(lastSegment) * kSegmentEntries;
        if (newSize > kSegmentEntries)
            newSize = kSegmentEntries;
        XmlIndexEntry* segment = new (std::nothrow) XmlIndexEntry[size_t(newSize)];
        if (!segment)
            return false;
        std::memcpy(segment, segments[lastSegment], lastSize * sizeof(XmlIndexEntry));
        delete[] segments[lastSegment];
        segments[lastSegment] = segment;
        capacity = lastSegment * kSegmentEntries + uint32_t(newSize);
        return true;
    }
    // The last segment is full: add one new segment.
    uint64_t newSize = wanted - capacity;
    if (newSize > kSegmentEntries)
        newSize = kSegmentEntries;
    // The table slot for the new segment is secured before that segment is allocated.
    if (!EnsureTable(lastSegment + 2))
        return false;
    XmlIndexEntry* segment = new (std::nothrow) XmlIndexEntry[size_t(newSize)];
    if (!segment)
        return false;
    segments[lastSegment + 1] = segment;
    capacity += uint32_t(newSize);
    return true;
}

// Counts the entry storage and the table's pointer slots only.
size_t XmlIndex::Bytes() const {
    return size_t(capacity) * sizeof(XmlIndexEntry) + size_t(tableSize) * sizeof(XmlIndexEntry*);
}
