// Editing XmlDocument: whole texts after each insertion and removal, the index patched like a fresh parse.
#include <gtest/gtest.h>

#include "records/xml/XmlDocument.h"
#include "tests/xml/XmlTestUtil.h"

namespace {

using D = XmlDocument;

// Builds a record list in an empty document one call at a time. After each edit it checks the
// whole text, and through ExpectIndexMatchesParse that the patched index equals one built by
// parsing that text anew.
TEST(XmlEdit, RecordListSequence) {
    XmlDocument doc;
    ASSERT_TRUE(doc.AddElement(u"RECORDLIST"));
    // On an empty document, AddElement writes an empty-element tag and ends the top-level addition
    // with CR LF.
    EXPECT_EQ(Narrow(doc.GetDocText()), Narrow(u"<RECORDLIST/>\r\n"));
    // Entering the element makes the next InsertNode land inside its content. While it has none,
    // the empty tag is first split into a start and end tag: "<RECORDLIST/>" becomes
    // "<RECORDLIST>\n</RECORDLIST>".
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.InsertNode(D::kNodeWhiteSpace, u"\n"));
    EXPECT_EQ(Narrow(doc.GetDocText()), Narrow(u"<RECORDLIST>\n</RECORDLIST>\r\n"));
    // The inserted node becomes the current one; white space reports the kind kNodeWhiteSpace
    // under the name "#text".
    EXPECT_EQ(doc.GetNodeKind(), uint32_t(D::kNodeWhiteSpace));
    EXPECT_EQ(doc.GetTagName(), u"#text");
    ExpectIndexMatchesParse(doc);
    // InsertNode places the element after the current LF and, unlike AddElement, adds no line
    // break of its own.
    ASSERT_TRUE(doc.InsertNode(D::kNodeElement, u"ITEM"));
    EXPECT_EQ(Narrow(doc.GetDocText()), Narrow(u"<RECORDLIST>\n<ITEM/></RECORDLIST>\r\n"));
    ExpectIndexMatchesParse(doc);
    // AddChildElement splits <ITEM/> into start and end tags and puts CR LF both before and after
    // the new child.
    ASSERT_TRUE(doc.AddChildElement(u"BCLK", u"100.0"));
    EXPECT_EQ(Narrow(doc.GetDocText()),
              Narrow(u"<RECORDLIST>\n<ITEM>\r\n<BCLK>100.0</BCLK>\r\n</ITEM></RECORDLIST>\r\n"));
    EXPECT_EQ(doc.GetTagName(), u"ITEM");  // the parent stays current
    ExpectIndexMatchesParse(doc);

    // A second record, after re-indexing, lands directly before the end tag.
    doc.SetDocText(doc.GetDocText());
    // SetDocText parses the text again, so the test finds and enters RECORDLIST afresh before the
    // next edits.
    doc.FindElement(u"RECORDLIST");
    doc.EnterElement();
    doc.InsertNode(D::kNodeWhiteSpace, u"\n");
    // The element goes right after the LF inserted just before, so the LF separates the two
    // records.
    doc.InsertNode(D::kNodeElement, u"ITEM");
    doc.AddChildElement(u"BCLK", u"101.0");
    EXPECT_EQ(Narrow(doc.GetDocText()), Narrow(u"<RECORDLIST>\n<ITEM>\r\n<BCLK>100.0</BCLK>\r\n</ITEM>\n<ITEM>\r\n"
                                               u"<BCLK>101.0</BCLK>\r\n</ITEM></RECORDLIST>\r\n"));
    ExpectIndexMatchesParse(doc);

    // Removing the first ITEM leaves the LF before it; the position is on that LF.
    doc.SetDocText(doc.GetDocText());
    // The document is parsed again before the removal, so the index that removal patches comes
    // from a fresh parse.
    doc.FindElement(u"RECORDLIST");
    doc.EnterElement();
    // FindElement lands on the first ITEM child, the one holding 100.0.
    doc.FindElement(u"ITEM");
    ASSERT_TRUE(doc.RemoveCurrentNode());
    EXPECT_EQ(Narrow(doc.GetDocText()),
              Narrow(u"<RECORDLIST>\n\n<ITEM>\r\n<BCLK>101.0</BCLK>\r\n</ITEM></RECORDLIST>\r\n"));
    EXPECT_EQ(doc.GetNodeKind(), uint32_t(D::kNodeWhiteSpace));
    // "<RECORDLIST>" is 12 characters long, at offsets 0 to 11, so the LF that stays current
    // starts at offset 12 and is 1 character long.
    EXPECT_EQ(doc.GetNodeOffset(), 12u);
    EXPECT_EQ(doc.GetNodeLength(), 1u);
    ExpectIndexMatchesParse(doc);
    // From the first LF, NextElement passes over the second LF and reports 1 on reaching the
    // remaining ITEM.
    EXPECT_EQ(doc.NextElement(), 1u);
    EXPECT_EQ(doc.GetTagName(), u"ITEM");
}

