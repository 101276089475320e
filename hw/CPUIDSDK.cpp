// Loading, resolving, initialising and closing the CPUID SDK.
#include "hw/CPUIDSDK.h"

#include "framework/ProgramFolder.h"
#include "hw/HardwareContext.h"
#include "hw/LibraryLoad.h"

#include <array>
#include <cwchar>
#include <new>
#include <string>
#include <utility>

namespace {

// Matches an identifier to its member through a switch generated from KV_CPUID_OPERATIONS; an
// unknown identifier stores nothing, and a null address stores null.
void StoreSlot(CPUIDSDK& sdk, uint32_t id, void* address) {
    switch (id) {
#define KV_CPUID_STORE(name, ident, type)                                         \
    case ident:                                                                   \
        sdk.name = reinterpret_cast<type>(reinterpret_cast<void (*)()>(address)); \
        break;
        KV_CPUID_OPERATIONS(KV_CPUID_STORE)
#undef KV_CPUID_STORE
    }
}

// Empty text or a failed size query gives an empty string; the first call sizes the buffer, the
// second fills it.
std::string ToAnsi(const std::wstring& text) {
    if (text.empty())
        return std::string();
    int bytes =
        ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string ansi(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &ansi[0], bytes, nullptr, nullptr);
    return ansi;
}

}  // namespace

// Without a module or a QueryInterface export every slot stays null, yet the result is still 1, so
// callers test each slot.
int ResolveCpuidOperations(HMODULE module, CPUIDSDK& sdk) {
    auto query = module ? reinterpret_cast<PFN_QueryInterface>(
                              reinterpret_cast<void (*)()>(::GetProcAddress(module, "QueryInterface")))
                        : nullptr;
    if (!query)
        return 1;
    // Indices 11 and 12 are GetAuxReading1 and GetAuxReading2, so after the swap GetAuxReading2's
    // identifier is asked first.
    std::array<uint32_t, kCpuidSlotCount> order = {
#define KV_CPUID_ID(name, ident, type) ident,
        KV_CPUID_OPERATIONS(KV_CPUID_ID)
#undef KV_CPUID_ID
    };
    // The SDK is asked for slot 13 before slot 12.
    std::swap(order[11], order[12]);
    for (uint32_t id : order)
        StoreSlot(sdk, id, query(id));
    return 1;
}

bool OpenCpuidLibrary(HardwareContext* ctx) {
    if (!ctx)
        return false;
    // OpenBoardLibrary, which StartHardware runs next, loads ZEB.dll from the folder stored here.
    ctx->m_strProgramFolder = ProgramFolder();
    ctx->m_strLibraryFolder = ctx->m_strProgramFolder;
    // Only the program's own folder: the program runs elevated, so neither the current directory nor a search
    // may supply this library.
    std::wstring path = ctx->m_strLibraryFolder + L"\\cpuidsdk.dll";
    HMODULE module = ctx->m_strLibraryFolder.empty() ? nullptr : LoadLibraryByFullPath(path);
    if (!module) {
        ctx->m_strStatus = L"Library " + path + L" not found";
        return false;
    }
    // The module is owned by the context before the SDK object is allocated, so a failed
    // allocation still leaves it for CloseCpuidLibrary to free.
    ctx->m_hCpuidModule.Reset(module);
    ctx->m_pCpuid.reset(new (std::nothrow) CPUIDSDK());
    CPUIDSDK* sdk = ctx->m_pCpuid.get();
    if (!sdk)
        return false;
    ResolveCpuidOperations(module, *sdk);
    if (sdk->NewInstance)
        sdk->m_pInstance = sdk->NewInstance();

    std::string folder = ToAnsi(ctx->m_strLibraryFolder);
    int32_t result = 0;
    if (sdk->InitLibrary)
        result = sdk->InitLibrary(sdk->m_pInstance, folder.c_str(), "cpuidsdk.dll");
    if (result != 0) {
        int32_t parts[4] = {0, 0, 0, 0};
        if (sdk->GetLibraryVersion)
            sdk->GetLibraryVersion(sdk->m_pInstance, parts);
        wchar_t status[96];
        std::swprintf(status, sizeof status / sizeof status[0], L"Library status OK - Version %d.%d.%d.%d",
                      static_cast<int>(parts[0]), static_cast<int>(parts[1]), static_cast<int>(parts[2]),
                      static_cast<int>(parts[3]));
        ctx->m_strStatus = status;
    } else {
        ctx->m_strStatus = L"Library init error";
    }

    // Past this point the status is set, and the SDK stays loaded even when monitoring cannot
    // start.
    if (!sdk->StartMonitoring)
        return false;
    int32_t first = 0;
    int32_t second = 0;
    result = sdk->StartMonitoring(sdk->m_pInstance, 0, 0, 0, kStartMonitoringFlags, &first, &second);
    return result != 0 && StartSamplingWorker(ctx);
}

// CloseLibrary and DeleteInstance take the same instance, and the module goes last because every
// slot points into it.
void CloseCpuidLibrary(HardwareContext* ctx) {
    if (!ctx)
        return;
    if (CPUIDSDK* sdk = ctx->m_pCpuid.get()) {
        if (sdk->CloseLibrary)
            sdk->CloseLibrary(sdk->m_pInstance);
        if (sdk->DeleteInstance)
            sdk->DeleteInstance(sdk->m_pInstance);
        ctx->m_pCpuid.reset();
    }
    ctx->m_hCpuidModule.Reset();
}
