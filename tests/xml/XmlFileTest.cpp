// XmlDocument files: the exact bytes read and written in each encoding, and failed saves that keep the old file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "records/xml/XmlDocument.h"
#include "records/xml/XmlPlatform.h"
#include "tests/xml/XmlTestUtil.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class XmlFileTest : public ::testing::Test {
  protected:
    // Two random numbers in the folder name keep separate runs from sharing one folder.
    void SetUp() override {
        std::random_device random;
        folder = fs::temp_directory_path() / ("kv-xml-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        // A write limit set by one test must not reach the next; each test here sets 0 when it
        // ends the limit.
        xmlplatform::SetWriteLimitForTesting(0);
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Files are passed to XmlDocument as wide-string paths.
    std::wstring Path(const char* name) const { return (folder / name).wstring(); }
    // Binary mode writes the bytes as given, with no newline translation.
    void Write(const char* name, const std::string& bytes) const {
        std::ofstream out(folder / name, std::ios::binary);
        out << bytes;
    }
    // Reads the whole file back unchanged, so saved bytes can be compared exactly.
    std::string Read(const char* name) const {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Counts the entries in the folder; a failed save must leave no temporary file behind.
    size_t FileCount() const { return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator())); }

    fs::path folder;
};

// One file case: the bytes on disk, the text expected after loading, the expected byte-order-mark
// flag, and the reports expected after loading and after saving.
struct RoundTrip {
    std::string bytes;
    std::u16string text;
    uint32_t bomFlag;
    const char16_t* loadReport;
    const char16_t* saveReport;
};

// Each case loads, checks text, flag and report, then saves to another file and expects the very
// same bytes. The lengths count bytes on disk and UTF-16 units in memory: "<R>é</R>\r\n" is 11
// bytes and 10 units. A mark is not counted, so the UTF-8 case with a mark reads 9 bytes. UTF-16LE
// is read with no conversion step, and UTF-16BE adds an endian swap. The windows-1252 case is 53
// bytes and 53 units.
TEST_F(XmlFileTest, RoundTripsKeepEveryByte) {
    const RoundTrip cases[] = {
        {"<R>\xC3\xA9</R>\r\n", u"<R>\u00e9</R>\r\n", 0,
         u"<read encoding=\"UTF-8\" length=\"11\"/><converted_to encoding=\"UTF-16\" length=\"10\"/>",
         u"<converted_from encoding=\"UTF-16\" length=\"10\"/><write encoding=\"UTF-8\" length=\"11\"/>"},
        {"\xEF\xBB\xBF<R>\xC3\xA9</R>", u"<R>\u00e9</R>", XmlDocument::kDocBomUtf8,
         u"<bom/><read encoding=\"UTF-8\" length=\"9\"/><converted_to encoding=\"UTF-16\" length=\"8\"/>",
         u"<bom/><converted_from encoding=\"UTF-16\" length=\"8\"/><write encoding=\"UTF-8\" length=\"9\"/>"},
        {std::string("\xFF\xFE<\0R\0>\0\xE9\0<\0/\0R\0>\0", 18), u"<R>\u00e9</R>", XmlDocument::kDocBomUtf16Le,
         u"<bom/><read encoding=\"UTF-16LE\" length=\"16\"/>", u"<bom/><write encoding=\"UTF-16LE\" length=\"16\"/>"},
        {std::string("\xFE\xFF\0<\0R\0>\x4F\x60\0<\0/\0R\0>", 18), u"<R>\u4f60</R>", XmlDocument::kDocBomUtf16Be,
         u"<bom/><read encoding=\"UTF-16BE\" length=\"16\"/><endian_swap/>",
         u"<bom/><endian_swap/><write encoding=\"UTF-16BE\" length=\"16\"/>"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><R>\xE9</R>",
         u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><R>\u00e9</R>", 0,
         u"<read encoding=\"windows-1252\" length=\"53\"/><converted_to encoding=\"UTF-16\" length=\"53\"/>",
         u"<converted_from encoding=\"UTF-16\" length=\"53\"/><write encoding=\"windows-1252\" length=\"53\"/>"},
        {"", u"", 0,
         u"<read encoding=\"UTF-8\" length=\"0\"/><utf8_detection/>"
         u"<converted_to encoding=\"UTF-16\" length=\"0\"/>",
         u"<write encoding=\"\" length=\"0\"/>"},
    };
    for (const RoundTrip& c : cases) {
        Write("in.xml", c.bytes);
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadFromFile(Path("in.xml")));
        EXPECT_EQ(Narrow(doc.GetDocText()), Narrow(c.text));
        // Only the mark bits are compared, since the flags can hold other bits.
        EXPECT_EQ(doc.GetDocFlags() & XmlDocument::kDocBomFlags, c.bomFlag);
        EXPECT_EQ(Narrow(doc.GetResultReport()), Narrow(c.loadReport));
        ASSERT_TRUE(doc.SaveToFile(Path("out.xml")));
        EXPECT_EQ(Read("out.xml"), c.bytes);
        EXPECT_EQ(Narrow(doc.GetResultReport()), Narrow(c.saveReport));
    }
}