// One AddElement call: the text before it, the path that makes an element current, the new name
// and content, the flag bits, and the whole expected text.
struct AddCase {
    const char16_t* before;
    const char16_t* path;  // elements to find and enter first, "/"-separated; "" for the top
    const char16_t* name;
    const char16_t* text;
    // An OR of the D::kAdd... bits; 0 adds a sibling after the current node.
    uint32_t flags;
    const char16_t* after;
};

TEST(XmlEdit, AddElementForms) {
    // Worked forms: plain content escapes "<" and "&". CDATA content holding "]]>" is split so no
    // section closes early: "x]]>y" becomes a section with "x]]" and one with ">y".
    // kAddEscapeQuotes also escapes the "&" of "&amp;". kAddKeepReferences leaves "&amp;" and
    // "&#65;" as written but escapes a lone "&" and "&x". kAddNoEndTag writes only the start tag.
    const AddCase cases[] = {
        {u"<R/>", u"R", u"V", u"a<b&c", D::kAddChild, u"<R>\r\n<V>a&lt;b&amp;c</V>\r\n</R>"},
        {u"<R/>", u"R", u"V", u"x]]>y", D::kAddChild | D::kAddCdata,
         u"<R>\r\n<V><![CDATA[x]]]]><![CDATA[>y]]></V>\r\n</R>"},
        {u"<R/>", u"R", u"V", u"", D::kAddChild | D::kAddSpacedEmptyTag, u"<R>\r\n<V />\r\n</R>"},
        {u"<R/>", u"R", u"V", u"", D::kAddChild | D::kAddNoEndTag, u"<R>\r\n<V>\r\n</R>"},
        {u"<R/>", u"R", u"V", u"", D::kAddChild | D::kAddNoLineBreaks, u"<R><V/></R>"},
        {u"<R/>", u"R", u"V", u"'\"&amp;", D::kAddChild | D::kAddEscapeQuotes,
         u"<R>\r\n<V>&apos;&quot;&amp;amp;</V>\r\n</R>"},
        {u"<R/>", u"R", u"V", u"&amp; &#65; & &x", D::kAddChild | D::kAddKeepReferences,
         u"<R>\r\n<V>&amp; &#65; &amp; &amp;x</V>\r\n</R>"},
        // Empty content: CR LF goes in front, whatever the flags.
        {u"<R></R>", u"R", u"V", u"", D::kAddChild, u"<R>\r\n<V/>\r\n</R>"},
        {u"<R></R>", u"R", u"V", u"", D::kAddChild | D::kAddNoLineBreaks, u"<R>\r\n<V/></R>"},
        // After an element, past the white space that leads to the next tag.
        {u"<R>\r\n<A/>\r\n</R>", u"R/A", u"B", u"", 0, u"<R>\r\n<A/>\r\n<B/>\r\n</R>"},
        {u"<R><A/> <C/></R>", u"R/A", u"B", u"", 0, u"<R><A/> <B/>\r\n<C/></R>"},
        {u"<R><A/>text<C/></R>", u"R/A", u"B", u"", 0, u"<R><A/><B/>\r\ntext<C/></R>"},
        // At the end of the content when the parent has children but no current child.
        {u"<R><A/></R>", u"R", u"B", u"1", D::kAddChild, u"<R><A/><B>1</B>\r\n</R>"},
        {u"<R/>\r\n", u"", u"S", u"", 0, u"<R/>\r\n<S/>\r\n"},
        {u"", u"", u"RECORDLIST", u"", 0, u"<RECORDLIST/>\r\n"},
    };
    for (const AddCase& c : cases) {
        XmlDocument doc;
        doc.SetDocText(c.before);
        // Each "/"-separated step is found with FindElement. EnterElement runs before every step
        // but the first, so "R/A" finds R at the top, enters it, then finds A. An empty path
        // leaves the position at the top.
        std::u16string path = c.path;
        bool entered = false;
        while (!path.empty()) {
            const size_t slash = path.find(u'/');
            const std::u16string step = path.substr(0, slash);
            // On the last step find gives npos, the path becomes empty, and the loop ends.
            path = slash == std::u16string::npos ? u"" : path.substr(slash + 1);
            if (entered)
                doc.EnterElement();
            // The starting text goes into the failure message so a failing case can be told apart.
            ASSERT_TRUE(doc.FindElement(step)) << Narrow(c.before);
            entered = true;
        }
        ASSERT_TRUE(doc.AddElement(c.name, c.text, c.flags)) << Narrow(c.before) << " + " << Narrow(c.name);
        EXPECT_EQ(Narrow(doc.GetDocText()), Narrow(c.after)) << Narrow(c.before);
        // Every form must leave the index exactly as a parse of the new text would build it.
        ExpectIndexMatchesParse(doc);
    }
}

