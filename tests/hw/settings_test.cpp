// Settings: "Config.ini" in a temporary program folder and the Run value "Kestrovane" under HKLM, cleaned up
// around every case.
#include "app/Settings.h"
#include "app/Registry.h"
#include "framework/ProgramFolder.h"
#include "hw/HardwareContext.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Auto-start commands live under this key in HKEY_LOCAL_MACHINE, so the helpers below that create
// or delete the Kestrovane value need write access to HKLM for the tests to pass.
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Returns the file's bytes unchanged, so CRLF line ends can be compared exactly, or the marker
// "(missing)" when the file can't be opened; comparing with "(missing)" is how a test checks that
// no file was created.
std::string ReadBytes(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "(missing)";
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    // ReadFile reports zero bytes at end of file, which ends the loop; a failed read also ends it,
    // keeping what was read so far.
    while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    ::CloseHandle(file);
    return bytes;
}

// CREATE_ALWAYS truncates any existing file, so each case starts from exactly the given bytes; the
// ASSERT_NE only returns from this helper, not from the calling test.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

// The Run value's text, or "(absent)".
std::wstring RunValue() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return L"(absent)";
    wchar_t data[2048] = {};
    // One wchar_t is left out of the size, so the zero-filled last element still terminates the
    // text when the stored data has no terminator of its own.
    DWORD bytes = sizeof data - sizeof(wchar_t);
    LONG result = ::RegQueryValueExW(key, L"Kestrovane", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &bytes);
    ::RegCloseKey(key);
    // Any failure, including a value too large for the buffer, reads as "(absent)".
    return result == ERROR_SUCCESS ? std::wstring(data) : L"(absent)";
}

// The size passed counts the terminating null along with the characters, as REG_SZ data expects.
void SetRunValue(const std::wstring& text) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(key, L"Kestrovane", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
}

// A missing key or value is not an error, so SetUp and TearDown can call this whatever a previous
// run left behind.
void DeleteRunValue() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
        ::RegDeleteValueW(key, L"Kestrovane");
        ::RegCloseKey(key);
    }
}

// What auto-start writes for this test program (its build folder has no spaces; the quoting of a path with spaces
// is checked with the probe in a folder of its own).
std::wstring ExpectedCommand() {
    return ProgramPath() + L" /start";
}

// Each case starts with no Run value, a fresh folder without Config.ini and a default
// HardwareContext whose program folder is that folder.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DeleteRunValue();
        m_folder = testsupport::MakeFreshFolder(L"kvsettings");
        m_ini = m_folder + L"\\Config.ini";
        ::DeleteFileW(m_ini.c_str());
        // LoadSettings and SaveSettings find Config.ini through the context's program folder, so
        // this keeps every case on the temporary file.
        m_ctx.m_strProgramFolder = m_folder;
    }
    // TearDown runs even after a failed assertion, so a Run value written by a case never survives
    // into the next case.
    void TearDown() override {
        DeleteRunValue();
        testsupport::RemoveTree(m_folder);
    }

    std::wstring m_folder;
    std::wstring m_ini;
    HardwareContext m_ctx;
};

TEST_F(SettingsTest, NoConfigFileMeansLockedAndNoAutoStart) {
    LoadSettings(&m_ctx);
    EXPECT_TRUE(m_ctx.m_settings.m_bToolLock);
    EXPECT_FALSE(m_ctx.m_settings.m_bRunWithSystem);
    EXPECT_TRUE(m_ctx.m_settings.m_strHelpExe.empty());
    EXPECT_EQ(RunValue(), L"(absent)");
    EXPECT_EQ(ReadBytes(m_ini), "(missing)");  // loading writes nothing
}

// A value of 2 does not count as on: it loads as false and nothing is written to the registry.
TEST_F(SettingsTest, RunWithSystem2WritesNothingToTheRegistry) {
    WriteBytes(m_ini, "[CONFIG]\r\nbRunWitSys=2\r\nbToolLock=0\r\n");
    LoadSettings(&m_ctx);
    EXPECT_FALSE(m_ctx.m_settings.m_bRunWithSystem);
    EXPECT_FALSE(m_ctx.m_settings.m_bToolLock);
    EXPECT_EQ(RunValue(), L"(absent)");
}