// Loading a file without a mark clears the flag left by the previous load, so the save writes no
// mark.
TEST_F(XmlFileTest, LoadingReplacesTheByteOrderMarkFlag) {
    Write("bom.xml", "\xEF\xBB\xBF<R/>");
    Write("plain.xml", "<R/>");
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(Path("bom.xml")));
    ASSERT_TRUE(doc.LoadFromFile(Path("plain.xml")));
    ASSERT_TRUE(doc.SaveToFile(Path("out.xml")));
    EXPECT_EQ(Read("out.xml"), "<R/>");
}

// NUL characters are dropped on loading and counted in the report; in UTF-16 the NUL code unit
// after "<" goes the same way.
TEST_F(XmlFileTest, NulsAreRemoved) {
    Write("in.xml", std::string("<R>a\0b\0</R>", 11));
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(Path("in.xml")));
    EXPECT_EQ(doc.GetDocText(), u"<R>ab</R>");
    EXPECT_NE(doc.GetResultReport().find(u"<nulls_removed count=\"2\"/>"), std::u16string::npos);
    Write("in16.xml", std::string("\xFF\xFE<\0\0\0R\0/\0>\0", 12));
    ASSERT_TRUE(doc.LoadFromFile(Path("in16.xml")));
    EXPECT_EQ(doc.GetDocText(), u"<R/>");
}

// An unknown declared encoding, a declared UTF-16 with no mark, and UTF-32 are all read as UTF-8,
// as is undeclared text that is valid UTF-8.
TEST_F(XmlFileTest, UndeclaredOrUnconvertibleEncodingsReadAsUtf8) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"<?xml version=\"1.0\" encoding=\"x-none\"?><R>\xC3\xA9</R>",
         u"<?xml version=\"1.0\" encoding=\"x-none\"?><R>\u00e9</R>"},
        {"<?xml version=\"1.0\" encoding=\"utf-16\"?><R>\xC3\xA9</R>",
         u"<?xml version=\"1.0\" encoding=\"utf-16\"?><R>\u00e9</R>"},
        {"<?xml version=\"1.0\" encoding=\"UTF-32\"?><R/>", u"<?xml version=\"1.0\" encoding=\"UTF-32\"?><R/>"},
        {"\xC3\xA9<R/>", u"\u00e9<R/>"},  // no "<" first, but valid UTF-8
    };
    for (const auto& c : cases) {
        Write("in.xml", c.first);
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadFromFile(Path("in.xml")));
        EXPECT_EQ(Narrow(doc.GetDocText()), Narrow(c.second));
    }
}