// Inserts each node kind after A in "<R><A/></R>". Text, CDATA and a lone end tag are written
// bare. A processing instruction, comment or doctype is followed by CR LF. Each kind reports its
// own tag name and data; for a doctype the data is the text without its angle brackets.
TEST(XmlEdit, InsertNodeKinds) {
    struct Case {
        uint32_t kind;
        const char16_t* text;
        const char16_t* after;
        const char16_t* tagName;
        const char16_t* data;
    } cases[] = {
        {D::kNodeText, u"a<b", u"<R><A/>a&lt;b</R>", u"#text", u"a<b"},
        {D::kNodeCdata, u"x<y", u"<R><A/><![CDATA[x<y]]></R>", u"#cdata-section", u"x<y"},
        {D::kNodeProcessingInstruction, u"pi x", u"<R><A/><?pi x?>\r\n</R>", u"pi", u"pi x"},
        {D::kNodeComment, u" c ", u"<R><A/><!-- c -->\r\n</R>", u"#comment", u" c "},
        {D::kNodeDocType, u"<!DOCTYPE r>", u"<R><A/><!DOCTYPE r>\r\n</R>", u"r", u"DOCTYPE r"},
        {D::kNodeLoneEndTag, u"x", u"<R><A/></x></R>", u"x", u"x"},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        doc.SetDocText(u"<R><A/></R>");
        doc.FindElement(u"R");
        doc.EnterElement();
        // A is made current, so every insertion goes straight after it.
        doc.FindElement(u"A");
        // The kind is printed on failure because it is the only field that tells the cases apart.
        ASSERT_TRUE(doc.InsertNode(c.kind, c.text)) << c.kind;
        EXPECT_EQ(Narrow(doc.GetDocText()), Narrow(c.after));
        EXPECT_EQ(doc.GetNodeKind(), c.kind);
        EXPECT_EQ(doc.GetCurrentPos(), doc.GetEntry(doc.GetParentPos())->firstChild);  // still A
        EXPECT_EQ(Narrow(doc.GetTagName()), Narrow(c.tagName));
        EXPECT_EQ(Narrow(doc.GetElementData()), Narrow(c.data));
        // CheckIndex returns an empty string when it finds the index consistent.
        EXPECT_EQ(doc.CheckIndex(), "");
        // The node can be removed again; the position goes back to A.
        ASSERT_TRUE(doc.RemoveCurrentNode());
        // The CR LF written with the node stays after removal: "<R><A/><!-- c -->\r\n</R>" becomes
        // "<R><A/>\r\n</R>", while cases with no CR LF go back to the starting text.
        EXPECT_EQ(Narrow(doc.GetDocText()),
                  Narrow(std::u16string(c.after).find(u"\r\n") == std::u16string::npos ? u"<R><A/></R>"
                                                                                       : u"<R><A/>\r\n</R>"));
        EXPECT_EQ(doc.GetTagName(), u"A");
        EXPECT_EQ(doc.CheckIndex(), "");
    }
}

// Every call below must return false and leave the text byte for byte as it was. Refused are names
// that are empty, start with a digit or "-", or hold a space, ">", "/" or "<"; content for an
// element without end tag; node text holding its own closing sequence; a doctype that is not a
// declaration; white space that is not white; empty text; and the kinds kNodeError and 3.
TEST(XmlEdit, RefusesWhatWouldNotReadBack) {
    XmlDocument doc;
    doc.SetDocText(u"<R><A/></R>");
    doc.FindElement(u"R");
    doc.EnterElement();
    const std::u16string before = doc.GetDocText();
    for (const char16_t* name : {u"", u"1a", u"a b", u"a>", u"a/", u"<a", u"-x"})
        EXPECT_FALSE(doc.AddElement(name)) << Narrow(name);
    EXPECT_FALSE(doc.AddElement(u"V", u"text", D::kAddNoEndTag));
    EXPECT_FALSE(doc.InsertNode(D::kNodeCdata, u"a]]>b"));
    EXPECT_FALSE(doc.InsertNode(D::kNodeComment, u"a-->b"));
    EXPECT_FALSE(doc.InsertNode(D::kNodeProcessingInstruction, u"a?>b"));
    EXPECT_FALSE(doc.InsertNode(D::kNodeLoneEndTag, u"a>b"));
    EXPECT_FALSE(doc.InsertNode(D::kNodeDocType, u"<x/>"));
    EXPECT_FALSE(doc.InsertNode(D::kNodeWhiteSpace, u"not white"));
    EXPECT_FALSE(doc.InsertNode(D::kNodeText, u""));
    EXPECT_FALSE(doc.InsertNode(D::kNodeError, u"x"));
    EXPECT_FALSE(doc.InsertNode(3, u"x"));
    // The refusals leave nothing half-written; the text is compared whole.
    EXPECT_EQ(doc.GetDocText(), before);
    // The child flag needs a current element.
    XmlDocument empty;
    // A new document has no current element, so there is nothing to add a child to.
    EXPECT_FALSE(empty.AddChildElement(u"V"));
    // An element without end tag takes no children.
    doc.SetDocText(u"<R><U></R>");
    doc.FindElement(u"R");
    doc.EnterElement();
    doc.FindElement(u"U");
    // In "<R><U></R>" U is never closed, so it has no content in which a child could go.
    EXPECT_FALSE(doc.AddChildElement(u"V"));
    EXPECT_EQ(doc.GetDocText(), u"<R><U></R>");
}

