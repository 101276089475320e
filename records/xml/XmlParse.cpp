// XmlParse: builds the element index of XmlDocument from its text in one pass.
#include <new>
#include <vector>

#include "records/xml/XmlDocument.h"
#include "records/xml/XmlText.h"
#include "records/xml/XmlToken.h"

namespace {

// Open elements deeper than this also sit in hash chains, so that an end tag that matches none of the elements
// near the top of a deep stack is found (or not) without walking the whole stack.
constexpr size_t kHashFromDepth = 32;
constexpr uint32_t kHashBuckets = 4096;
constexpr uint32_t kHashSeed = 2166136261u;

inline uint32_t HashStep(uint32_t h, char16_t c, bool ignoreCase) {
    if (ignoreCase && c >= 'A' && c <= 'Z')
        c = char16_t(c + 32);
    return (h ^ c) * 16777619u;
}

inline bool IsNameEnd(char16_t c) {
    return c < 128 && (xmltext::kCharClass[c] & xmltext::kNameEnd) != 0;
}

inline bool SameUnits(const char16_t* a, const char16_t* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

}  // namespace

class XmlParser {
  public:
    explicit XmlParser(XmlDocument& document)
        : doc(document),
          idx(document.index),
          t(document.text.data()),
          n(uint32_t(document.text.size())),
          ignoreCase((document.flags & XmlDocument::kDocIgnoreCase) != 0) {}

    // False when memory ran out.
    bool Run();

  private:
    struct Open {
        uint32_t entry;
        uint32_t nameOffset;
        uint32_t nameLength;
        uint32_t lastChild;  // the first child's prevSibling is set from it when the element closes
        uint32_t hash;       // only at kHashFromDepth and deeper
        uint32_t prevSame;   // depth + 1 of the next open element in the same hash bucket, 0 at the end
    };

    inline bool OpenElement(uint32_t pos, uint32_t nameOffset, uint32_t nameLength, uint32_t startTag, bool empty);
    void CloseEndTag(uint32_t pos, const XmlToken& token);
    inline void CloseTop(uint32_t end, uint32_t endTag);
    size_t FindOpen(uint32_t nameOffset, uint32_t nameLength) const;
    inline void Push(uint32_t entry, uint32_t nameOffset, uint32_t nameLength);
    inline void Pop();
    void CloseUnended(size_t keep, uint32_t where);
    void MarkSyntaxError();
    void FinishChildren(uint32_t entry, uint32_t lastChild) {
        if (lastChild)
            idx[idx[entry].firstChild].prevSibling = lastChild;
    }

