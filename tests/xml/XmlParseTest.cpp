// Parsing, well-formedness, the result report, navigation and reading of XmlDocument.
#include <gtest/gtest.h>

#include "records/xml/XmlDocument.h"
#include "records/xml/XmlText.h"
#include "tests/xml/XmlTestUtil.h"

namespace {

// One parse case: the input text, whether SetDocText should accept it as well formed, and the
// exact result report expected, where an empty report means nothing was reported.
struct ParseCase {
    const char16_t* text;
    bool wellFormed;
    const char16_t* report;
};

// Each case gets a fresh XmlDocument so no state carries over; the return of SetDocText and
// IsWellFormed must agree, and CheckIndex must return an empty string even for broken input.
// Offsets count UTF-16 units from the start of the text. In the DOCTYPE case, the ">" inside the
// comment does not end the declaration, and the bad "<!x>" starts at 13+16+10 = 39. In
// "<A><B></A>", B's start tag is at 3 and offset2 is 6, where "</A>" begins.
TEST(XmlParse, WellFormednessAndReport) {
    const ParseCase cases[] = {
        {u"", false, u""},  // nothing is parsed, so not even "no_root_element"
        {u"<A/>", true, u""},
        {u"<?xml version=\"1.0\"?>\r\n<!-- c --><A>t<B x='1'/></A>\r\n", true, u""},
        {u"<A/><B/>", false, u"<root_has_sibling/>"},
        {u"just text", false, u"<no_root_element/>"},
        {u"<A><B></A>", false, u"<unended_start_tag tagname=\"B\" offset=\"3\" offset2=\"6\"/>"},
        {u"<A></B></A>", false, u"<lone_end_tag tagname=\"B\" offset=\"3\"/>"},
        {u"<A x='>'/>", true, u""},
        {u"<A><1></A>", false, u"<first_tag_syntax offset=\"3\"/>"},
        {u"<A><!x></A>", false, u"<exclamation_tag_syntax offset=\"3\"/>"},
        {u"<A><!-x></A>", false, u"<comment_tag_syntax offset=\"3\"/>"},
        {u"<A><![x]></A>", false, u"<cdata_section_syntax offset=\"3\"/>"},
        {u"<!DOCTYPE a [<!ELEMENT a ANY><!-- > --><!x>]><a/>", false, u"<doctype_tag_syntax offset=\"39\"/>"},
        {u"<!DOCTYPE a [<!ELEMENT a ANY><!ATTLIST a b CDATA #IMPLIED>]><a/>", true, u""},
        {u"<A", false, u"<unterminated_tag_syntax type=\"start_tag\" offset=\"0\"/><no_root_element/>"},
        {u"<A></A", false,
         u"<unterminated_tag_syntax type=\"end_tag\" offset=\"3\"/>"
         u"<unended_start_tag tagname=\"A\" offset=\"0\" offset2=\"6\"/>"},
        {u"<A/><", false, u"<unterminated_tag_syntax type=\"tag\" offset=\"4\"/>"},
        {u"<A/><?pi", false, u"<unterminated_tag_syntax type=\"processing_instruction\" offset=\"4\"/>"},
        {u"<A/><!-- c", false, u"<unterminated_tag_syntax type=\"comment\" offset=\"4\"/>"},
        {u"<A/><![CDATA[x", false, u"<unterminated_tag_syntax type=\"cdata_section\" offset=\"4\"/>"},
        {u"<!DOCTYPE a", false, u"<unterminated_tag_syntax type=\"document_type\" offset=\"0\"/><no_root_element/>"},
        {u"<a x=\"1\"/><b>", false,
         u"<unended_start_tag tagname=\"b\" offset=\"10\" offset2=\"13\"/><root_has_sibling/>"},
    };
    // Where one input has several problems, the expected reports list the tag-level items first
    // and the document-level items, root_has_sibling or no_root_element, after them.
    for (const ParseCase& c : cases) {
        XmlDocument doc;
        EXPECT_EQ(doc.SetDocText(c.text), c.wellFormed) << Narrow(c.text);
        EXPECT_EQ(doc.IsWellFormed(), c.wellFormed) << Narrow(c.text);
        EXPECT_EQ(Narrow(doc.GetResultReport()), Narrow(c.report)) << Narrow(c.text);
        EXPECT_EQ(doc.CheckIndex(), "") << Narrow(c.text);
    }
}

// In the first case, R spans all 20 units with a 3-unit "<R>" and a 4-unit "</R>". A starts at 4,
// after "<R>\n", and covers "<A>x</A>" (8 units). B is self-closed, so its end-tag length is 0. An
// element marked "!" keeps only its start tag as its length, for example U@3+3.
TEST(XmlParse, TreeShapes) {
    struct Case {
        const char16_t* text;
        const char* tree;
    } cases[] = {
        {u"<R>\n<A>x</A><B/></R>", "R@0+20(3,4)L0 A@4+8(3,4)L1 B@12+4(4,0)L1 "},
        // An unended element has no children: they move up beside it.
        {u"<R><U><C/><D></D></R>", "R@0+21(3,4)L0 U@3+3(3,0)L1! C@6+4(4,0)L1 D@10+7(3,4)L1 "},
        {u"<R><U><V><C/></R>", "R@0+17(3,4)L0 U@3+3(3,0)L1! V@6+3(3,0)L1! C@9+4(4,0)L1 "},
        {u"<A><B/>", "A@0+3(3,0)L0! B@3+4(4,0)L0 "},
        {u"<a x=1/>t</a>", "a@0+13(8,4)L0 "},  // the "/" belongs to the unquoted value
        {u"<a x/>", "a@0+6(6,0)L0! "},         // after an attribute name the "/" closes nothing
        {u"<ITEM attr='1'><ITEMS/></ITEM >", "ITEM@0+31(15,8)L0 ITEMS@15+8(8,0)L1 "},
    };
    // The return of SetDocText is ignored here; only the shape counts. In the last case the end
    // tag "</ITEM >" counts its space, so it is 8 units long and the element is 15+8+8 = 31. In
    // "<a x=1/>t</a>" the start tag is 8 units and not self-closed, so "t</a>" closes it at 8+1+4
    // = 13.
    for (const auto& c : cases) {
        XmlDocument doc;
        doc.SetDocText(c.text);
        EXPECT_EQ(DumpTree(doc), c.tree) << Narrow(c.text);
        EXPECT_EQ(doc.CheckIndex(), "") << Narrow(c.text);
    }
}

// Entry 0 stands for the document, with the top-level elements as its children. After the lone
// "</B>", the test expects kEntryNotWellFormed on entry 0 and kEntrySyntaxError on A, its first
// child.
TEST(XmlParse, FlagsOfDamagedDocuments) {
    XmlDocument doc;
    doc.SetDocText(u"<A></B><C/></A>");
    const XmlIndexEntry* root = doc.GetEntry(0);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->levelAndFlags & kEntryNotWellFormed);
    EXPECT_TRUE(doc.GetEntry(root->firstChild)->levelAndFlags & kEntrySyntaxError);

