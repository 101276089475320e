// The run log: entry formatting, opening and appending, paths outside the ANSI code page and of any length.
#include "app/UPNPLog.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace {

// Collects the variadic arguments into a va_list for CUPNPLog::Format, which takes the list and
// not "...".
std::string Fmt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = CUPNPLog::Format(format, args);
    va_end(args);
    return s;
}

// Only single-letter conversions are handled. A "%" before an unknown character, before another
// "%", or at the end stays as text. So "%%d" with 5 gives "%5": the first "%" stays, and "%d"
// converts 5.
TEST(RunLogFormat, ConversionsAndStrayPercents) {
    struct Case {
        std::string got, expected;
    };
    const Case cases[] = {
        {Fmt(""), ""},
        {Fmt("%"), "%"},
        {Fmt("abc%"), "abc%"},
        {Fmt("%%d", 5), "%5"},
        {Fmt("%q"), "%q"},
        {Fmt("100%%"), "100%%"},
        {Fmt("%c%C", 'a', 'Z'), "aZ"},
        {Fmt("%d|%D", -42, 2147483647), "-42|2147483647"},
        {Fmt("%f|%F", 3.5, -2.25), "3.500000|-2.250000"},
        {Fmt("%s|%S", "Begin:", "x"), "Begin:|x"},
        {Fmt("%x|%X", 0xABCDEFu, 0xABCDEFu), "abcdef|ABCDEF"},
        {Fmt("Min:%d-------Max:%d\n", 75, 150), "Min:75-------Max:150\n"},
        {Fmt("%5d", 7), "%5d"},  // no widths: the stray "%" stands alone and "5d" is plain text
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

// 1e300 printed with %f gives 301 integer digits, a point and six decimals. With the brackets that
// makes 1+301+7+1 = 310 characters. Infinity prints as "inf".
TEST(RunLogFormat, FloatsOfAnySizeAreRenderedWholeWithoutOverrun) {
    EXPECT_EQ(Fmt("%f", 123.5), "123.500000");
    EXPECT_EQ(Fmt("%f", -12.5), "-12.500000");
    std::string huge = Fmt("[%f]", 1e300);
    EXPECT_EQ(huge.size(), 1u + 301u + 7u + 1u);
    EXPECT_EQ(huge.front(), '[');
    EXPECT_EQ(huge.back(), ']');
    EXPECT_EQ(Fmt("%f", std::numeric_limits<double>::infinity()), "inf");
}

// Binary mode keeps each "\r\n" as written, so the tests can check line ends byte for byte.
std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two runs append to one file. Each "\n" written becomes "\r\n", a second OpenPath on an open log
// fails, and writes after Close are lost.
TEST(RunLogFile, AppendsRunsWithCrLfAndKeepsEarlierOnes) {
    std::wstring folder = testsupport::MakeFreshFolder(L"kv-runlog");
    std::wstring path = folder + L"\\Kestrovane.log";
    for (int run = 0; run < 2; ++run) {
        CUPNPLog log;
        ASSERT_TRUE(log.OpenPath(path));
        EXPECT_FALSE(log.OpenPath(path)) << "a second open leaves the first stream in place";
        EXPECT_TRUE(log.IsOpen());
        log.Write("Begin:\n");
        log.Write("Min:%s-------Max:%d\n", "75.0", 150);
        log.Write("\n\n");
        log.Close();
        EXPECT_FALSE(log.IsOpen());
        log.Write("dropped after close\n");
    }
    // One run's bytes: three lines of text plus the two blank lines from "\n\n".
    const std::string run = "Begin:\r\nMin:75.0-------Max:150\r\n\r\n\r\n";
    EXPECT_EQ(ReadBytes(path), run + run);
    testsupport::RemoveTree(folder);
}

TEST(RunLogFile, OpensByWidePathOutsideTheAnsiCodePageAndBeyond260Characters) {
    // "ő" and "€" have no place in code page 936; the long folder needs the \\?\ form on Windows.
    std::wstring folder = testsupport::MakeFreshFolder(L"kv-log-\u0151\u20ac");
    // The "\\?\" prefix lets Windows file calls take paths longer than 260 characters.
    std::wstring deep = L"\\\\?\\" + folder;
    for (int i = 0; i < 6; ++i) {
        // Six levels of 50-character names add over 300 characters, pushing the file path well
        // beyond 260.
        deep += L"\\" + std::wstring(50, static_cast<wchar_t>(L'a' + i));
        ::CreateDirectoryW(deep.c_str(), nullptr);
    }
    // The same open-write-read check is made in the short folder and in the deep one.
    for (const std::wstring& dir : {folder, deep}) {
        std::wstring path = dir + L"\\Kestrovane.log";
        ::DeleteFileW(path.c_str());
        CUPNPLog log;
        ASSERT_TRUE(log.OpenPath(path)) << "path length " << path.size();
        log.Write("Begin:\n");
        log.Close();
        EXPECT_EQ(ReadBytes(path), "Begin:\r\n");
    }
    testsupport::RemoveTree(L"\\\\?\\" + folder);
}

TEST(RunLogFile, UnopenableFileLeavesTheLogClosedAndDropsEntries) {
    CUPNPLog log;
    // The Z: folder does not exist, so the open fails and the log stays closed.
    EXPECT_FALSE(log.OpenPath(L"Z:\\no-such-folder-kv\\sub\\Kestrovane.log"));
    EXPECT_FALSE(log.IsOpen());
    log.Write("Begin:\n");  // dropped without a report
}

TEST(RunLogGlobal, EnsureCreatesOnceAndDestroyClears) {
    // A second EnsureRunLog returns the same instance. After DestroyRunLog the global is null, and
    // WriteRunLog then has nothing to write to.
    CUPNPLog* first = EnsureRunLog();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(EnsureRunLog(), first);
    DestroyRunLog();
    EXPECT_EQ(g_pRunLog, nullptr);
    WriteRunLog("no instance: dropped\n");
}

}  // namespace
