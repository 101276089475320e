// HardwareContext: the one process-wide object through which the program reaches the hardware.
#pragma once

#include "framework/Platform.h"

#include <atomic>
#include <cstdint>

struct HardwareContext {
    // Set to 1 by the detection thread as its very last action; read by the user-interface thread.
    std::atomic<uint8_t> m_bReady{0};
};

// The context, created on first use; null if it could not be allocated.
HardwareContext* GetHardwareContext();
// The detection thread's routine (CreateThread signature): brings the hardware side up, then sets m_bReady.
DWORD WINAPI StartHardware(LPVOID unused);
// Releases everything at shut-down; does nothing when no context was ever created.
void ReleaseHardwareContext();
