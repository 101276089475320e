// CUPNPLog: the process-wide run log "Kestrovane.log" in the program's folder, plain 8-bit text entries.
#pragma once

#include "framework/Platform.h"

#include <cstdarg>
#include <cstdio>
#include <string>

class CUPNPLog {
public:
    CUPNPLog();
    virtual ~CUPNPLog();  // frees the lock; closing the file is a separate step that shut-down takes first
    CUPNPLog(const CUPNPLog&) = delete;
    CUPNPLog& operator=(const CUPNPLog&) = delete;

    // Opens "<program folder>\Kestrovane.log" for appending (text mode: "\n" is written as CR LF).
    // True only when this call opened it.
    bool Open();
    // Opens `path` in the same way; Open() uses it with the program's own folder.
    bool OpenPath(const std::wstring& path);
    // Formats one entry ("%c %d %f %s %x %X", upper-case C D F S too) and appends it as built.
    void Write(const char* format, ...);
    void WriteV(const char* format, va_list args);
    void Close();

    bool IsOpen() const { return m_bOpen; }
    const std::wstring& Path() const { return m_strPath; }

    // The entry text that Write would append.
    static std::string Format(const char* format, va_list args);

private:
    bool m_bOpen = false;
    std::wstring m_strPath;
    FILE* m_pFile = nullptr;
    CRITICAL_SECTION m_lock;
};

// The global instance: created on first use by EnsureRunLog, destroyed by DestroyRunLog at shut-down.
extern CUPNPLog* g_pRunLog;
CUPNPLog* EnsureRunLog();
void DestroyRunLog();
// Appends an entry to the global log when it exists.
void WriteRunLog(const char* format, ...);