    // IsWellFormed reports false while kEntryNotWellFormed on entry 0 stays clear, so the flag and
    // the overall result can differ.
    doc.SetDocText(u"<A/><B/>");  // a second root is reported but is no syntax error
    EXPECT_FALSE(doc.GetEntry(0)->levelAndFlags & kEntryNotWellFormed);
    EXPECT_FALSE(doc.IsWellFormed());
}

// Each of the 500 "</nothing>" tags would add a lone_end_tag item. The report is expected to stop
// growing soon after 1000 units, ending between 1000 and 1099, which leaves room for the item that
// crosses the mark.
TEST(XmlParse, ReportStopsGrowingAtItsCap) {
    std::u16string text = u"<A>";
    for (int i = 0; i < 500; ++i)
        text += u"</nothing>";
    text += u"</A>";
    XmlDocument doc;
    doc.SetDocText(text);
    const size_t size = doc.GetResultReport().size();
    EXPECT_GE(size, 1000u);
    EXPECT_LT(size, 1100u);
    // Values are reported whole: a long tag name is not cut.
    const std::u16string name(600, u'n');
    doc.SetDocText(u"<A></" + name + u"></A>");
    EXPECT_NE(doc.GetResultReport().find(u"tagname=\"" + name + u"\""), std::u16string::npos);
}

