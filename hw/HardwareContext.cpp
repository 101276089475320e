// The hardware context: creation, the detection sequence and the release at shut-down.
#include "hw/HardwareContext.h"

#include <new>

namespace {
HardwareContext* g_context = nullptr;
}

HardwareContext* GetHardwareContext() {
    if (!g_context)
        g_context = new (std::nothrow) HardwareContext();
    return g_context;
}

DWORD WINAPI StartHardware(LPVOID) {
    HardwareContext* ctx = GetHardwareContext();
    if (!ctx)
        return 0;
    ctx->m_bReady.store(1, std::memory_order_release);
    return 0;
}

void ReleaseHardwareContext() {
    delete g_context;
    g_context = nullptr;
}
