// CRegistry: an owned or borrowed key handle and the auto-start value "Kestrovane".
#include "app/Registry.h"

namespace {
constexpr wchar_t kValueName[] = L"Kestrovane";
}

CRegistry::~CRegistry() {
    Close();
}

bool CRegistry::Open(HKEY root, const wchar_t* subKey, REGSAM access) {
    Close();
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, subKey, 0, access, &key) == ERROR_SUCCESS) {
        m_hKey = key;
        m_bOwned = true;
        return true;
    }
    m_hKey = root;
    m_bOwned = false;
    return false;
}

LONG CRegistry::Close() {
    LONG result = ERROR_SUCCESS;
    if (m_hKey && m_bOwned)
        result = ::RegCloseKey(m_hKey);
    m_hKey = nullptr;
    m_bOwned = false;
    return result;
}

bool CRegistry::QueryValue(std::wstring& text) const {
    if (!m_hKey)
        return false;
    // One unit more than the limit allows, so the text always ends with a NUL even when the data does not.
    wchar_t data[kMaxQueryBytes / sizeof(wchar_t) + 1] = {};
    DWORD type = 0;
    DWORD bytes = kMaxQueryBytes;
    if (::RegQueryValueExW(m_hKey, kValueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes) != ERROR_SUCCESS)
        return false;
    // Any type counts: the value's presence is what matters, and its data is kept as text only for reading.
    text.assign(data, bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return true;
}

bool CRegistry::HasValue() const {
    return m_hKey && ::RegQueryValueExW(m_hKey, kValueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool CRegistry::SetValue(const std::wstring& text) const {
    if (!m_hKey)
        return false;
    DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));  // the terminating zero included
    return ::RegSetValueExW(m_hKey, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) ==
           ERROR_SUCCESS;
}

bool CRegistry::DeleteValue() const {
    return m_hKey && ::RegDeleteValueW(m_hKey, kValueName) == ERROR_SUCCESS;
}
