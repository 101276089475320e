// Binding of the CPUID SDK cpuidsdk.dll: one export, QueryInterface, maps identifiers to the SDK's operations.
#pragma once

#include "framework/Platform.h"

#include <cstdint>

struct HardwareContext;

// h is the instance handle from NewInstance; processor is 0-based; every clock value is in MHz.
using PFN_QueryInterface = void*(__cdecl*)(uint32_t id);
using PFN_NewInstance = void*(__cdecl*)();
using PFN_DeleteInstance = void(__cdecl*)(void* h);
using PFN_InitLibrary = int32_t(__cdecl*)(void* h, const char* folder, const char* file);  // ANSI texts
using PFN_CloseLibrary = void(__cdecl*)(void* h);
using PFN_Refresh = void(__cdecl*)(void* h);
using PFN_GetLibraryVersion = void(__cdecl*)(void* h, int32_t* parts);  // four parts, most significant first
using PFN_NotCalled = void(__cdecl*)();                                 // resolved like the others, never used
using PFN_GetAuxReading = float(__cdecl*)(void* h, int32_t, int32_t);
using PFN_GetProcessorCount = int32_t(__cdecl*)(void* h);
using PFN_ClockReadDone = int32_t(__cdecl*)(void* h, int32_t processor);
using PFN_GetClockGenerator = void(__cdecl*)(void* h, int32_t processor, float* current, float* low, float* high);
using PFN_SetClockGenerator = int32_t(__cdecl*)(void* h, int32_t processor, float target, float fourth);
using PFN_GetClockItemCount = int32_t(__cdecl*)(void* h, int32_t processor);
using PFN_GetClockItemKind = int32_t(__cdecl*)(void* h, int32_t processor, int32_t item);
using PFN_GetClockItemRatio = float(__cdecl*)(void* h, int32_t processor, int32_t item);
// The widths of the four plain arguments are the library's own: passed as whole 64-bit slots, they read the same
// whether a library declares them 32-bit or 64-bit (the fifth argument goes on the stack, where a 32-bit store would
// leave the slot's upper half undefined).
using PFN_StartMonitoring =
    int32_t(__cdecl*)(void* h, int64_t, int64_t, int64_t, int64_t flags, int32_t* first, int32_t* second);

// The 25 slots in member order: name, identifier, type.
#define KV_CPUID_OPERATIONS(X)                              \
    X(NewInstance, 0x39153865, PFN_NewInstance)             \
    X(DeleteInstance, 0x77889464, PFN_DeleteInstance)       \
    X(InitLibrary, 0x53632642, PFN_InitLibrary)             \
    X(CloseLibrary, 0x60420932, PFN_CloseLibrary)           \
    X(Refresh, 0x86280982, PFN_Refresh)                     \
    X(GetLibraryVersion, 0x13024368, PFN_GetLibraryVersion) \
    X(NotCalled7, 0x74126687, PFN_NotCalled)                \
    X(NotCalled8, 0x70028077, PFN_NotCalled)                \
    X(NotCalled9, 0x36189448, PFN_NotCalled)                \
    X(NotCalled10, 0x63895059, PFN_NotCalled)               \
    X(NotCalled11, 0x20310671, PFN_NotCalled)               \
    X(GetAuxReading1, 0x03472558, PFN_GetAuxReading)        \
    X(GetAuxReading2, 0x12802281, PFN_GetAuxReading)        \
    X(NotCalled14, 0x09851369, PFN_NotCalled)               \
    X(NotCalled15, 0x09093128, PFN_NotCalled)               \
    X(GetProcessorCount, 0x28328427, PFN_GetProcessorCount) \
    X(NotCalled17, 0x31841969, PFN_NotCalled)               \
    X(ClockReadDone, 0x84245034, PFN_ClockReadDone)         \
    X(GetClockGenerator, 0x62408051, PFN_GetClockGenerator) \
    X(SetClockGenerator, 0x38559281, PFN_SetClockGenerator) \
    X(GetClockItemCount, 0x67022322, PFN_GetClockItemCount) \
    X(GetClockItemKind, 0x09583275, PFN_GetClockItemKind)   \
    X(GetClockItemRatio, 0x85990620, PFN_GetClockItemRatio) \
    X(StartMonitoring, 0x70685121, PFN_StartMonitoring)     \
    X(NotCalled25, 0x96517715, PFN_NotCalled)

constexpr int kCpuidSlotCount = 25;
// Kind of the clock item whose ratio links the generator frequency to the base clock.
constexpr int32_t kClockItemKindBase = 1;
// The fourth argument of SetClockGenerator and the flags of StartMonitoring, as the SDK expects them.
constexpr float kSetClockGeneratorFourth = 10.0f;
constexpr int64_t kStartMonitoringFlags = 416;

class CPUIDSDK {
  public:
    CPUIDSDK() = default;
    virtual ~CPUIDSDK() = default;
    CPUIDSDK(const CPUIDSDK&) = delete;
    CPUIDSDK& operator=(const CPUIDSDK&) = delete;

    void* m_pInstance = nullptr;
#define KV_CPUID_SLOT(name, id, type) type name = nullptr;
    KV_CPUID_OPERATIONS(KV_CPUID_SLOT)
#undef KV_CPUID_SLOT
};

// Asks QueryInterface for every identifier (slot 13 before slot 12) and fills the slots; always 1.
int ResolveCpuidOperations(HMODULE module, CPUIDSDK& sdk);
// Loads the SDK from the program folder, creates and initialises its instance, sets the status text and starts
// the sampling worker when monitoring starts. True when the worker runs.
bool OpenCpuidLibrary(HardwareContext* ctx);
// CloseLibrary, DeleteInstance, the object deleted, the module freed (part of the context's release).
void CloseCpuidLibrary(HardwareContext* ctx);