TEST(XmlParse, DeepNestingAndManyLoneEndTagsStayLinear) {
    // 60,000 open elements and 60,000 end tags that close none of them: each end tag is looked up in the hash
    // chains of the deep stack instead of walking 60,000 entries.
    std::u16string text;
    // Names cycle from "ea" to "ez", so each name is open 2307 or 2308 times and none is "zz". The
    // count of 60000 elements shows that the lone end tags add no elements.
    for (int i = 0; i < 60000; ++i)
        text += u"<e" + std::u16string(1, char16_t(u'a' + i % 26)) + u">";
    for (int i = 0; i < 60000; ++i)
        text += u"</zz>";
    XmlDocument doc;
    doc.SetDocText(text);
    EXPECT_EQ(doc.GetElementCount(), 60000u);
    EXPECT_EQ(doc.CheckIndex(), "");
    // And an end tag deep below the top still finds its element.
    doc.SetDocText(text + u"</ea>");
    EXPECT_EQ(doc.CheckIndex(), "");
    EXPECT_EQ(Level(*doc.GetEntry(doc.GetEntry(0)->firstChild)), 0u);
}

// Levels 0 to 65535 fit in 16 bits, so exactly 65536 of the 65537 nested "<a>" become elements.
// The last start tag, whose level would be 65536, is reported as first_tag_syntax.
TEST(XmlParse, LevelsBeyondSixteenBitsAreSyntaxErrors) {
    std::u16string text;
    for (int i = 0; i < 65537; ++i)
        text += u"<a>";
    XmlDocument doc;
    doc.SetDocText(text);
    EXPECT_EQ(doc.GetElementCount(), 65536u);
    EXPECT_NE(doc.GetResultReport().find(u"first_tag_syntax"), std::u16string::npos);
    EXPECT_EQ(doc.CheckIndex(), "");
}

// The same 1100-unit name opens and closes, yet the end tag is reported as lone_end_tag and the
// document as not well formed. The index must still pass CheckIndex.
TEST(XmlParse, EndTagsTooLongForTheirFieldNeverClose) {
    const std::u16string name(1100, u'n');
    XmlDocument doc;
    doc.SetDocText(u"<" + name + u"></" + name + u">");
    EXPECT_FALSE(doc.IsWellFormed());
    EXPECT_NE(doc.GetResultReport().find(u"lone_end_tag"), std::u16string::npos);
    EXPECT_EQ(doc.CheckIndex(), "");
}

// FindElement moves forward among the children of the entered element and matches whole names. So
// "ITEMS" is passed over for "ITEM", and the second call continues after the first match.
TEST(XmlNavigate, FindElementNameRule) {
    XmlDocument doc;
    doc.SetDocText(u"<R><ITEMS/><ITEM attr='x'>1</ITEM><ITEM>2</ITEM><item>3</item></R>");
    ASSERT_TRUE(doc.FindElement(u"R"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"ITEM"));
    EXPECT_EQ(doc.GetElementData(), u"1");
    ASSERT_TRUE(doc.FindElement(u"ITEM/X"));  // what follows a path end character does not count
    EXPECT_EQ(doc.GetElementData(), u"2");
    EXPECT_FALSE(doc.FindElement(u"ITEM"));  // "item" differs in case
    EXPECT_EQ(doc.GetElementData(), u"2");   // a failed search does not move

    // The flag is set before the text is parsed again. With it, both "ITEM" elements and "item"
    // match "item" while "ITEMS" still does not, giving 3.
    doc.SetDocFlags(XmlDocument::kDocIgnoreCase);
    doc.SetDocText(doc.GetDocText());
    doc.FindElement(u"r");
    doc.EnterElement();
    int found = 0;
    while (doc.FindElement(u"item"))
        ++found;
    EXPECT_EQ(found, 3);
    // FindElement with no name takes the next element of any name. "aé" then matches "Aé" because
    // the only case difference comes before é.
    doc.SetDocText(u"<R><Aé/><éA/></R>");
    doc.FindElement();
    doc.EnterElement();
    EXPECT_TRUE(doc.FindElement(u"aé"));
    // Once an equal character of 128 or above has been seen, case counts again.
    EXPECT_FALSE(doc.FindElement(u"éa"));
}

