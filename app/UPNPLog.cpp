// The run log: entry formatting and appending under the log's lock.
#include "app/UPNPLog.h"

#include "framework/ProgramFolder.h"

#include <new>

CUPNPLog* g_pRunLog = nullptr;

CUPNPLog* EnsureRunLog() {
    if (!g_pRunLog)
        g_pRunLog = new (std::nothrow) CUPNPLog();
    return g_pRunLog;
}

void DestroyRunLog() {
    delete g_pRunLog;
    g_pRunLog = nullptr;
}

void WriteRunLog(const char* format, ...) {
    if (!g_pRunLog)
        return;
    va_list args;
    va_start(args, format);
    g_pRunLog->WriteV(format, args);
    va_end(args);
}

CUPNPLog::CUPNPLog() {
    ::InitializeCriticalSection(&m_lock);
}

CUPNPLog::~CUPNPLog() {
    ::DeleteCriticalSection(&m_lock);
}

bool CUPNPLog::Open() {
    if (m_bOpen)
        return false;
    // The folder comes from the full wide path, so long paths and characters outside the ANSI code page work.
    // Cut after the last backslash (kept), or failing that after the last slash.
    std::wstring path = ProgramPath();
    size_t cut = path.rfind(L'\\');
    if (cut == std::wstring::npos)
        cut = path.rfind(L'/');
    path.resize(cut == std::wstring::npos ? 0 : cut + 1);
    return OpenPath(path + L"Kestrovane.log");
}

bool CUPNPLog::OpenPath(const std::wstring& path) {
    if (m_bOpen)
        return false;
    m_strPath = path;
    m_pFile = _wfopen(path.c_str(), L"a+");
    m_bOpen = m_pFile != nullptr;
    return m_bOpen;
}

void CUPNPLog::Close() {
    ::EnterCriticalSection(&m_lock);
    if (m_bOpen) {
        fclose(m_pFile);
        m_pFile = nullptr;
        m_bOpen = false;
    }
    ::LeaveCriticalSection(&m_lock);
}

void CUPNPLog::Write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteV(format, args);
    va_end(args);
}

void CUPNPLog::WriteV(const char* format, va_list args) {
    std::string entry = Format(format, args);
    ::EnterCriticalSection(&m_lock);
    if (m_bOpen && !entry.empty()) {
        fwrite(entry.data(), 1, entry.size(), m_pFile);
        fflush(m_pFile);  // a crash later in the run keeps what was logged
    }
    ::LeaveCriticalSection(&m_lock);
}

namespace {
// printf of one value into a string sized to fit, whatever the value.
template <typename T>
void AppendPrintf(std::string& out, const char* conversion, T value) {
    char small[64];
    int n = std::snprintf(small, sizeof small, conversion, value);
    if (n < 0)
        return;
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&big[0], big.size(), conversion, value);
    out.append(big.data(), static_cast<size_t>(n));
}
}  // namespace

std::string CUPNPLog::Format(const char* format, va_list args) {
    std::string out;
    if (!format)
        return out;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // '%' and a conversion letter use up one argument; '%' before anything else stands for itself and the
        // next character is read again as ordinary text.
        switch (p[1]) {
            case 'c':
            case 'C':
                out += static_cast<char>(va_arg(args, int));
                ++p;
                break;
            case 'd':
            case 'D':
                AppendPrintf(out, "%d", va_arg(args, int));
                ++p;
                break;
            case 'f':
            case 'F':
                // Rendered whole however long ("%f" of 123.5 is ten characters); nothing is cut or overrun.
                AppendPrintf(out, "%f", va_arg(args, double));
                ++p;
                break;
            case 's':
            case 'S': {
                const char* s = va_arg(args, const char*);
                if (s)
                    out += s;
                ++p;
                break;
            }
            case 'X':
                AppendPrintf(out, "%X", va_arg(args, unsigned int));
                ++p;
                break;
            case 'x':
                AppendPrintf(out, "%x", va_arg(args, unsigned int));
                ++p;
                break;
            default:
                out += '%';
                break;
        }
    }
    return out;
}
