// XmlEdit: inserting and removing nodes; the text is changed in place and the index patched, never re-parsed.
#include <new>
#include <vector>

#include "records/xml/XmlDocument.h"
#include "records/xml/XmlText.h"
#include "records/xml/XmlToken.h"

namespace {

// The same bound as in the parsing code, so that offsets and end offsets stay within 32 bits.
constexpr size_t kMaxTextLength = 0xFFFFFFF0u;

// A name that reads back as the same element name: it opens a start tag and holds no name end character.
bool IsElementName(std::u16string_view name) {
    // Needs a first character that opens a start tag and no name-ending character, so that
    // ElementName later reads back exactly this name after "<".
    if (name.empty() || !xmltext::StartsStartTag(name[0]))
        return false;
    for (char16_t c : name)
        if (xmltext::Is(c, xmltext::kNameEnd))
            return false;
    return true;
}

// The node text must tokenise back as exactly one node of the given kind, or the index would no longer
// describe the text (a comment holding "-->", an end tag holding ">", ...).
bool ReadsBackAs(std::u16string_view node, uint32_t kind) {
    // The node is scanned as a text of its own, and the single token must cover all of it. Text
    // also accepts a white-space token, since white-space-only text scans as that kind.
    if (node.empty())
        return false;
    XmlToken token;
    xmltoken::ScanNode(node.data(), uint32_t(node.size()), 0, token);
    if (token.length != node.size())
        return false;
    if (kind == XmlDocument::kNodeText)
        return token.kind == XmlDocument::kNodeText || token.kind == XmlDocument::kNodeWhiteSpace;
    return token.kind == kind;
}

}  // namespace

// Freed entries are reused first, popped from the chain through nextSibling; only then does
// freePos advance. The entry's fields are left for the caller to fill.
bool XmlDocument::AllocateEntry(uint32_t& entry) {
    if (deletedPos) {
        entry = deletedPos;
        deletedPos = index[entry].nextSibling;
        return true;
    }
    // If growing fails, nothing changes and no entry is handed out.
    if (freePos >= index.Capacity() && !index.Grow(freePos))
        return false;
    entry = freePos++;
    return true;
}

// Links entry after `after`, or as the first child when `after` is 0. Forward links run through
// nextSibling, and the first child's prevSibling points at the last child. For example, with
// children A and B (A.prev = B), inserting C first gives C.prev = B and A.prev = C. A lone child
// points at itself.
void XmlDocument::LinkAfter(uint32_t parent, uint32_t after, uint32_t entry) {
    XmlIndexEntry& e = index[entry];
    e.parent = parent;
    e.firstChild = 0;
    XmlIndexEntry& p = index[parent];
    if (!after) {
        const uint32_t oldFirst = p.firstChild;
        e.nextSibling = oldFirst;
        if (oldFirst) {
            e.prevSibling = index[oldFirst].prevSibling;
            index[oldFirst].prevSibling = entry;
        } else {
            e.prevSibling = entry;
        }
        p.firstChild = entry;
        // The first-child flag is ORed into flags the caller has already set.
        e.levelAndFlags |= kEntryFirstChild;
        return;
    }
    XmlIndexEntry& a = index[after];
    e.nextSibling = a.nextSibling;
    e.prevSibling = after;
    if (a.nextSibling)
        index[a.nextSibling].prevSibling = entry;
    else
        index[p.firstChild].prevSibling = entry;
    a.nextSibling = entry;
}

// After `removed` units at `from` are replaced by `inserted` units, entries starting at or after
// the replaced range move, and entries spanning it (the ancestors) change length. For example,
// with from 10, removed 1 and inserted 5, an entry at 20 moves to 24 and an entry at 0 of length
// 30 becomes 34. The skipped new entry and free entries are left alone.
void XmlDocument::ShiftIndex(uint32_t from, uint32_t removed, uint32_t inserted, uint32_t skip) {
    const uint32_t to = from + removed;
    for (uint32_t i = 1; i < freePos; ++i) {
        XmlIndexEntry& e = index[i];
        if (i == skip || (e.levelAndFlags & kEntryFree))
            continue;
        if (e.start >= to)
            e.start = e.start - removed + inserted;
        else if (e.start + e.length > from)
            e.length = e.length - removed + inserted;
    }
    index[0].length = uint32_t(text.size());
}

