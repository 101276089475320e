// Loading and saving the settings ("Config.ini", section "CONFIG") and the auto-start value.
#include "app/Settings.h"

#include "app/Registry.h"
#include "framework/ProgramFolder.h"
#include "hw/HardwareContext.h"

#include <vector>

namespace {

constexpr wchar_t kSection[] = L"CONFIG";
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// Private-profile strings are read with a growing buffer up to this many units.
constexpr size_t kMaxProfileUnits = 1 << 20;

// Empty when the program folder is unknown: an empty or relative name would make the private-profile functions
// use a file in the Windows folder.
std::wstring ConfigPath(const HardwareContext* ctx) {
    return ctx->m_strProgramFolder.empty() ? std::wstring() : ctx->m_strProgramFolder + L"\\Config.ini";
}

int ReadInt(const std::wstring& path, const wchar_t* key, int fallback) {
    if (path.empty())
        return fallback;
    return static_cast<int>(::GetPrivateProfileIntW(kSection, key, fallback, path.c_str()));
}

// The whole text of a key, however long.
std::wstring ReadText(const std::wstring& path, const wchar_t* key) {
    if (path.empty())
        return std::wstring();
    std::vector<wchar_t> buffer(260);
    for (;;) {
        DWORD n = ::GetPrivateProfileStringW(kSection, key, L"", buffer.data(), static_cast<DWORD>(buffer.size()),
                                             path.c_str());
        // A text that filled the buffer may have been cut: read it again with more room.
        if (n + 1 < buffer.size() || buffer.size() >= kMaxProfileUnits)
            return std::wstring(buffer.data(), n);
        buffer.resize(buffer.size() * 4);
    }
}

void WriteText(const std::wstring& path, const wchar_t* key, const std::wstring& text) {
    if (!path.empty())
        ::WritePrivateProfileStringW(kSection, key, text.c_str(), path.c_str());
}

void KeepIfNotEmpty(std::wstring& field, std::wstring text) {
    if (!text.empty())
        field = std::move(text);
}

}  // namespace

bool LoadSettings(HardwareContext* ctx) {
    if (!ctx)
        return false;
    Settings& s = ctx->m_settings;
    const std::wstring path = ConfigPath(ctx);

    CRegistry run;
    run.Open(HKEY_LOCAL_MACHINE, kRunKey, KEY_ALL_ACCESS);
    std::wstring value;
    const bool registered = run.QueryValue(value);
    run.Close();

    if (registered) {
        s.m_bRunWithSystem = true;
    } else if (ReadInt(path, L"bRunWitSys", 0) == 1) {
        // The file asks for auto-start but the value is gone: write it again.
        s.m_bRunWithSystem = true;
        SetAutoStart(true);
    }
    s.m_bToolLock = ReadInt(path, L"bToolLock", 1) != 0;
    KeepIfNotEmpty(s.m_strFeedbackURL, ReadText(path, L"sFeedbackURL"));
    KeepIfNotEmpty(s.m_strHelpExe, ReadText(path, L"sHelpExe"));
    KeepIfNotEmpty(s.m_strUpdateExe, ReadText(path, L"sUpdateExe"));
    KeepIfNotEmpty(s.m_strWorkBCLK, ReadText(path, L"sWorkBCLK"));
    s.m_bLoaded = true;
    return false;
}

bool SaveSettings(HardwareContext* ctx) {
    if (!ctx || !ctx->m_settings.m_bLoaded)
        return false;
    const Settings& s = ctx->m_settings;
    const std::wstring path = ConfigPath(ctx);
    WriteText(path, L"bRunWitSys", s.m_bRunWithSystem ? L"1" : L"0");
    SetAutoStart(s.m_bRunWithSystem);
    WriteText(path, L"bToolLock", s.m_bToolLock ? L"1" : L"0");
    WriteText(path, L"sWorkBCLK", s.m_strWorkBCLK);
    return false;
}

void SetAutoStart(bool enable) {
    CRegistry run;
    if (!run.Open(HKEY_LOCAL_MACHINE, kRunKey, KEY_READ | KEY_WRITE))
        return;
    const bool exists = run.HasValue();
    if (enable) {
        std::wstring program = ProgramPath();
        // A path with spaces is quoted: unquoted, Windows would start "C:\Program.exe" at logon instead.
        if (program.find(L' ') != std::wstring::npos)
            program = L"\"" + program + L"\"";
        if (!program.empty())
            run.SetValue(program + L" /start");
    } else if (exists) {
        run.DeleteValue();
    }
    run.Close();
}