// Removes an element with all its descendants, then checks that the position, the element count
// and the index follow.
TEST(XmlEdit, RemoveSubtreesAndReuseEntries) {
    XmlDocument doc;
    doc.SetDocText(u"<R><!--a--><A><B><C/></B></A> <D/></R>");
    doc.FindElement(u"R");
    doc.EnterElement();
    doc.FindElement(u"A");
    // Removing A takes B and C with it; the comment before it and the space after it stay.
    ASSERT_TRUE(doc.RemoveCurrentNode());
    EXPECT_EQ(doc.GetDocText(), u"<R><!--a--> <D/></R>");
    EXPECT_EQ(doc.GetTagName(), u"#comment");  // the node just before the removed element
    // Only R and D are left as elements.
    EXPECT_EQ(doc.GetElementCount(), 2u);
    ExpectIndexMatchesParse(doc);
    // New elements take the freed entries.
    ASSERT_TRUE(doc.AddElement(u"N", u"", D::kAddNoLineBreaks));
    // M goes inside N, and N stays current, as ITEM did in the first test.
    ASSERT_TRUE(doc.AddChildElement(u"M", u"", D::kAddNoLineBreaks));
    EXPECT_EQ(doc.GetDocText(), u"<R><!--a--><N><M/></N> <D/></R>");
    // "<R><!--a-->" is 11 characters long, so N starts at offset 11.
    EXPECT_LE(doc.GetEntry(doc.GetCurrentPos())->start, 11u);
    ExpectIndexMatchesParse(doc);
    // Removing the root empties the document down to what stood around it.
    doc.SetDocText(u"<?x?>\r\n<R><A/></R>\r\n");
    doc.FindElement(u"R");
    // With no path entered, FindElement finds the root itself, and the whole element goes.
    ASSERT_TRUE(doc.RemoveCurrentNode());
    // The processing instruction and both CR LF pairs around the root stay, so the text is not
    // empty.
    EXPECT_EQ(doc.GetDocText(), u"<?x?>\r\n\r\n");
    EXPECT_EQ(doc.GetNodeKind(), uint32_t(D::kNodeWhiteSpace));
    EXPECT_EQ(doc.GetElementCount(), 0u);
    EXPECT_EQ(doc.CheckIndex(), "");
    EXPECT_FALSE(doc.GetDocText().empty());
}

// Damaged inputs: an unclosed U, a stray end tag, two top-level elements, and a tag named "1". The
// results of the edits are not checked, since some may be refused in such text; only the index
// must stay consistent after each call.
TEST(XmlEdit, EditsInDamagedDocumentsKeepTheIndexSound) {
    const char16_t* texts[] = {u"<R><U><C/></R>", u"<A></B><C/></A>", u"<A/><B/>", u"<A><1><B/></A>"};
    for (const char16_t* t : texts) {
        XmlDocument doc;
        doc.SetDocText(t);
        // Each element reached gets a sibling X; after entering it, a child Y is asked for.
        while (doc.NextElement()) {
            doc.AddElement(u"X", u"1");
            EXPECT_EQ(doc.CheckIndex(), "") << Narrow(t);
            doc.EnterElement();
            doc.AddChildElement(u"Y");
            EXPECT_EQ(doc.CheckIndex(), "") << Narrow(t);
            doc.LeaveElement();
        }
        // Parse the edited text afresh so the removals start from a plain parse.
        doc.SetDocText(doc.GetDocText());
        // FindElement with no name is called until it fails, and each element it lands on is
        // removed, so the document ends with none.
        while (doc.FindElement()) {
            EXPECT_TRUE(doc.RemoveCurrentNode());
            EXPECT_EQ(doc.CheckIndex(), "") << Narrow(t);
        }
    }
}

}  // namespace
