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

inline uint32_t HashStep(uint32_t h, char16_t c, bool ignoreCase) {
    if (ignoreCase && c >= 'A' && c <= 'Z')
        c = char16_t(c + 32);
    return (h ^ c) * 16777619u;
}
constexpr uint32_t kHashSeed = 2166136261u;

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
        uint32_t hash;      // only at kHashFromDepth and deeper
        uint32_t prevSame;  // depth + 1 of the next open element in the same hash bucket, 0 at the end
    };

    bool NewEntry(uint32_t& id);
    bool OpenElement(uint32_t pos, const XmlToken& token);
    void CloseEndTag(uint32_t pos, const XmlToken& token);
    size_t FindOpen(uint32_t nameOffset, uint32_t nameLength) const;
    void Push(const Open& open);
    void Pop();
    void CloseUnended(size_t keep, uint32_t where);
    void MarkSyntaxError();

    XmlDocument& doc;
    XmlIndex& idx;
    const char16_t* t;
    uint32_t n;
    bool ignoreCase;
    bool relinked = false;
    uint32_t freePos = 1;
    std::vector<Open> stack;
    std::vector<uint32_t> heads;  // hash bucket -> depth + 1 of the topmost open element in it
};

bool XmlParser::NewEntry(uint32_t& id) {
    if (freePos >= idx.Capacity() && !idx.Grow(freePos))
        return false;
    id = freePos++;
    return true;
}

void XmlParser::MarkSyntaxError() {
    idx[0].levelAndFlags |= kEntryNotWellFormed;
    if (!stack.empty())
        idx[stack.back().entry].levelAndFlags |= kEntrySyntaxError;
}

void XmlParser::Push(const Open& open) {
    stack.push_back(open);
    const size_t depth = stack.size() - 1;
    if (depth < kHashFromDepth)
        return;
    if (heads.empty())
        heads.assign(kHashBuckets, 0);
    Open& o = stack.back();
    uint32_t h = kHashSeed;
    for (uint32_t i = 0; i < o.nameLength; ++i)
        h = HashStep(h, t[o.nameOffset + i], ignoreCase);
    o.hash = h;
    o.prevSame = heads[h % kHashBuckets];
    heads[h % kHashBuckets] = uint32_t(depth + 1);
}

void XmlParser::Pop() {
    const size_t depth = stack.size() - 1;
    if (depth >= kHashFromDepth)
        heads[stack.back().hash % kHashBuckets] = stack.back().prevSame;
    stack.pop_back();
}

// Depth of the topmost open element that the end tag name closes, or stack.size() when none does.
size_t XmlParser::FindOpen(uint32_t nameOffset, uint32_t nameLength) const {
    const char16_t* name = t + nameOffset;
    size_t linearTop = stack.size();
    if (stack.size() > kHashFromDepth) {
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
    return stack.size();
}

bool XmlParser::OpenElement(uint32_t pos, const XmlToken& token) {
    const uint32_t startTag = token.length;
    // Tags and levels that do not fit their fields cannot be indexed: they count as syntax errors.
    if (startTag > kStartTagMask || stack.size() > kLevelMask) {
        XmlToken bad = token;
        bad.kind = XmlDocument::kNodeError;
        bad.error = u"first_tag_syntax";
        bad.errorOffset = pos;
        doc.ReportSyntaxError(bad, stack.empty() ? 0 : stack.back().entry);
        return true;
    }
    uint32_t id;
    if (!NewEntry(id))
        return false;
    const uint32_t parent = stack.empty() ? 0 : stack.back().entry;
    XmlIndexEntry& e = idx[id];
    e.start = pos;
    e.length = startTag;
    e.tagLengths = startTag;
    e.levelAndFlags = uint32_t(stack.size());
    e.parent = parent;
    e.firstChild = 0;
    e.nextSibling = 0;
    XmlIndexEntry& p = idx[parent];
    if (!p.firstChild) {
        p.firstChild = id;
        e.prevSibling = id;
        e.levelAndFlags |= kEntryFirstChild;
    } else {
        XmlIndexEntry& first = idx[p.firstChild];
        const uint32_t last = first.prevSibling;
        idx[last].nextSibling = id;
        first.prevSibling = id;
        e.prevSibling = last;
    }
    if (!token.emptyTag)
        Push(Open{id, token.nameOffset, token.nameLength, 0, 0});
    return true;
}

void XmlParser::CloseEndTag(uint32_t pos, const XmlToken& token) {
    const uint32_t endTag = token.length;
    size_t depth = stack.size();
    if (!stack.empty() && endTag <= kEndTagMax) {
        const Open& top = stack.back();
        if (xmltoken::MatchName(t + top.nameOffset, top.nameLength, t + token.nameOffset, token.nameLength, ignoreCase))
            depth = stack.size() - 1;
        else
            depth = FindOpen(token.nameOffset, token.nameLength);
    }
    if (depth == stack.size()) {
        doc.AddEvent(u"lone_end_tag", {{u"tagname", std::u16string_view(t + token.nameOffset, token.nameLength)},
                                       {u"offset", int64_t(pos)}});
        MarkSyntaxError();
        return;
    }
    if (depth + 1 < stack.size())
        CloseUnended(depth + 1, pos);
    XmlIndexEntry& e = idx[stack.back().entry];
    e.length = pos + endTag - e.start;
    e.tagLengths |= endTag << kEndTagShift;
    Pop();
}

void XmlParser::CloseUnended(size_t keep, uint32_t where) {
    for (size_t j = stack.size(); j-- > keep;) {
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
    const uint32_t target = keep ? stack[keep - 1].entry : 0;
    for (size_t j = keep; j < stack.size(); ++j) {
        const uint32_t u = stack[j].entry;
        XmlIndexEntry& ue = idx[u];
        const uint32_t first = ue.firstChild;
        if (!first)
            continue;
        const uint32_t last = idx[first].prevSibling;
        for (uint32_t c = first; c; c = idx[c].nextSibling)
            idx[c].parent = target;
        ue.nextSibling = first;  // u was the target's last child
        idx[first].prevSibling = u;
        idx[idx[target].firstChild].prevSibling = last;
        ue.firstChild = 0;
        relinked = true;
    }
    idx[0].levelAndFlags |= kEntryNotWellFormed;
    while (stack.size() > keep)
        Pop();
}

bool XmlParser::Run() {
    try {
        stack.reserve(8);
        uint32_t pos = 0;
        XmlToken token;
        while (pos < n) {
            if (t[pos] != '<') {
                pos = uint32_t(xmltext::FindChar(t + pos, t + n, '<') - t);
                if (pos >= n)
                    break;
            }
            xmltoken::ScanMarkup(t, n, pos, token);
            if (token.kind == XmlDocument::kNodeElement) {
                if (!OpenElement(pos, token))
                    return false;
            } else if (token.kind == XmlDocument::kNodeLoneEndTag) {
                CloseEndTag(pos, token);
            } else if (token.kind == XmlDocument::kNodeError) {
                doc.ReportSyntaxError(token, stack.empty() ? 0 : stack.back().entry);
            }
            pos += token.length;
        }
        if (!stack.empty())
            CloseUnended(0, n);
    } catch (const std::bad_alloc&) {
        return false;
    }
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
