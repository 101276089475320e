// CRegistry: one registry key held open, and the value "Kestrovane" in it.
#pragma once

#include "framework/Object.h"
#include "framework/Platform.h"

#include <string>

class CRegistry : public CObject {
  public:
    CRegistry() = default;
    ~CRegistry() override;

    // Opens root\subKey. On failure the object holds root itself, which it never closes, so a query of the
    // subkey's value finds nothing; returns false then.
    bool Open(HKEY root, const wchar_t* subKey, REGSAM access);
    // Closes a key this object opened; RegCloseKey's result, or 0 when nothing of its own was open.
    LONG Close();
    // The text of the value "Kestrovane" when it can be read with at most kMaxQueryBytes of data.
    bool QueryValue(std::wstring& text) const;
    // Whether the value "Kestrovane" exists, whatever its size.
    bool HasValue() const;
    bool SetValue(const std::wstring& text) const;
    bool DeleteValue() const;

    static constexpr DWORD kMaxQueryBytes = 200;

  private:
    HKEY m_hKey = nullptr;
    bool m_bOwned = false;
};
