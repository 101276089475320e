// Counts of the process's live GDI objects and windows, for tests that check nothing is leaked.
// Windows answers through GetGuiResources; Wine answers 0 there, so the GDI handle table is probed instead
// (Wine accepts a handle's low word alone) and windows are counted by enumeration.
#pragma once

#include <windows.h>

namespace testsupport {

inline DWORD CountGdiObjects() {
    DWORD reported = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    if (reported)
        return reported;
    DWORD live = 0;
    for (UINT_PTR low = 0x20; low < 0x10000; low += 4) {
        if (::GetObjectType(reinterpret_cast<HGDIOBJ>(low)))
            ++live;
    }
    return live;
}

inline DWORD CountWindowsOfThisThread() {
    DWORD count = 0;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND top, LPARAM param) -> BOOL {
            auto* n = reinterpret_cast<DWORD*>(param);
            ++*n;
            ::EnumChildWindows(
                top,
                [](HWND, LPARAM p) -> BOOL {
                    ++*reinterpret_cast<DWORD*>(p);
                    return TRUE;
                },
                param);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

inline DWORD CountUserObjects() {
    DWORD reported = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
    return reported ? reported : CountWindowsOfThisThread();
}

}  // namespace testsupport
