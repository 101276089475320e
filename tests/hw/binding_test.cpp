// The bindings' pure parts: converting the board library's ANSI texts (code page 936 under the test run), and
// loading libraries only by full path.
#include "framework/ProgramFolder.h"
#include "hw/BoardLibrary.h"
#include "hw/LibraryLoad.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
    std::string ansi;
    std::wstring wide;
};

TEST(AnsiToWideTextTest, ConvertsWholeTextsOrGivesAnEmptyOne) {
    ASSERT_EQ(::GetACP(), 936u) << "the tests run with the Chinese ANSI code page";
    const TextCase cases[] = {
        {"", L""},
        {"Core i7", L"Core i7"},
        {"\xD6\xD0\xCE\xC4\xB4\xA6\xC0\xED\xC6\xF7", L"中文处理器"},
        {std::string(511, 'a'), std::wstring(511, L'a')},  // 511 units and the NUL fit
        {std::string(512, 'a'), L""},
        {std::string(600, 'a'), L""},
        {[] {
             std::string s;
             for (int i = 0; i < 511; ++i)
                 s += "\xD6\xD0";
             return s;
         }(),
         std::wstring(511, L'中')},  // 1022 bytes, 511 units
    };
    for (const TextCase& c : cases) {
        wchar_t dest[kNameUnits];
        std::fill(std::begin(dest), std::end(dest), L'#');
        AnsiToWideText(c.ansi.c_str(), dest);
        EXPECT_EQ(std::wstring(dest), c.wide) << "input of " << c.ansi.size() << " bytes";
        EXPECT_EQ(dest[kNameUnits - 1], L'\0');
    }
}

}  // namespace

namespace {

// After start-up has hardened the search order, a library that lies only in the current directory is not found
// by its plain name; the hardware libraries are loaded by full path only.
TEST(LibraryLoadTest, TheCurrentDirectoryIsNotSearched) {
    const std::wstring folder = testsupport::MakeFreshFolder(L"kvload");
    const std::wstring bin = ProgramFolder();
    const std::wstring planted = folder + L"\\kv_planted.dll";
    ASSERT_TRUE(::CopyFileW((bin + L"\\ZEB.dll").c_str(), planted.c_str(), FALSE));

    HardenDllSearchPath();
    ::SetCurrentDirectoryW(folder.c_str());
    HMODULE module = ::LoadLibraryW(L"kv_planted.dll");
    ::SetCurrentDirectoryW(bin.c_str());
    EXPECT_EQ(module, nullptr);
    if (module)
        ::FreeLibrary(module);
    module = LoadLibraryByFullPath(planted);
    EXPECT_NE(module, nullptr);
    if (module)
        ::FreeLibrary(module);
    EXPECT_EQ(LoadLibraryByFullPath(L"kv_planted.dll"), nullptr);  // a relative name is refused

    testsupport::RemoveTree(folder);
}

}  // namespace