// Loading alone creates the Run value when the file asks for auto-start and none exists.
TEST_F(SettingsTest, RunWithSystem1WithoutRunValueWritesItAtLoad) {
    WriteBytes(m_ini, "[CONFIG]\r\nbRunWitSys=1\r\n");
    LoadSettings(&m_ctx);
    EXPECT_TRUE(m_ctx.m_settings.m_bRunWithSystem);
    EXPECT_EQ(RunValue(), ExpectedCommand());
}

// The existing Run value overrides bRunWitSys=0 in the file; the save then writes 1 and replaces
// the other program's command with this program's own.
TEST_F(SettingsTest, RunValueWinsOverTheFileAndTheNextSaveWrites1) {
    SetRunValue(L"\"C:\\elsewhere\\Kestrovane.exe\" /start");
    WriteBytes(m_ini, "[CONFIG]\r\nbRunWitSys=0\r\nbToolLock=1\r\n");
    LoadSettings(&m_ctx);
    EXPECT_TRUE(m_ctx.m_settings.m_bRunWithSystem);
    SaveSettings(&m_ctx);
    // The default 7 tells a missing key apart from a written 0 or 1.
    EXPECT_EQ(::GetPrivateProfileIntW(L"CONFIG", L"bRunWitSys", 7, m_ini.c_str()), 1u);
    EXPECT_EQ(RunValue(), ExpectedCommand());
}

// A REG_DWORD under the name is enough to count as auto-start on; the later save replaces it with
// REG_SZ text.
TEST_F(SettingsTest, ARunValueOfAnyTypeCountsAsPresent) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD number = 1;
    ::RegSetValueExW(key, L"Kestrovane", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    ::RegCloseKey(key);
    WriteBytes(m_ini, "[CONFIG]\r\nbRunWitSys=0\r\n");
    LoadSettings(&m_ctx);
    EXPECT_TRUE(m_ctx.m_settings.m_bRunWithSystem);
    SaveSettings(&m_ctx);
    EXPECT_EQ(RunValue(), ExpectedCommand());  // written again as text
}

// The text is 4 + 120 + 23 = 147 characters, so with its null the stored data is 296 bytes, well
// over the 200-byte limit.
TEST_F(SettingsTest, RunValueLongerThan200BytesCountsAsAbsent) {
    SetRunValue(L"\"C:\\" + std::wstring(120, L'x') + L"\\Kestrovane.exe\" /start");
    WriteBytes(m_ini, "[CONFIG]\r\nbRunWitSys=0\r\n");
    LoadSettings(&m_ctx);
    EXPECT_FALSE(m_ctx.m_settings.m_bRunWithSystem);
}

TEST_F(SettingsTest, SavingWithAutoStartOffLeavesTheRegistryAloneAndRemovesAValue) {
    WriteBytes(m_ini, "[CONFIG]\r\nbRunWitSys=0\r\n");
    LoadSettings(&m_ctx);
    SaveSettings(&m_ctx);
    EXPECT_EQ(RunValue(), L"(absent)");

    m_ctx.m_settings.m_bRunWithSystem = true;
    SaveSettings(&m_ctx);
    EXPECT_EQ(RunValue(), ExpectedCommand());
    m_ctx.m_settings.m_bRunWithSystem = false;
    SaveSettings(&m_ctx);
    EXPECT_EQ(RunValue(), L"(absent)");
}

