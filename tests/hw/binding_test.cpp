// The bindings' pure parts: converting the board library's ANSI texts (code page 936 under the test run).
#include "hw/BoardLibrary.h"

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
