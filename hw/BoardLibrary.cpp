// Loading, initialising and closing ZEB.dll, and the ANSI-to-UTF-16 conversion of its texts.
#include "hw/BoardLibrary.h"

#include "framework/ProgramFolder.h"
#include "hw/HardwareContext.h"
#include "hw/LibraryLoad.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

// Tries the given folder, then the system folder's copy; when neither loads, it returns m_bLoaded
// as it stands, which is 0 for a new record.
uint8_t LoadBoardLibrary(BoardLibrary& library, const std::wstring& folder) {
    // The program's own copy first; then the system folder, where a board's driver package may have put it. The
    // current directory and PATH are never asked: the program runs elevated.
    if (!folder.empty())
        library.m_hModule.Reset(LoadLibraryByFullPath(folder + L"\\ZEB.dll"));
    if (!library.m_hModule) {
        const std::wstring system = SystemFolderFile(L"ZEB.dll");
        if (!system.empty())
            library.m_hModule.Reset(LoadLibraryByFullPath(system));
    }
    HMODULE module = library.m_hModule.Get();
    if (!module)
        return library.m_bLoaded;
// Each export is looked up by name, and one the DLL lacks is left null, so callers test each
// pointer before calling it.
#define KV_BOARD_RESOLVE(name) \
    library.name = reinterpret_cast<PFN_##name>(reinterpret_cast<void (*)()>(::GetProcAddress(module, #name)));
    KV_BOARD_EXPORTS(KV_BOARD_RESOLVE)
#undef KV_BOARD_RESOLVE
    library.m_bLoaded = 1;
    return library.m_bLoaded;
}

uint8_t LoadBoardLibrary(BoardLibrary& library) {
    return LoadBoardLibrary(library, ProgramFolder());
}

uint8_t OpenBoardLibrary(HardwareContext* ctx) {
    if (!ctx)
        return 0;
    ctx->m_pBoard.reset(new (std::nothrow) BoardLibrary());
    BoardLibrary* library = ctx->m_pBoard.get();
    if (!library)
        return 0;
    // The program folder was set by the CPUID SDK's opening.
    std::wstring folder = ctx->m_strProgramFolder.empty() ? ProgramFolder() : ctx->m_strProgramFolder;
    if (!LoadBoardLibrary(*library, folder) || !library->m_hModule)
        return 0;
    // A DLL without ZEBInitSDK counts as a failed open, though the module stays loaded in the
    // record.
    return library->ZEBInitSDK ? library->ZEBInitSDK() : 0;
}

void CloseBoardLibrary(HardwareContext* ctx) {
    if (!ctx || !ctx->m_pBoard)
        return;
    BoardLibrary& library = *ctx->m_pBoard;
    // ZEBCloseSDK lives in the module, so it is called before the module is freed.
    if (library.m_hModule && library.ZEBCloseSDK)
        library.ZEBCloseSDK();
    library.m_hModule.Reset();
    ctx->m_pBoard.reset();
}

// dest is zeroed first so every early return leaves an empty text. The result is copied only when
// it and its NUL fit: 511 units fill all 512, while 600 leave dest empty.
void AnsiToWideText(const char* source, wchar_t (&dest)[kNameUnits]) {
    std::memset(dest, 0, sizeof dest);
    if (!source)
        return;
    size_t length = std::strlen(source);
    // MultiByteToWideChar takes an int count, so longer input is refused.
    if (length == 0 || length > INT_MAX)
        return;
    int count = static_cast<int>(length);
    // With an explicit count no NUL is converted, so the +1 below makes room for one.
    int needed = ::MultiByteToWideChar(CP_ACP, 0, source, count, nullptr, 0);
    if (needed <= 0)
        return;
    std::unique_ptr<wchar_t[]> converted(new (std::nothrow) wchar_t[static_cast<size_t>(needed) + 1]);
    if (!converted)
        return;
    int units = ::MultiByteToWideChar(CP_ACP, 0, source, count, converted.get(), needed);
    if (units <= 0 || static_cast<size_t>(units) + 1 > kNameUnits)
        return;
    converted[units] = L'\0';
    std::memcpy(dest, converted.get(), (static_cast<size_t>(units) + 1) * sizeof(wchar_t));
}