// With moreFollow set, the bytes of a character cut at the end are left out of the text, and the
// report counts only the bytes converted: "<R>" plus E4 BD reads 3 bytes. Without moreFollow the
// cut bytes become U+FFFD each. In UTF-16, an odd last byte is dropped, and with more following a
// lone high surrogate at the end is held back.
TEST(XmlBlocks, APartialReadGivesBackTheCutCharacter) {
    struct Case {
        std::string bytes;
        bool moreFollow;
        std::u16string text;
        const char16_t* report;
    } cases[] = {
        {"<R>\xE4\xBD", true, u"<R>",
         u"<read encoding=\"UTF-8\" length=\"3\"/><converted_to encoding=\"UTF-16\" length=\"3\"/>"},
        // Without a declaration the cut-off sequence still counts as UTF-8.
        {"\xC3\xA9t\xC3", true, u"\u00e9t",
         u"<read encoding=\"UTF-8\" length=\"3\"/><utf8_detection/><converted_to encoding=\"UTF-16\" length=\"2\"/>"},
        {"<R>\xE4\xBD", false, u"<R>\uFFFD\uFFFD", nullptr},
        {"<?xml version=\"1.0\" encoding=\"gb18030\"?>\x81\x30\x81", true,
         u"<?xml version=\"1.0\" encoding=\"gb18030\"?>", nullptr},
        {"<?xml version=\"1.0\" encoding=\"GBK\"?><R>\xC4\xE3\xC4", true,
         u"<?xml version=\"1.0\" encoding=\"GBK\"?><R>\u4f60", nullptr},
        // Continuation bytes with no lead byte in reach: the end of the last character cannot be found.
        {"<R>\x80\x80\x80\x80", true, u"<R>\uFFFD\uFFFD\uFFFD\uFFFD", nullptr},
        {std::string("\xFF\xFE<\0R\0>\0x", 9), false, u"<R>", nullptr},  // half a code unit at the end
        {std::string("\xFF\xFE<\0\x3D\xD8", 6), true, u"<", nullptr},    // half a surrogate pair
    };
    for (const Case& c : cases) {
        XmlDocument doc;
        // The double-byte cases are the ones whose expected text names gb18030 or GBK.
        const bool doubleByte =
            c.text.find(u"gb18030") != std::u16string::npos || c.text.find(u"GBK") != std::u16string::npos;
#ifdef _WIN32
        if (c.text.find(u"gb18030") != std::u16string::npos && !IsValidCodePage(54936))
            continue;  // Wine 8 has no GB18030
#else
        if (doubleByte)
            continue;  // the native stand-in converts no double-byte code page
#endif
        (void)doubleByte;
        ASSERT_TRUE(doc.LoadFromBytes(c.bytes, c.moreFollow));
        EXPECT_EQ(Narrow(doc.GetDocText()), Narrow(c.text));
        // Cases with no report string check the text alone.
        if (c.report) {
            EXPECT_EQ(Narrow(doc.GetResultReport()), Narrow(c.report));
        }
    }
    XmlDocument doc;
    doc.LoadFromBytes("<R>\x80\x80\x80\x80", true);
    // The report marks a tail whose end cannot be found as a truncation error for its encoding.
    EXPECT_NE(doc.GetResultReport().find(u"<truncation_error encoding=\"UTF-8\"/>"), std::u16string::npos);
    doc.LoadFromBytes(std::string("\xFF\xFE<\0R\0>\0x", 9));
    EXPECT_NE(doc.GetResultReport().find(u"<truncation_error encoding=\"UTF-16LE\"/>"), std::u16string::npos);
}

