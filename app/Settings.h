// The user settings kept in "Config.ini" and the auto-start value under the machine-wide Run key.
#pragma once

#include <string>

struct HardwareContext;

struct Settings {
    bool m_bToolLock = false;       // "bToolLock": overclocking controls locked (a missing key loads as locked)
    bool m_bRunWithSystem = false;  // "bRunWitSys": start with Windows
    std::wstring m_strWorkBCLK;     // "sWorkBCLK": loaded and written back unchanged
    std::wstring m_strHelpExe;      // "sHelpExe": read only
    std::wstring m_strUpdateExe;    // "sUpdateExe": read only
    std::wstring m_strFeedbackURL;  // "sFeedbackURL": read only
    // Set by LoadSettings. Until then the record holds construction defaults, which must never reach the file
    // or the registry (an early save would unlock the tools and delete the Run value).
    bool m_bLoaded = false;
};

// Fills the context's settings from the Run value and "Config.ini" in the program folder. Always false: callers
// have nothing to act on.
bool LoadSettings(HardwareContext* ctx);
// Writes "bRunWitSys", applies the auto-start value, writes "bToolLock" and "sWorkBCLK". Does nothing before
// LoadSettings has run. Always false, like LoadSettings.
bool SaveSettings(HardwareContext* ctx);
// Adds ("<program path> /start", the path quoted when it holds a space) or removes the value "Kestrovane" under
// HKLM's Run key.
void SetAutoStart(bool enable);
