// XmlDocument: text, parsing entry points, the result report, navigation and reading.
#include "records/xml/XmlDocument.h"

#include <functional>
#include <new>
#include <vector>

#include "records/xml/XmlText.h"
#include "records/xml/XmlToken.h"

namespace {

// Offsets are 32-bit; a few values at the top stay free so that end offsets never wrap.
constexpr size_t kMaxTextLength = 0xFFFFFFF0u;
// No event is added once the report is this long; the event that crosses it is kept whole.
constexpr size_t kReportCap = 1000;

// Writes the decimal form of value into out, with a leading minus for negatives. Digits are
// collected least significant first and then copied out in reverse, so 305 fills the buffer with
// '5','0','3' and appends "305". The do-while makes zero give the single digit "0".
void AppendNumber(std::u16string& out, int64_t value) {
    if (value < 0) {
        out += u'-';
        value = -value;
    }
    char16_t digits[24];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value);
    while (n)
        out += digits[--n];
}

}  // namespace

// Runs Parse on the still empty text, so a new document goes through the same setup as one given
// text through SetDocText.
XmlDocument::XmlDocument() {
    Parse();
}

XmlDocument::~XmlDocument() = default;

// Texts longer than kMaxTextLength are refused before anything changes, so the old text, index and
// report stay as they were.
bool XmlDocument::SetDocText(std::u16string_view newText) {
    if (newText.size() > kMaxTextLength)
        return false;
    try {
        // std::less gives a total order even on pointers into unrelated arrays, where the built-in
        // < does not; the test asks whether newText begins inside the current text.
        const std::less<const char16_t*> before;
        const bool aliased = !before(newText.data(), text.data()) && before(newText.data(), text.data() + text.size());
        // When the view points into the document's own text, it is first copied into a separate
        // string that is then swapped in, so the source is not overwritten while it is read.
        if (aliased) {
            std::u16string copy(newText);
            text.swap(copy);
        } else {
            text.assign(newText.data(), newText.size());
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The report is cleared so that it holds only the events of this parse.
    result.clear();
    Parse();
    return IsWellFormed();
}

// The size limit is checked before the move, so an oversized string stays with the caller
// untouched.
bool XmlDocument::SetDocText(std::u16string&& newText) {
    if (newText.size() > kMaxTextLength)
        return false;
    text = std::move(newText);
    result.clear();
    Parse();
    return IsWellFormed();
}

// Well-formed means the index has storage, entry 0 has no not-well-formed flag, and there is
// exactly one top-level element: a first child with no next sibling. For example "<a/><b/>" has
// two top-level entries and fails.
bool XmlDocument::IsWellFormed() const {
    if (!index.HasStorage())
        return false;
    const XmlIndexEntry& root = index[0];
    return !(root.levelAndFlags & kEntryNotWellFormed) && root.firstChild && !index[root.firstChild].nextSibling;
}

// Entry number 0 stands for "none" in the three positions and for the document in parentPos; the
// node fields clear any selected non-element node.
void XmlDocument::ResetPosition() {
    parentPos = currentPos = childPos = 0;
    nodeKind = nodeOffset = nodeLength = 0;
}

// Entry numbering restarts at 1 with an empty free chain. Entry 0 spans the whole text and is
// written only when Reset succeeds.
void XmlDocument::ClearIndex() {
    ResetPosition();
    freePos = 1;
    deletedPos = 0;
    if (index.Reset(8))
        index[0] = XmlIndexEntry{0, uint32_t(text.size()), 0, 0, 0, 0, 0, 0};
}

// Each event is written as one empty tag such as <name type="3" offset="17"/>. Numbers are written
// as digits, and texts are escaped with quotes replaced and references not kept.
void XmlDocument::AddEvent(const char16_t* name, std::initializer_list<XmlEventAttribute> attributes) {
    if (result.size() >= kReportCap)
        return;
    try {
        result += u'<';
        result += name;
        for (const XmlEventAttribute& a : attributes) {
            result += u' ';
            result += a.name;
            result += u"=\"";
            if (a.isNumber)
                AppendNumber(result, a.number);
            else
                xmltext::AppendEscaped(result, a.text, true, false);
            result += u'"';
        }
        result += u"/>";
    } catch (const std::bad_alloc&) {
    }
}

// An unterminated token is reported with its type instead of the token's own error name. In both
// cases the whole document is marked not well-formed, and the element still open at the error, if
// any, also gets the syntax-error flag.
void XmlDocument::ReportSyntaxError(const XmlToken& token, uint32_t openElement) {
    if (token.unterminated)
        AddEvent(u"unterminated_tag_syntax", {{u"type", token.unterminated}, {u"offset", int64_t(token.errorOffset)}});
    else
        AddEvent(token.error, {{u"offset", int64_t(token.errorOffset)}});
    index[0].levelAndFlags |= kEntryNotWellFormed;
    if (openElement)
        index[openElement].levelAndFlags |= kEntrySyntaxError;
}

// The first child's prevSibling holds the last child, so the last child is found in one step. The
// result is 0 for a parent without children.
uint32_t XmlDocument::LastChild(uint32_t parent) const {
    const uint32_t first = index[parent].firstChild;
    return first ? index[first].prevSibling : 0;
}

// Because the first child's prevSibling wraps round to the last child, the first child is
// recognised through its parent and given 0 instead.
uint32_t XmlDocument::PreviousSibling(uint32_t entry) const {
    const XmlIndexEntry& e = index[entry];
    return index[e.parent].firstChild == entry ? 0 : e.prevSibling;
}

// The name starts after "<" and any white space, and its length is measured by the name scanner,
// which stops at the end of the start tag.
std::u16string_view XmlDocument::ElementName(uint32_t entry) const {
    const XmlIndexEntry& e = index[entry];
    const uint32_t end = e.start + StartTagLength(e);
    uint32_t from = e.start + 1;
    while (from < end && xmltext::IsWhiteSpace(text[from]))
        ++from;
    return std::u16string_view(text.data() + from, xmltoken::NameTokenLength(text.data(), end, from));
}

// The search continues after the current element, or starts at the parent's first child when none
// is current, so repeated calls step through the matching siblings in order. An empty name matches
// any element. A match selects the element as a whole and forgets the child position; no match
// leaves the position unchanged.
bool XmlDocument::FindElement(std::u16string_view name) {
    if (!index.HasStorage())
        return false;
    const bool ignoreCase = (flags & kDocIgnoreCase) != 0;
    uint32_t e = currentPos ? index[currentPos].nextSibling : index[parentPos].firstChild;
    for (; e; e = index[e].nextSibling) {
        if (!name.empty()) {
            const std::u16string_view tag = ElementName(e);
            if (!xmltoken::MatchName(tag.data(), uint32_t(tag.size()), name.data(), name.size(), ignoreCase))
                continue;
        }
        currentPos = e;
        parentPos = index[e].parent;
        childPos = 0;
        nodeKind = kNodeElement;
        nodeOffset = nodeLength = 0;
        return true;
    }
    return false;
}

// Steps to the next sibling like FindElement without a name, but leaves parentPos as it is. It
// returns the element kind, or 0 after the last sibling.
uint32_t XmlDocument::NextElement() {
    if (!index.HasStorage())
        return 0;
    const uint32_t e = currentPos ? index[currentPos].nextSibling : index[parentPos].firstChild;
    if (!e)
        return 0;
    currentPos = e;
    childPos = 0;
    nodeKind = kNodeElement;
    nodeOffset = nodeLength = 0;
    return kNodeElement;
}

// The current element becomes the parent, and the remembered child position, set by LeaveElement
// or AddChildElement, becomes current. When there is none, nothing is current, so the next
// FindElement starts at the first child.
bool XmlDocument::EnterElement() {
    if (!currentPos || nodeKind != kNodeElement)
        return false;
    parentPos = currentPos;
    currentPos = childPos;
    childPos = 0;
    nodeKind = currentPos ? uint32_t(kNodeElement) : 0;
    nodeOffset = nodeLength = 0;
    return true;
}

// The element being left becomes childPos, so a following EnterElement returns to it. The call
// fails at the top level, where parentPos is entry 0.
bool XmlDocument::LeaveElement() {
    if (!parentPos)
        return false;
    childPos = currentPos;
    currentPos = parentPos;
    parentPos = index[currentPos].parent;
    nodeKind = kNodeElement;
    nodeOffset = nodeLength = 0;
    return true;
}

// A selected node (nodeLength not 0) takes precedence over the current element. Text, CDATA and
// comments get fixed "#" names. Processing instructions, lone end tags and document types are
// scanned again to find their name, and give an empty name if the scan no longer yields a node of
// the recorded kind.
std::u16string XmlDocument::GetTagName() const {
    if (nodeLength) {
        switch (nodeKind) {
            case kNodeText:
            case kNodeWhiteSpace:
                return u"#text";
            case kNodeCdata:
                return u"#cdata-section";
            case kNodeComment:
                return u"#comment";
            case kNodeProcessingInstruction:
            case kNodeLoneEndTag:
            case kNodeDocType: {
                XmlToken token;
                const uint32_t end = nodeOffset + nodeLength;
                xmltoken::ScanNode(text.data(), end, nodeOffset, token);
                if (token.kind != nodeKind)
                    return std::u16string();
                return std::u16string(text.data() + token.nameOffset,
                                      xmltoken::NameTokenLength(text.data(), end, token.nameOffset));
            }
            default:
                return std::u16string();
        }
    }
    if (nodeKind == kNodeElement && currentPos)
        return std::u16string(ElementName(currentPos));
    return std::u16string();
}

namespace {

// What stands between a node's delimiters, for nodes that are at least as long as both.
std::u16string_view Inner(const std::u16string& text, uint32_t offset, uint32_t length, uint32_t open, uint32_t close) {
    // A node too short to hold both delimiters gives an empty view instead of a wrapped length;
    // for example the comment "<!---->" of length 7 has open 4 and close 3, leaving nothing.
    if (length < open + close)
        return std::u16string_view();
    return std::u16string_view(text.data() + offset + open, length - open - close);
}

// A complete section needs at least 12 units. Any shorter node yields empty content: for length 7,
// open is 4 and close is 3, which leaves 0.
std::u16string_view CdataContent(const std::u16string& text, uint32_t offset, uint32_t length) {
    // "<![CDATA[" ... "]]>"; a shortened opening such as "<![C" still ends at its "]]>".
    const uint32_t open = length >= 12 ? 9 : (length >= 3 ? length - 3 : length);
    return Inner(text, offset, length, open, length >= 3 ? 3 : 0);
}

}  // namespace

// Returns data only for an element with an end tag and no child elements; "<a>x &amp; y</a>" gives
// "x & y". Content without "<" is decoded in one pass. Otherwise the content is tokenised and only
// text and CDATA nodes contribute, so comments and processing instructions inside are dropped.
std::u16string XmlDocument::ElementData(uint32_t entry) const {
    const XmlIndexEntry& e = index[entry];
    const uint32_t endTag = EndTagLength(e);
    if (endTag == 0 || e.firstChild)
        return std::u16string();
    const uint32_t from = e.start + StartTagLength(e);
    const uint32_t to = e.start + e.length - endTag;
    // Covers empty content such as "<a></a>".
    if (to <= from)
        return std::u16string();
    std::u16string out;
    const std::u16string_view content(text.data() + from, to - from);
    if (content.find(u'<') == std::u16string_view::npos) {
        xmltext::AppendDecoded(out, content);
        return out;
    }
    XmlToken token;
    for (uint32_t pos = from; pos < to; pos += token.length) {
        xmltoken::ScanNode(text.data(), to, pos, token);
        if (token.kind == kNodeText)
            xmltext::AppendDecoded(out, std::u16string_view(text.data() + pos, token.length));
        else if (token.kind == kNodeCdata)
            out += CdataContent(text, pos, token.length);
    }
    return out;
}

// A selected node yields its content without its fixed delimiters: decoded text, the inside of a
// CDATA section, of "<?...?>", "<!--...-->", "</...>" or "<!...>". Without a selected node, the
// current element's data is returned.
std::u16string XmlDocument::GetElementData() const {
    if (!index.HasStorage())
        return std::u16string();
    if (nodeLength) {
        std::u16string out;
        switch (nodeKind) {
            case kNodeText:
            case kNodeWhiteSpace:
                xmltext::AppendDecoded(out, std::u16string_view(text.data() + nodeOffset, nodeLength));
                break;
            case kNodeCdata:
                out = CdataContent(text, nodeOffset, nodeLength);
                break;
            case kNodeProcessingInstruction:
                out = Inner(text, nodeOffset, nodeLength, 2, 2);
                break;
            case kNodeComment:
                out = Inner(text, nodeOffset, nodeLength, 4, 3);
                break;
            case kNodeLoneEndTag:
                out = Inner(text, nodeOffset, nodeLength, 2, 1);
                break;
            case kNodeDocType:
                out = Inner(text, nodeOffset, nodeLength, 2, 1);
                break;
            default:
                break;
        }
        return out;
    }
    if (nodeKind == kNodeElement && currentPos)
        return ElementData(currentPos);
    return std::u16string();
}

// Only entries below freePos exist. Freed entries below it are still returned, carrying their free
// flag.
const XmlIndexEntry* XmlDocument::GetEntry(uint32_t i) const {
    return index.HasStorage() && i < freePos ? &index[i] : nullptr;
}

// Freed entries are counted along the chain from deletedPos, bounded by freePos so that a looping
// chain cannot hang the count. For example, freePos 6 with two freed entries gives 6 - 1 - 2 = 3
// live elements.
uint32_t XmlDocument::GetElementCount() const {
    if (!index.HasStorage())
        return 0;
    uint32_t freed = 0;
    for (uint32_t d = deletedPos; d && freed < freePos; d = index[d].nextSibling)
        ++freed;
    return freePos - 1 - freed;
}

// Returns the first invariant found broken, as text. Entry 0 must span the text and freePos must
// fit the capacity. The free chain must stay below freePos, carry the free flag and hold every
// free-flagged entry. The tree is then walked depth first.
std::string XmlDocument::CheckIndex() const {
    if (!index.HasStorage())
        return text.empty() ? std::string() : "no index storage";
    const uint32_t n = uint32_t(text.size());
    const XmlIndexEntry& root = index[0];
    if (root.start != 0 || root.length != n)
        return "entry 0 does not span the text";
    if (freePos > index.Capacity())
        return "freePos beyond capacity";
    uint32_t freed = 0;
    // A freed count that reaches freePos means the chain visits some entry twice.
    for (uint32_t d = deletedPos; d; d = index[d].nextSibling) {
        if (d >= freePos || !(index[d].levelAndFlags & kEntryFree) || ++freed >= freePos)
            return "free chain broken";
    }
    uint32_t freeFlagged = 0;
    for (uint32_t i = 1; i < freePos; ++i)
        freeFlagged += (index[i].levelAndFlags & kEntryFree) ? 1 : 0;
    if (freeFlagged != freed)
        return "free entries not all chained";
    // Walk the tree; every live entry must be reached exactly once.
    const uint32_t live = freePos - 1 - freed;
    uint32_t reached = 0;
    // Works as an explicit stack of parents. Each child must point back to its parent, lie inside
    // the parent's content after the previous sibling, have a level one above the parent's, and
    // start with "<".
    std::vector<uint32_t> pending{0};
    while (!pending.empty()) {
        const uint32_t p = pending.back();
        pending.pop_back();
        const XmlIndexEntry& pe = index[p];
        const uint32_t contentFrom = p ? pe.start + StartTagLength(pe) : 0;
        const uint32_t contentTo = p ? pe.start + pe.length - EndTagLength(pe) : n;
        uint32_t previous = 0, last = 0, at = contentFrom;
        for (uint32_t c = pe.firstChild; c; c = index[c].nextSibling) {
            if (c >= freePos || (index[c].levelAndFlags & kEntryFree))
                return "child link to a free or unused entry";
            // More reached entries than live ones means a sibling list loops.
            if (++reached > live)
                return "cycle in the sibling lists";
            const XmlIndexEntry& ce = index[c];
            if (ce.parent != p)
                return "child with another parent";
            if (previous && ce.prevSibling != previous)
                return "prevSibling does not point back";
            if (Level(ce) != (p ? Level(pe) + 1 : 0))
                return "wrong level";
            // The third test catches start + length wrapping past 32 bits.
            if (ce.start < at || ce.start + ce.length > contentTo || ce.start + ce.length < ce.start)
                return "child outside its parent or out of order";
            if (ce.start >= n || text[ce.start] != u'<')
                return "element does not start with <";
            if (StartTagLength(ce) + EndTagLength(ce) > ce.length || StartTagLength(ce) < 2)
                return "tag lengths exceed the element";
            if (EndTagLength(ce) && text[ce.start + ce.length - 1] != u'>')
                return "end tag does not end with >";
            if (!EndTagLength(ce) && ce.firstChild)
                return "element without end tag has children";
            at = ce.start + ce.length;
            previous = last = c;
            pending.push_back(c);
        }
        // The wrap-round link of the first child must land on the last child visited.
        if (pe.firstChild && index[pe.firstChild].prevSibling != last)
            return "first child's prevSibling is not the last child";
    }
    if (reached != live)
        return "unreachable live entries";
    // Positions may be 0, meaning none, but must name used entries.
    if (parentPos >= freePos || currentPos >= freePos || childPos >= freePos)
        return "position beyond the index";
    if (nodeLength && uint64_t(nodeOffset) + nodeLength > n)
        return "current node outside the text";
    return std::string();
}