// Text declaring UTF-16 is written with the FF FE mark and little-endian units, and loading it
// back gives the same text.
TEST_F(XmlFileTest, DeclaredUtf16IsWrittenWithItsMark) {
    XmlDocument doc;
    doc.SetDocText(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><R>\u4f60</R>");
    ASSERT_TRUE(doc.SaveToFile(Path("out.xml")));
    const std::string bytes = Read("out.xml");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    XmlDocument back;
    ASSERT_TRUE(back.LoadFromFile(Path("out.xml")));
    EXPECT_EQ(back.GetDocText(), doc.GetDocText());
}

TEST_F(XmlFileTest, SavingLooksForADeclarationWhereLoadingDoes) {
    // A charset declared past the first 1,024 bytes is not seen on loading, so saving must not use it either.
    const std::u16string late = u"<html><!--" + std::u16string(1100, u'x') +
                                u"--><meta http-equiv=\"Content-Type\" content=\"charset=windows-1252\"/>\u00e9</html>";
    XmlDocument doc;
    doc.SetDocText(late);
    ASSERT_TRUE(doc.SaveToFile(Path("late.xml")));
    // Without a declaration near the start, the file is written as UTF-8.
    EXPECT_NE(doc.GetResultReport().find(u"<write encoding=\"UTF-8\""), std::u16string::npos);
    XmlDocument back;
    ASSERT_TRUE(back.LoadFromFile(Path("late.xml")));
    EXPECT_EQ(back.GetDocText(), late);
    // Near the start it counts for both.
    const std::u16string early =
        u"<html><meta http-equiv=\"Content-Type\" content=\"charset=iso-8859-1\"/>\u00e9</html>";
    doc.SetDocText(early);
    ASSERT_TRUE(doc.SaveToFile(Path("early.xml")));
    // The saved file ends with the last ">" of the text, with nothing added after it.
    EXPECT_EQ(Read("early.xml").back(), '>');
    // Declared near the start, windows-1252 makes "é" a single E9 byte in the file.
    EXPECT_NE(Read("early.xml").find("/>\xE9</html>"), std::string::npos);
    ASSERT_TRUE(back.LoadFromFile(Path("early.xml")));
    EXPECT_EQ(back.GetDocText(), early);
}

// A failed load discards the text set before, and the report then starts with a file_error entry.
TEST_F(XmlFileTest, MissingFileGivesAnEmptyTextAndAnError) {
    XmlDocument doc;
    doc.SetDocText(u"<R/>");
    EXPECT_FALSE(doc.LoadFromFile(Path("missing.xml")));
    EXPECT_TRUE(doc.GetDocText().empty());
    EXPECT_TRUE(xmlplatform::IsNotFoundError(doc.GetFileError()));
    EXPECT_EQ(doc.GetResultReport().rfind(u"<file_error msg=\"", 0), 0u);
    EXPECT_NE(doc.GetResultReport().find(u"n=\"" + std::u16string(1, u'0' + char16_t(doc.GetFileError())) + u"\""),
              std::u16string::npos);
    // The empty text left by the failed load still has a consistent index.
    EXPECT_EQ(doc.CheckIndex(), "");
}

// Each failing save below must leave old.xml with its old bytes.
TEST_F(XmlFileTest, FailedSavesKeepTheOldFile) {
    Write("old.xml", "<OLD/>");
    XmlDocument doc;
    // An encoding that cannot be converted: nothing is opened.
    for (const char16_t* text :
         {u"<?xml version=\"1.0\" encoding=\"x-none\"?><R/>", u"<?xml version=\"1.0\" encoding=\"utf-32\"?><R/>"}) {
        doc.SetDocText(text);
        // The text cannot be converted for its declared encoding, so the save fails with a nonzero
        // file error and old.xml stays as it was.
        EXPECT_FALSE(doc.SaveToFile(Path("old.xml")));
        EXPECT_NE(doc.GetFileError(), 0u);
        EXPECT_EQ(Read("old.xml"), "<OLD/>");
    }
    // A disk that fills up while the new text is written.
    doc.SetDocText(u"<NEW>" + std::u16string(5000, u'x') + u"</NEW>");
    // With a write limit of 100, the text of more than 5,000 characters cannot be written in full.
    xmlplatform::SetWriteLimitForTesting(100);
    EXPECT_FALSE(doc.SaveToFile(Path("old.xml")));
    // A save that failed reports the error alone, not the conversion and write that never reached the file.
    EXPECT_EQ(Narrow(doc.GetResultReport()).rfind("<file_error msg=", 0), 0u) << Narrow(doc.GetResultReport());
    EXPECT_EQ(doc.GetResultReport().find(u"<write"), std::u16string::npos);
    EXPECT_EQ(Read("old.xml"), "<OLD/>");
    // Only old.xml is left, so no temporary file stays behind after the failed write.
    EXPECT_EQ(FileCount(), 1u);  // the temporary file is gone again
    xmlplatform::SetWriteLimitForTesting(0);
    // A folder that does not exist.
    EXPECT_FALSE(doc.SaveToFile((folder / "no" / "such.xml").wstring()));
    EXPECT_EQ(doc.GetResultReport().find(u"<converted_from"), std::u16string::npos);
    // Once the limit is lifted, the same text replaces the old file, and no extra file is left.
    EXPECT_TRUE(doc.SaveToFile(Path("old.xml")));
    EXPECT_EQ(Read("old.xml").substr(0, 5), "<NEW>");
    EXPECT_EQ(FileCount(), 1u);
}

#ifdef _WIN32

// GBK is read and written through code page 936: the two characters load as U+4F60 and U+597D and
// save back to the same bytes.
TEST_F(XmlFileTest, GbkThroughCodePage936) {
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"GBK\"?><R>\xC4\xE3\xBA\xC3</R>";
    Write("in.xml", bytes);
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(Path("in.xml")));
    EXPECT_EQ(Narrow(doc.GetDocText()), Narrow(u"<?xml version=\"1.0\" encoding=\"GBK\"?><R>\u4f60\u597d</R>"));
    ASSERT_TRUE(doc.SaveToFile(Path("out.xml")));
    EXPECT_EQ(Read("out.xml"), bytes);
}