// Puts nodeText into the parent's content. It goes after the `after` element, or after the
// selected node when onNode is set, or else at the content's end. An empty-tag parent is opened
// first. The text is then replaced, the index shifted, the element entry filled and linked, and
// the new node selected. Every early false leaves the text and index unchanged.
bool XmlDocument::InsertText(uint32_t parent,
                             uint32_t after,
                             bool onNode,
                             std::u16string_view nodeText,
                             bool lineBreaks,
                             bool isElement,
                             uint32_t newStartTag,
                             uint32_t newEndTag,
                             uint32_t newFlags) {
    const uint32_t n = uint32_t(text.size());
    // A copy of the entry, so that its original start and lengths remain available after
    // ShiftIndex has changed the stored one.
    const XmlIndexEntry p = index[parent];
    const bool isDocument = parent == 0;
    if (!isDocument && (p.levelAndFlags & kEntryNoEndTag))
        return false;  // an element without end tag has no content to insert into
    const uint32_t pStart = StartTagLength(p), pEnd = EndTagLength(p);
    const bool emptyTag = !isDocument && pEnd == 0;  // «<P/>»
    // Empty content such as "<P></P>", which gets a line break before the new node.
    const bool emptyContent = !isDocument && !emptyTag && p.length == pStart + pEnd;
    const uint32_t contentFrom = isDocument ? 0 : p.start + pStart;
    const uint32_t contentTo = isDocument ? n : p.start + p.length - pEnd;
    // A parent at the deepest level cannot take an element child, because the child's level would
    // not fit the level bits.
    if (isElement && !isDocument && Level(p) >= kLevelMask)
        return false;

    uint32_t offset;
    if (after && !onNode)
        offset = index[after].start + index[after].length;
    else if (emptyTag)
        offset = p.start + pStart - 2;  // its "/"
    else if (onNode)
        offset = nodeOffset + nodeLength;
    else
        offset = contentTo;
    if (emptyTag) {
        // Checks that "/>" really stands at the offset before any change.
        if (pStart < 3 || text[offset] != u'/' || text[offset + 1] != u'>')
            return false;
    } else if (offset < contentFrom || offset > contentTo) {
        return false;  // a position that does not lie in the parent's content
    }
    // With line breaks, white space after the offset is skipped when a tag or the end of the text
    // follows, so the new node goes after the existing indentation.
    if (lineBreaks && !emptyTag) {
        uint32_t k = offset;
        while (k < contentTo && xmltext::IsWhiteSpace(text[k]))
            ++k;
        if (k == n || text[k] == u'<')
            offset = k;
    }

    // Link after the last child that ends at or before the offset (children follow the text's order).
    uint32_t linkAfter = 0;
    if (!emptyTag) {
        const uint32_t last = LastChild(parent);
        // Appending after the last child is the quick case. Otherwise the `after` hint is used if
        // it still sits right before the offset, and only then are all children scanned.
        if (last && index[last].start < offset) {
            linkAfter = last;
        } else if (after && index[after].parent == parent && index[after].start < offset &&
                   (!index[after].nextSibling || index[index[after].nextSibling].start >= offset)) {
            linkAfter = after;
        } else {
            for (uint32_t c = index[parent].firstChild; c && index[c].start < offset; c = index[c].nextSibling)
                linkAfter = c;
        }
    }

    std::u16string replacement;
    uint32_t replaceLength = 0, nodeStart = 0, parentEndTag = 0;
    try {
        if (emptyTag) {
            // «<P/>» becomes «<P>» [CR LF] node «</P>»: the "/" is replaced, the ">" stays.
            const std::u16string_view name = ElementName(parent);
            // The end tag "</" name ">" is the name length plus 3 and must fit its bit field.
            parentEndTag = uint32_t(name.size()) + 3;
            if (parentEndTag > kEndTagMax)
                return false;
            replacement = lineBreaks ? u">\r\n" : u">";
            nodeStart = uint32_t(replacement.size());
            replacement += nodeText;
            if (lineBreaks)
                replacement += u"\r\n";
            replacement += u"</";
            replacement += name;
            // Only the "/" is replaced; the ">" already in the text closes the new end tag.
            replaceLength = 1;
        } else {
            // The line break goes before the node, so "<P></P>" becomes "<P>", a line break, the
            // node, a line break, then "</P>".
            if (emptyContent)
                replacement = u"\r\n";
            nodeStart = uint32_t(replacement.size());
            replacement += nodeText;
            if (lineBreaks)
                replacement += u"\r\n";
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Checked before an entry is taken or the text is touched.
    if (size_t(n) - replaceLength + replacement.size() > kMaxTextLength)
        return false;

    uint32_t entry = 0;
    if (isElement && !AllocateEntry(entry))
        return false;
    try {
        text.replace(offset, replaceLength, replacement);
    } catch (const std::bad_alloc&) {
        // A failed replace puts the entry just taken back on the free chain.
        if (isElement) {
            index[entry].levelAndFlags = kEntryFree;
            index[entry].nextSibling = deletedPos;
            deletedPos = entry;
        }
        return false;
    }
    // The new entry is skipped because its start and length are set only below.
    ShiftIndex(offset, replaceLength, uint32_t(replacement.size()), entry);
    if (emptyTag)
        index[parent].tagLengths = (pStart - 1) | (parentEndTag << kEndTagShift);

    const uint32_t start = offset + nodeStart;
    if (isElement) {
        XmlIndexEntry& e = index[entry];
        e.start = start;
        e.length = uint32_t(nodeText.size());
        e.tagLengths = newStartTag | (newEndTag << kEndTagShift);
        // The level comes from the parent copy; top-level elements have level 0.
        e.levelAndFlags = (isDocument ? 0 : Level(p) + 1) | newFlags;
        LinkAfter(parent, linkAfter, entry);
        currentPos = entry;
        nodeKind = kNodeElement;
        nodeOffset = nodeLength = 0;
    } else {
        // A non-element node is selected as a node that follows the last child element before it.
        currentPos = linkAfter;
        nodeOffset = start;
        nodeLength = uint32_t(nodeText.size());
    }
    parentPos = parent;
    childPos = 0;
    return true;
}

// Builds "<name/>", "<name />", "<name>" without an end tag, or "<name>" followed by escaped or
// CDATA text and "</name>". For example, name "v" with text "1" gives "<v>1</v>", with start tag 3
// and end tag 4. The element is inserted after the current element, or with kAddChild as a child
// after childPos.
bool XmlDocument::AddElement(std::u16string_view name, std::u16string_view elementText, uint32_t addFlags) {
    if (!index.HasStorage() || !IsElementName(name))
        return false;
    // An element without an end tag can hold no text.
    if ((addFlags & kAddNoEndTag) && !elementText.empty())
        return false;
    const bool child = (addFlags & kAddChild) != 0;
    uint32_t parent, after;
    bool onNode;
    if (child) {
        if (!currentPos || nodeKind != kNodeElement)
            return false;
        parent = currentPos;
        after = childPos;
        onNode = false;
    } else {
        parent = parentPos;
        after = currentPos;
        // A node selected among the parent's content places the new element after that node.
        onNode = nodeLength != 0;
    }
    std::u16string node;
    uint32_t startTag, endTag = 0, entryFlags = 0;
    try {
        node += u'<';
        node += name;
        if (elementText.empty()) {
            if (addFlags & kAddNoEndTag) {
                node += u'>';
                entryFlags = kEntryNoEndTag;
            } else {
                node += (addFlags & kAddSpacedEmptyTag) ? u" />" : u"/>";
            }
            startTag = uint32_t(node.size());
        } else {
            node += u'>';
            if (addFlags & kAddCdata)
                xmltext::AppendCdata(node, elementText);
            else
                xmltext::AppendEscaped(node, elementText, (addFlags & kAddEscapeQuotes) != 0,
                                       (addFlags & kAddKeepReferences) != 0);
            node += u"</";
            node += name;
            node += u'>';
            startTag = uint32_t(name.size()) + 2;
            endTag = uint32_t(name.size()) + 3;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Both tag lengths must fit the bit fields of the entry.
    if (startTag > kStartTagMask || endTag > kEndTagMax)
        return false;
    // Saved so that, with kAddChild, the parent can be made current again afterwards.
    const uint32_t keepParentPos = parentPos, keepCurrentPos = currentPos;
    if (!InsertText(parent, after, onNode, node, (addFlags & kAddNoLineBreaks) == 0, true, startTag, endTag,
                    entryFlags))
        return false;
    if (child) {
        // The parent stays current; the new element is its current child.
        childPos = currentPos;
        parentPos = keepParentPos;
        currentPos = keepCurrentPos;
    }
    return true;
}

// Wraps nodeText in the delimiters of its kind and inserts it after the current position. An
// element becomes an empty "<name/>", text is escaped, and a document type is inserted as given.
// Processing instructions, comments and document types are followed by a line break.
bool XmlDocument::InsertNode(uint32_t kind, std::u16string_view nodeText) {
    if (!index.HasStorage())
        return false;
    std::u16string node;
    bool lineBreaks = false;
    uint32_t startTag = 0;
    try {
        switch (kind) {
            case kNodeElement:
                if (!IsElementName(nodeText))
                    return false;
                node = u"<";
                node += nodeText;
                node += u"/>";
                startTag = uint32_t(node.size());
                break;
            case kNodeText:
            case kNodeWhiteSpace:
                xmltext::AppendEscaped(node, nodeText, false, false);
                break;
            case kNodeCdata:
                if (nodeText.find(u"]]>") != std::u16string_view::npos)
                    return false;
                node = u"<![CDATA[";
                node += nodeText;
                node += u"]]>";
                break;
            case kNodeProcessingInstruction:
                node = u"<?";
                node += nodeText;
                node += u"?>";
                lineBreaks = true;
                break;
            case kNodeComment:
                node = u"<!--";
                node += nodeText;
                node += u"-->";
                lineBreaks = true;
                break;
            case kNodeDocType:
                node = nodeText;
                lineBreaks = true;
                break;
            case kNodeLoneEndTag:
                node = u"</";
                node += nodeText;
                node += u">";
                break;
            default:
                return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Rejects any node that does not scan back as exactly one node of its kind, such as a comment
    // whose text contains "-->".
    if (!ReadsBackAs(node, kind))
        return false;
    const bool isElement = kind == kNodeElement;
    if (!InsertText(parentPos, currentPos, nodeLength != 0, node, lineBreaks, isElement, startTag, 0, 0))
        return false;
    // For an element, InsertText has already set nodeKind.
    if (!isElement)
        nodeKind = kind;
    return true;
}

// Removes the selected node, or the current element with all its descendants. The entries are
// unlinked and freed, the text erased, the remaining entries shifted, and the position moved to
// what now stands before the removed spot.
bool XmlDocument::RemoveCurrentNode() {
    if (!index.HasStorage())
        return false;
    uint32_t parent, previous, from, length;
    std::vector<uint32_t> subtree;
    if (nodeLength) {
        parent = parentPos;
        previous = currentPos;
        from = nodeOffset;
        length = nodeLength;
    } else if (nodeKind == kNodeElement && currentPos) {
        const XmlIndexEntry& e = index[currentPos];
        parent = e.parent;
        previous = PreviousSibling(currentPos);
        from = e.start;
        length = e.length;
        try {
            subtree.push_back(currentPos);
            // The list grows while it is read, so it is walked by index; this collects the subtree
            // level by level.
            for (size_t i = 0; i < subtree.size(); ++i)
                for (uint32_t c = index[subtree[i]].firstChild; c; c = index[c].nextSibling)
                    subtree.push_back(c);
        } catch (const std::bad_alloc&) {
            return false;
        }
    } else {
        return false;
    }
    // A range beyond the text is refused before anything is changed.
    if (uint64_t(from) + length > text.size())
        return false;
    if (!subtree.empty()) {
        const uint32_t removed = subtree.front();
        XmlIndexEntry& x = index[removed];
        XmlIndexEntry& p = index[parent];
        // When the first child goes, the next child becomes first and takes over the link to the
        // last child.
        if (p.firstChild == removed) {
            p.firstChild = x.nextSibling;
            if (x.nextSibling)
                index[x.nextSibling].prevSibling = x.prevSibling;  // the last child
        } else {
            index[x.prevSibling].nextSibling = x.nextSibling;
            if (x.nextSibling)
                index[x.nextSibling].prevSibling = x.prevSibling;
            else
                index[p.firstChild].prevSibling = x.prevSibling;
        }
        for (uint32_t id : subtree) {
            // Each removed entry is cleared, flagged free and pushed onto the chain, so the last
            // one in the list ends up at its head.
            index[id] = XmlIndexEntry{0, 0, 0, kEntryFree, 0, 0, deletedPos, 0};
            deletedPos = id;
        }
    }
    text.erase(from, length);
    // No entries remain inside the erased range except its ancestors, whose lengths shrink.
    ShiftIndex(from, length, 0, 0);
    PositionBefore(parent, previous, from);
    return true;
}

// Selects what now precedes the offset. The previous sibling element is taken first, then the
// nodes between its end and the offset are scanned, and the last one scanned stays selected.
// Without a previous sibling, the scan starts at the parent's content or at the text start. When
// nothing lies in between, only the previous element, or nothing, is current.
void XmlDocument::PositionBefore(uint32_t parent, uint32_t previous, uint32_t offset) {
    parentPos = parent;
    currentPos = previous;
    childPos = 0;
    nodeKind = previous ? uint32_t(kNodeElement) : 0;
    nodeOffset = nodeLength = 0;
    uint32_t pos;
    if (previous)
        pos = index[previous].start + index[previous].length;
    else if (parent)
        pos = index[parent].start + StartTagLength(index[parent]);
    else
        pos = 0;
    XmlToken token;
    while (pos < offset) {
        xmltoken::ScanNode(text.data(), offset, pos, token);
        nodeKind = token.kind;
        nodeOffset = token.offset;
        nodeLength = token.length;
        pos += token.length;
    }
}
