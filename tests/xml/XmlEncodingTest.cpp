// Encoding names, declared encodings, UTF-8 conversion and incomplete character tails of the XML engine.
#include <gtest/gtest.h>

#include "records/xml/XmlEncoding.h"
#include "records/xml/XmlText.h"
#include "tests/xml/XmlTestUtil.h"

#include <cstdint>
#include <vector>

namespace {

using xmlencoding::CodePageOfName;

// CodePageOfName ignores letter case ("utf-8" and "UTF-8", "Windows-1251"). Several aliases give
// one number ("GBK", "gb2312" and "cp936" give 936). An empty name gives 0 and an unknown name
// gives -1. A trailing space or a non-ASCII letter is not trimmed or folded, so both give -1.
TEST(XmlEncoding, NamesToCodePages) {
    const std::pair<const char16_t*, int> cases[] = {
        {u"utf-8", 65001},
        {u"UTF-8", 65001},
        {u"utf-7", 65000},
        {u"utf-16", 1200},
        {u"utf-16le", 1200},
        {u"unicode", 1200},
        {u"ucs-2", 1200},
        {u"utf-16be", 1201},
        {u"unicodeFFFE", 1201},
        {u"us-ascii", 20127},
        {u"ascii", 20127},
        {u"us", 20127},
        {u"iso-8859-1", 28591},
        {u"latin1", 28591},
        {u"windows-1252", 1252},
        {u"Windows-1251", 1251},
        {u"shift_jis", 932},
        {u"gb2312", 936},
        {u"GBK", 936},
        {u"cp936", 936},
        {u"gb18030", 54936},
        {u"big5", 950},
        {u"ks_c_5601-1987", 949},
        {u"euc-kr", 51949},
        {u"euc-jp", 20932},
        {u"iso-2022-jp", 50220},
        {u"koi8-r", 20866},
        {u"hz-gb-2312", 52936},
        {u"macintosh", 10000},
        {u"ibm437", 437},
        {u"", 0},
        {u"UTF-32", 65005},
        {u"utf-32be", 65005},
        {u"no-such-charset", -1},
        {u"utf\u00e9", -1},
        {u"utf-8 ", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodePageOfName(c.first), c.second) << Narrow(c.first);
    // A name of 99 characters is looked up and simply not found.
    EXPECT_EQ(CodePageOfName(std::u16string(99, u'a')), -1);
    EXPECT_EQ(CodePageOfName(u"utf-8" + std::u16string(95, u' ')), -1);  // 100 characters are refused unread
}

// FindDeclaredEncoding reads either an XML declaration or an HTML meta Content-Type charset.
// Attribute quotes may be single or double, the attribute names may be in any letter case, and
// spaces may stand around "=". An empty encoding attribute still counts as found, with an empty
// value, which differs from having none.
TEST(XmlEncoding, DeclaredEncoding) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a/>", u"windows-1252"},
        {u"<?xml version='1.0' encoding = 'GBK' ?>", u"GBK"},
        {u"<?xml version=\"1.0\" encoding=\"\"?><a/>", u""},
        {u"<html><head><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\"></head>", u"gb2312"},
        {u"<head><meta http-equiv=Content-Type content=\"text/html;charset = big5\"/>", u"big5"},
    };
    for (const auto& c : cases) {
        const std::optional<std::u16string> found = xmlencoding::FindDeclaredEncoding(c.first);
        ASSERT_TRUE(found.has_value()) << Narrow(c.first);
        EXPECT_EQ(*found, c.second);
    }
    // Nothing is found here: no declaration, a declaration without encoding, a declaration not at
    // the very start, a meta after </head>, a meta whose http-equiv is not Content-Type, and a
    // Content-Type with no charset.
    for (const char16_t* none : {u"", u"<a/>", u"<?xml version=\"1.0\"?><a/>", u" <?xml encoding='x'?>",
                                 u"<head></head><meta http-equiv=\"Content-Type\" content=\"charset=x\">",
                                 u"<meta http-equiv=\"refresh\" content=\"charset=x\">",
                                 u"<meta http-equiv=\"Content-Type\" content=\"text/html\">"})
        EXPECT_FALSE(xmlencoding::FindDeclaredEncoding(none).has_value()) << Narrow(none);
}

// Decodes a byte string to UTF-16 through xmltext::DecodeUtf8.
std::u16string Decode(const std::string& bytes) {
    // From a buffer of exactly this size, so that a sanitizer sees any read past the end.
    const std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    std::u16string out;
    // The vector holds exactly the input bytes, so the decoder is given no spare bytes after the
    // end.
    xmltext::DecodeUtf8(exact.data(), exact.size(), out);
    return out;
}