// A save writes exactly bRunWitSys, bToolLock and sWorkBCLK: the command targets placed in the file by hand
// survive, whatever the record holds, and a long stored text comes back unchanged.
TEST_F(SettingsTest, SaveWritesOnlyItsThreeKeysAndKeepsLongTextsWhole) {
    // Only the length of the loaded text is checked, since a mismatch would print 5000 characters.
    const std::string work(5000, '7');
    WriteBytes(m_ini,
               "[CONFIG]\r\nsHelpExe=help.chm\r\nsUpdateExe=update.exe\r\nsFeedbackURL=http://x/?a=1\r\n"
               "sWorkBCLK=" +
                   work + "\r\nbToolLock=1\r\n");
    LoadSettings(&m_ctx);
    EXPECT_EQ(m_ctx.m_settings.m_strHelpExe, L"help.chm");
    EXPECT_EQ(m_ctx.m_settings.m_strUpdateExe, L"update.exe");
    EXPECT_EQ(m_ctx.m_settings.m_strFeedbackURL, L"http://x/?a=1");
    EXPECT_EQ(m_ctx.m_settings.m_strWorkBCLK.size(), work.size());
    m_ctx.m_settings.m_strHelpExe = L"changed.exe";
    m_ctx.m_settings.m_strUpdateExe.clear();
    m_ctx.m_settings.m_bToolLock = false;
    SaveSettings(&m_ctx);
    // Untouched keys keep their order and values, and the changed help and update fields are not
    // written; bToolLock is rewritten in place as 0, while bRunWitSys, absent before, is appended
    // at the end of the section.
    EXPECT_EQ(ReadBytes(m_ini),
              "[CONFIG]\r\nsHelpExe=help.chm\r\nsUpdateExe=update.exe\r\n"
              "sFeedbackURL=http://x/?a=1\r\nsWorkBCLK=" +
                  work +
                  "\r\nbToolLock=0\r\n"
                  "bRunWitSys=0\r\n");
}

// Both an empty value (sHelpExe=) and a missing key (sFeedbackURL) leave the preset field as it
// was; only a non-empty value replaces it.
TEST_F(SettingsTest, EmptyOrMissingStringsKeepTheFieldsContent) {
    WriteBytes(m_ini, "[CONFIG]\r\nsHelpExe=\r\nsUpdateExe=new.exe\r\n");
    m_ctx.m_settings.m_strHelpExe = L"before.chm";
    m_ctx.m_settings.m_strFeedbackURL = L"http://before/";
    LoadSettings(&m_ctx);
    EXPECT_EQ(m_ctx.m_settings.m_strHelpExe, L"before.chm");
    EXPECT_EQ(m_ctx.m_settings.m_strFeedbackURL, L"http://before/");
    EXPECT_EQ(m_ctx.m_settings.m_strUpdateExe, L"new.exe");
}

// A release before detection finished must not unlock the tools or delete the Run value.
TEST_F(SettingsTest, SaveBeforeLoadWritesNothing) {
    // The context was never loaded, so the save must neither create Config.ini nor touch the
    // existing Run value.
    SetRunValue(L"\"C:\\somewhere\\Kestrovane.exe\" /start");
    SaveSettings(&m_ctx);
    EXPECT_EQ(ReadBytes(m_ini), "(missing)");
    EXPECT_EQ(RunValue(), L"\"C:\\somewhere\\Kestrovane.exe\" /start");
}

// SetAutoStart takes no context, so it works without loaded settings; deleting a value that is
// already absent is not an error.
TEST_F(SettingsTest, AutoStartValueIsTheProgramPathAndStart) {
    SetAutoStart(true);
    EXPECT_EQ(RunValue(), ExpectedCommand());
    SetAutoStart(true);  // written again on every call
    EXPECT_EQ(RunValue(), ExpectedCommand());
    SetAutoStart(false);
    EXPECT_EQ(RunValue(), L"(absent)");
    SetAutoStart(false);
    EXPECT_EQ(RunValue(), L"(absent)");
}

// After a failed Open, QueryValue fails and Close reports ERROR_SUCCESS on each call.
TEST(RegistryTest, FallbackKeyIsNeverClosedAndNothingClosesTwice) {
    CRegistry registry;
    EXPECT_FALSE(registry.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kestrovane-no-such-key", KEY_READ));
    std::wstring text;
    EXPECT_FALSE(registry.QueryValue(text));
    EXPECT_EQ(registry.Close(), ERROR_SUCCESS);
    EXPECT_EQ(registry.Close(), ERROR_SUCCESS);

    // After a successful Open, both a first and a second Close report ERROR_SUCCESS.
    ASSERT_TRUE(registry.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE", KEY_READ));
    EXPECT_EQ(registry.Close(), ERROR_SUCCESS);
    EXPECT_EQ(registry.Close(), ERROR_SUCCESS);  // the second close finds nothing of its own open
    // The predefined key still works.
    HKEY key = nullptr;
    // Opening under HKEY_LOCAL_MACHINE again shows that no Close above closed the predefined
    // handle.
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, &key), ERROR_SUCCESS);
    ::RegCloseKey(key);
}

}  // namespace