// Text that is not valid UTF-8, has no declaration and does not begin with "<" is read through the
// system ANSI code page.
TEST_F(XmlFileTest, InvalidUtf8WithoutDeclarationReadsThroughTheAnsiCodePage) {
    const std::string bytes = "\xC4\xE3\xBA\xC3 <R/>";  // "你好" in GBK; not UTF-8, and no "<" first
    Write("in.xml", bytes);
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(Path("in.xml")));
    wchar_t expected[32] = {};
    // The expected text is converted with the same code page, so the check holds whatever the
    // system code page is.
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), expected, 32);
    EXPECT_EQ(doc.GetDocText(), std::u16string(reinterpret_cast<const char16_t*>(expected), size_t(n)));
    // The read entry names no encoding; 9 bytes is the 4 bytes of the two characters plus " <R/>".
    EXPECT_NE(doc.GetResultReport().find(u"<read encoding=\"\" length=\"9\"/><utf8_detection/>"), std::u16string::npos);
    // The literal characters can only be expected when the system code page is 936.
    if (GetACP() == 936) {
        EXPECT_EQ(doc.GetDocText(), u"\u4f60\u597d <R/>");
    }
}

// A character that windows-1252 cannot hold is written as "?". The save still succeeds, and the
// report notes a conversion loss.
TEST_F(XmlFileTest, UnrepresentableCharactersAreReportedAsLoss) {
    XmlDocument doc;
    doc.SetDocText(u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><R>\u4f60\u00e9</R>");
    ASSERT_TRUE(doc.SaveToFile(Path("out.xml")));
    EXPECT_NE(doc.GetResultReport().find(u"<conversion_loss/>"), std::u16string::npos);
    EXPECT_EQ(Read("out.xml"), "<?xml version=\"1.0\" encoding=\"windows-1252\"?><R>?\xE9</R>");
}

TEST_F(XmlFileTest, ReadOnlyOrLockedFilesStayAsTheyWere) {
    Write("old.xml", "<OLD/>");
    XmlDocument doc;
    doc.SetDocText(u"<NEW/>");
    // A read-only target makes the save fail with ERROR_ACCESS_DENIED while the file keeps its
    // bytes.
    ASSERT_TRUE(SetFileAttributesW(Path("old.xml").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(doc.SaveToFile(Path("old.xml")));
    EXPECT_EQ(doc.GetFileError(), uint32_t(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Read("old.xml"), "<OLD/>");
    // The attribute is cleared again so the following steps and TearDown can open and remove the
    // file.
    ASSERT_TRUE(SetFileAttributesW(Path("old.xml").c_str(), FILE_ATTRIBUTE_NORMAL));

    // Share mode 0 keeps the handle exclusive, so neither the save nor the load can open the file
    // while it is held.
    HANDLE lock = CreateFileW(Path("old.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(doc.SaveToFile(Path("old.xml")));
    EXPECT_FALSE(doc.LoadFromFile(Path("old.xml")));
    // The load fails with an error that is not a not-found error.
    EXPECT_FALSE(xmlplatform::IsNotFoundError(doc.GetFileError()));
    // The handle is closed before reading so the check can open the file.
    CloseHandle(lock);
    EXPECT_EQ(Read("old.xml"), "<OLD/>");
    EXPECT_EQ(FileCount(), 1u);
}

#endif

}  // namespace