// NextElement returns 1 when it moves to the next sibling element and 0 at the end, passing over
// text, comments and processing instructions. EnterElement makes the children the current level,
// and LeaveElement returns to the parent with the parent current; it fails at the top level.
TEST(XmlNavigate, WalkEnterLeave) {
    XmlDocument doc;
    doc.SetDocText(u"<R>text<!-- c --><A><X/></A><?pi?><B/>tail</R>");
    EXPECT_EQ(doc.NextElement(), 1u);
    EXPECT_EQ(doc.GetTagName(), u"R");
    EXPECT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.NextElement(), 1u);
    EXPECT_EQ(doc.GetTagName(), u"A");
    EXPECT_TRUE(doc.EnterElement());
    EXPECT_TRUE(doc.FindElement());
    EXPECT_EQ(doc.GetTagName(), u"X");
    EXPECT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetTagName(), u"A");
    EXPECT_EQ(doc.NextElement(), 1u);
    EXPECT_EQ(doc.GetTagName(), u"B");
    EXPECT_EQ(doc.NextElement(), 0u);
    EXPECT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetTagName(), u"R");
    EXPECT_FALSE(doc.LeaveElement());
    // Entering an element whose current child is B puts the position on B.
    doc.SetDocText(u"<R><A/><B/></R>");
    doc.FindElement(u"R");
    doc.EnterElement();
    doc.FindElement(u"B");
    doc.LeaveElement();
    EXPECT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.GetTagName(), u"B");
    // Navigation leaves the document text unchanged.
    EXPECT_EQ(doc.GetDocText(), u"<R><A/><B/></R>");
}

// GetElementData gives the current element's own character content: references decoded, CDATA
// copied as is, comments and processing instructions dropped, and child elements contributing
// nothing. The "<B> <![CDATA[x]]></B>" case expects the lone space before the CDATA section to be
// dropped.
TEST(XmlNavigate, ElementData) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"<BCLK>1&lt;2</BCLK>", u"1<2"},
        {u"<B><C/></B>", u""},
        {u"<B/>", u""},
        {u"<B></B>", u""},
        {u"<B>a<![CDATA[<x>&amp;]]>b<!--c-->d<?p?>e</B>", u"a<x>&amp;bde"},
        {u"<B> <![CDATA[x]]></B>", u"x"},
        {u"<B>&#x41;&#65;&bogus;& x</B>", u"AA&bogus;& x"},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        doc.SetDocText(c.first);
        doc.FindElement();
        EXPECT_EQ(Narrow(doc.GetElementData()), Narrow(c.second)) << Narrow(c.first);
    }
}

// AppendDecoded decodes named references and numeric ones in decimal or lower-case-x hexadecimal.
// Whatever it cannot decode stays as text: unknown names, a bare "&", unfinished references, zero,
// surrogates and values past U+10FFFF. A value above U+FFFF becomes a surrogate pair, and decoding
// is a single pass, so "&amp;amp;" yields "&amp;".
TEST(XmlText, EntityDecoding) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"&#x41;", u"A"},
        {u"&#65;", u"A"},
        {u"&#X41;", u"&#X41;"},  // only a lower-case x is hexadecimal
        {u"&bogus;", u"&bogus;"},
        {u"& x", u"& x"},
        {u"&amp;&lt;&gt;&quot;&apos;", u"&<>\"'"},
        {u"&nbsp;&euro;", u"\u00A0\u20AC"},
        {u"&Euml;&euml;&Sigma;&sigma;", u"\u00CB\u00EB\u03A3\u03C3"},
        {u"&#0;", u"&#0;"},
        {u"&#xD800;&#x110000;", u"&#xD800;&#x110000;"},  // surrogates and beyond Unicode stay text
        {u"&#x1F600;", u"\U0001F600"},
        {u"&thetasym;&loz;", u"\u03D1\u25CA"},
        {u"&abcdefghij;", u"&abcdefghij;"},  // ten characters are too many for a reference
        {u"&a\u00e9;", u"&a\u00e9;"},
        {u"&amp;amp;", u"&amp;"},
        {u"&", u"&"},
        {u"x&#", u"x&#"},
    };
    for (const auto& c : cases) {
        std::u16string out;
        xmltext::AppendDecoded(out, c.first);
        EXPECT_EQ(Narrow(out), Narrow(c.second)) << Narrow(c.first);
    }
    // LookupEntity takes a name and its length and returns the code point, or 0 for an unknown
    // name. Names are case sensitive, so "AMP" is unknown.
    EXPECT_EQ(xmltext::LookupEntity(u"apos", 4), 39u);
    EXPECT_EQ(xmltext::LookupEntity(u"diams", 5), 9830u);
    EXPECT_EQ(xmltext::LookupEntity(u"AMP", 3), 0u);
}

}  // namespace