// Each byte that cannot start or finish a valid sequence becomes its own U+FFFD: overlong C0 80
// gives two, F4 90 80 80 beyond U+10FFFF gives four, and E4 followed by "a" gives one U+FFFD and
// then "a". An encoded surrogate is kept as that code unit.
TEST(XmlEncoding, Utf8Decoding) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"a\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x98\x80", u"a\u00e9\u4f60\U0001F600"},
        {"\xC0\x80", u"\uFFFD\uFFFD"},                      // overlong
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xE4\xBD", u"\uFFFD\uFFFD"},                      // cut off at the end
        {"\xE4"
         "a",
         u"\uFFFDa"},
        {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", std::u16string(1, char16_t(0xD800))},        // an encoded surrogate comes back as itself
        {"\xC2\x80\xE0\xA0\x80", u"\u0080\u0800"},                    // the smallest of each length
        {"\xC1\xBF\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // the largest overlong ones
        {std::string(15, 'x') + "\xC3", std::u16string(15, u'x') + u"\uFFFD"},  // cut off where a block ends
        {std::string(14, 'x') + "\xE4\xBD", std::u16string(14, u'x') + u"\uFFFD\uFFFD"},
        {std::string(40, 'x') + "\xC3\xA9" + std::string(40, 'y'),
         std::u16string(40, u'x') + u"\u00e9" + std::u16string(40, u'y')},
    };
    // Short texts are decoded a byte at a time; inside long ASCII runs the characters meet the 16-byte blocks.
    const std::string pad(21, 'x');
    const std::u16string pad16(21, u'x');
    // Each case runs both bare and between 21 "x" on each side, so the same bytes pass through
    // both ways of decoding.
    for (const auto& c : cases) {
        EXPECT_EQ(Narrow(Decode(c.first)), Narrow(c.second));
        EXPECT_EQ(Narrow(Decode(pad + c.first + pad)), Narrow(pad16 + c.second + pad16));
    }
    // Encoding and decoding give back every 16-bit text, lone surrogates included.
    std::u16string all;
    // Every seventh code unit from 1 upward includes lone surrogates, and the appended pair covers
    // a four-byte sequence.
    for (uint32_t u = 1; u < 0x10000; u += 7)
        all += char16_t(u);
    all += u"\U0001F600";
    std::string bytes;
    ASSERT_TRUE(xmltext::EncodeUtf8(all, bytes));
    // Utf8Length must predict exactly the number of bytes that EncodeUtf8 writes.
    EXPECT_EQ(bytes.size(), xmltext::Utf8Length(all));
    EXPECT_EQ(Decode(bytes), all);
}

// LooksLikeUtf8 sets cut only when the bytes end inside a sequence that could still be completed.
// "\xC3(" is invalid without being cut, because "(" cannot continue the sequence, and a lone 80 is
// invalid at once.
TEST(XmlEncoding, Utf8Detection) {
    struct Case {
        std::string bytes;
        bool valid;
        bool cut;
    } cases[] = {
        {"<a>\xC3\xA9</a>", true, false},
        {"\xC3", false, true},
        {"ab\xE4\xBD", false, true},
        {"\xC3(", false, false},
        {"\x80", false, false},
        {"\xF8\x80\x80\x80\x80", false, false},
        {std::string("a\0\xFF", 3), true, false},  // the scan stops at a NUL byte
    };
    for (const auto& c : cases) {
        bool cut = false;
        EXPECT_EQ(xmltext::LooksLikeUtf8(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &cut),
                  c.valid);
        EXPECT_EQ(cut, c.cut);
    }
}

// IncompleteTail counts the bytes at the end that start a character not yet finished, and gives 0
// when the last character is whole. For UTF-8, four bare continuation bytes give -1 because no
// lead byte is in reach. For 54936, 81 30 81 is an unfinished four-byte sequence, and for 1252
// every byte is whole.
TEST(XmlEncoding, IncompleteTails) {
    struct Case {
        std::string bytes;
        int codePage;
        int tail;
    } cases[] = {
        {"ab", 65001, 0},
        {"a\xC3", 65001, 1},
        {"a\xE4\xBD", 65001, 2},
        {"a\xF0\x9F\x98", 65001, 3},
        {"a\xF0\x9F\x98\x80", 65001, 0},
        {"\x80\x80\x80\x80", 65001, -1},
        {"a\x80", 65001, 0},
        {"a\x81", 54936, 1},
        {"\x81\x30\x81", 54936, 3},
        {"\x81\x30\x81\x30", 54936, 0},
        {"\xC4\xE3", 54936, 0},
        {"abc", 1252, 0},
        {"a\xE9", 1252, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            xmlencoding::IncompleteTail(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.codePage),
            c.tail)
            << c.codePage << " " << c.bytes.size();
#ifdef _WIN32
    // Double-byte code pages: lead bytes are found by walking from the start.
    const std::pair<std::string, int> gbk[] = {{"a\xC4", 1}, {"\xC4\xE3", 0}, {"\xC4\xE3\xBA", 1}, {"\xC4\x41", 0}};
    for (const auto& c : gbk)
        EXPECT_EQ(xmlencoding::IncompleteTail(reinterpret_cast<const uint8_t*>(c.first.data()), c.first.size(), 936),
                  c.second);
#endif
}

}  // namespace