    XmlDocument& doc;
    XmlIndex& idx;
    const char16_t* t;
    uint32_t n;
    bool ignoreCase;
    bool relinked = false;
    uint32_t freePos = 1;
    uint32_t docLastChild = 0;
    std::vector<Open> stack;  // stack[0, depth) are the open elements
    size_t depth = 0;
    std::vector<uint32_t> heads;  // hash bucket -> depth + 1 of the topmost open element in it
};

void XmlParser::MarkSyntaxError() {
    idx[0].levelAndFlags |= kEntryNotWellFormed;
    if (depth)
        idx[stack[depth - 1].entry].levelAndFlags |= kEntrySyntaxError;
}

void XmlParser::Push(uint32_t entry, uint32_t nameOffset, uint32_t nameLength) {
    if (depth == stack.size())
        stack.resize(stack.size() * 2);  // may throw bad_alloc; Run catches it
    Open& o = stack[depth];
    o.entry = entry;
    o.nameOffset = nameOffset;
    o.nameLength = nameLength;
    o.lastChild = 0;
    if (depth >= kHashFromDepth) {
        if (heads.empty())
            heads.assign(kHashBuckets, 0);
        uint32_t h = kHashSeed;
        for (uint32_t i = 0; i < nameLength; ++i)
            h = HashStep(h, t[nameOffset + i], ignoreCase);
        o.hash = h;
        o.prevSame = heads[h % kHashBuckets];
        heads[h % kHashBuckets] = uint32_t(depth + 1);
    }
    ++depth;
}

void XmlParser::Pop() {
    --depth;
    const Open& o = stack[depth];
    if (depth >= kHashFromDepth)
        heads[o.hash % kHashBuckets] = o.prevSame;
    FinishChildren(o.entry, o.lastChild);
}

// Depth of the topmost open element that the end tag name closes, or `depth` when none does.
size_t XmlParser::FindOpen(uint32_t nameOffset, uint32_t nameLength) const {
    const char16_t* name = t + nameOffset;
    size_t linearTop = depth;
    if (depth > kHashFromDepth) {
        // Candidates are the whole name and every prefix that a path end character follows.
        size_t best = 0;
        bool found = false;
        uint32_t h = kHashSeed;
        for (uint32_t len = 1; len <= nameLength; ++len) {
            h = HashStep(h, name[len - 1], ignoreCase);
            if (len < nameLength && !xmltext::Is(name[len], xmltext::kPathEnd))
                continue;
            for (uint32_t d = heads[h % kHashBuckets]; d; d = stack[d - 1].prevSame) {
                const Open& o = stack[d - 1];
                if (o.hash == h && o.nameLength == len &&
                    xmltoken::MatchName(t + o.nameOffset, o.nameLength, name, nameLength, ignoreCase)) {
                    if (!found || d - 1 > best)
                        best = d - 1;
                    found = true;
                    break;
                }
            }
        }
        if (found)
            return best;
        linearTop = kHashFromDepth;
    }
    for (size_t d = linearTop; d-- > 0;) {
        const Open& o = stack[d];
        if (xmltoken::MatchName(t + o.nameOffset, o.nameLength, name, nameLength, ignoreCase))
            return d;
    }
    return depth;
}

bool XmlParser::OpenElement(uint32_t pos, uint32_t nameOffset, uint32_t nameLength, uint32_t startTag, bool empty) {
    // Tags and levels that do not fit their fields cannot be indexed: they count as syntax errors.
    if (startTag > kStartTagMask || depth > kLevelMask) {
        XmlToken bad;
        bad.kind = XmlDocument::kNodeError;
        bad.error = u"first_tag_syntax";
        bad.errorOffset = pos;
        doc.ReportSyntaxError(bad, depth ? stack[depth - 1].entry : 0);
        return true;
    }
    if (freePos >= idx.Capacity() && !idx.Grow(freePos))
        return false;
    const uint32_t id = freePos++;
    uint32_t parent = 0;
    uint32_t* last = &docLastChild;
    if (depth) {
        Open& top = stack[depth - 1];
        parent = top.entry;
        last = &top.lastChild;
    }
    XmlIndexEntry& e = idx[id];
    e.start = pos;
    e.length = startTag;
    e.tagLengths = startTag;
    e.parent = parent;
    e.firstChild = 0;
    e.nextSibling = 0;
    e.prevSibling = *last;
    if (*last) {
        e.levelAndFlags = uint32_t(depth);
        idx[*last].nextSibling = id;
    } else {
        e.levelAndFlags = uint32_t(depth) | kEntryFirstChild;
        idx[parent].firstChild = id;
    }
    *last = id;
    if (!empty)
        Push(id, nameOffset, nameLength);
    return true;
}

void XmlParser::CloseTop(uint32_t end, uint32_t endTag) {
    XmlIndexEntry& e = idx[stack[depth - 1].entry];
    e.length = end - e.start;
    e.tagLengths |= endTag << kEndTagShift;
    Pop();
}

void XmlParser::CloseEndTag(uint32_t pos, const XmlToken& token) {
    const uint32_t endTag = token.length;
    size_t match = depth;
    if (depth && endTag <= kEndTagMax) {
        const Open& top = stack[depth - 1];
        if (xmltoken::MatchName(t + top.nameOffset, top.nameLength, t + token.nameOffset, token.nameLength, ignoreCase))
            match = depth - 1;
        else
            match = FindOpen(token.nameOffset, token.nameLength);
    }
    if (match == depth) {
        doc.AddEvent(u"lone_end_tag", {{u"tagname", std::u16string_view(t + token.nameOffset, token.nameLength)},
                                       {u"offset", int64_t(pos)}});
        MarkSyntaxError();
        return;
    }
    if (match + 1 < depth)
        CloseUnended(match + 1, pos);
    CloseTop(pos + endTag, endTag);
}

void XmlParser::CloseUnended(size_t keep, uint32_t where) {
    for (size_t j = depth; j-- > keep;) {
        const Open& o = stack[j];
        XmlIndexEntry& e = idx[o.entry];
        doc.AddEvent(u"unended_start_tag", {{u"tagname", std::u16string_view(t + o.nameOffset, o.nameLength)},
                                            {u"offset", int64_t(e.start)},
                                            {u"offset2", int64_t(where)}});
        e.levelAndFlags |= kEntryNoEndTag;
        e.length = StartTagLength(e);
    }
    // Children of an unended element move up beside it: each one's list follows it in the target's list. Every
    // element moves at most once, since the target is closed right after (or is the document).
    uint32_t* targetLast = keep ? &stack[keep - 1].lastChild : &docLastChild;
    const uint32_t target = keep ? stack[keep - 1].entry : 0;
    for (size_t j = keep; j < depth; ++j) {
        const Open& o = stack[j];
        XmlIndexEntry& ue = idx[o.entry];  // the target's last child
        const uint32_t first = ue.firstChild;
        if (!first)
            continue;
        for (uint32_t c = first; c; c = idx[c].nextSibling)
            idx[c].parent = target;
        ue.nextSibling = first;
        idx[first].prevSibling = o.entry;
        ue.firstChild = 0;
        *targetLast = o.lastChild;
        relinked = true;
    }
    idx[0].levelAndFlags |= kEntryNotWellFormed;
    while (depth > keep) {
        stack[depth - 1].lastChild = 0;  // its children have moved: nothing to finish
        Pop();
    }
}

bool XmlParser::Run() {
    try {
        stack.resize(8);
        uint32_t pos = 0;
        XmlToken token;
        while (pos < n) {
            if (t[pos] != '<') {
                pos = uint32_t(xmltext::FindChar(t + pos, t + n, '<') - t);
                if (pos >= n)
                    break;
            }
            // Plain start and end tags, by far the most common nodes, take a short path.
            if (pos + 2 < n) {
                const char16_t c = t[pos + 1];
                if (xmltext::StartsStartTag(c)) {
                    uint32_t i = pos + 2;
                    while (i < n && !IsNameEnd(t[i]))
                        ++i;
                    if (i < n && t[i] == '>') {
                        if (!OpenElement(pos, pos + 1, i - pos - 1, i + 1 - pos, false))
                            return false;
                        pos = i + 1;
                        continue;
                    }
                    if (i + 1 < n && t[i] == '/' && t[i + 1] == '>') {
                        if (!OpenElement(pos, pos + 1, i - pos - 1, i + 2 - pos, true))
                            return false;
                        pos = i + 2;
                        continue;
                    }
                } else if (c == '/' && depth && !ignoreCase) {
                    const Open& top = stack[depth - 1];
                    const uint32_t name = pos + 2;
                    const uint32_t gt = name + top.nameLength;
                    if (gt < n && t[gt] == '>' && gt + 1 - pos <= kEndTagMax &&
                        SameUnits(t + name, t + top.nameOffset, top.nameLength)) {
                        CloseTop(gt + 1, gt + 1 - pos);
                        pos = gt + 1;
                        continue;
                    }
                }
            }
            xmltoken::ScanMarkup(t, n, pos, token);
            if (token.kind == XmlDocument::kNodeElement) {
                if (!OpenElement(pos, token.nameOffset, token.nameLength, token.length, token.emptyTag))
                    return false;
            } else if (token.kind == XmlDocument::kNodeLoneEndTag) {
                CloseEndTag(pos, token);
            } else if (token.kind == XmlDocument::kNodeError) {
                doc.ReportSyntaxError(token, depth ? stack[depth - 1].entry : 0);
            }
            pos += token.length;
        }
        if (depth)
            CloseUnended(0, n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    FinishChildren(0, docLastChild);
    if (relinked) {
        // Moved elements sit higher now; a parent always precedes its children in the index.
        for (uint32_t i = 1; i < freePos; ++i) {
            XmlIndexEntry& e = idx[i];
            const uint32_t level = e.parent ? Level(idx[e.parent]) + 1 : 0;
            e.levelAndFlags = (e.levelAndFlags & ~kLevelMask) | level;
        }
    }
    doc.freePos = freePos;
    return true;
}

void XmlDocument::Parse() {
    ResetPosition();
    freePos = 1;
    deletedPos = 0;
    const uint32_t n = uint32_t(text.size());
    if (!index.Reset(n / 64 + 8))
        return;
    index[0] = XmlIndexEntry{0, n, 0, 0, 0, 0, 0, 0};
    if (n == 0)
        return;
    XmlParser parser(*this);
    if (!parser.Run()) {
        // Out of memory: no elements rather than a half-built index.
        ClearIndex();
        if (index.HasStorage())
            index[0].levelAndFlags |= kEntryNotWellFormed;
        return;
    }
    const uint32_t root = index[0].firstChild;
    if (!root)
        AddEvent(u"no_root_element");
    else if (index[root].nextSibling)
        AddEvent(u"root_has_sibling");
    ResetPosition();
}
