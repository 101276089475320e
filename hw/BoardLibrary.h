// Binding of the board hardware library ZEB.dll: thirteen query exports resolved by name into a table.
#pragma once

#include "framework/Handles.h"

#include <cstdint>
#include <string>

struct HardwareContext;

using PFN_ZEBInitSDK = uint8_t(__cdecl*)();
using PFN_ZEBCloseSDK = void(__cdecl*)();
using PFN_ZEBGetCPUName = void(__cdecl*)(char* text);  // NUL-terminated ANSI text, at most 511 bytes
using PFN_ZEBGetCPUSpec = void(__cdecl*)(char* text);
using PFN_ZEBIsDeskTop = uint8_t(__cdecl*)();
using PFN_ZEBGetCPUManufID = int32_t(__cdecl*)();
using PFN_ZEBGetCPUCoreVolt = float(__cdecl*)();                  // V
using PFN_ZEBGetMemoryVolt = float(__cdecl*)();                   // V
using PFN_ZEBGetDevTemperature = float(__cdecl*)(int32_t index);  // °C, or rpm for index 16, or a count for 32
using PFN_ZEBGetCPUCurrentFrequencyMain = float(__cdecl*)();      // MHz
using PFN_ZEBGetCPUCurrentFrequencyBCLK = float(__cdecl*)();      // MHz
using PFN_ZEBGetCPUDefaultFrequencyMain = float(__cdecl*)();      // GHz
using PFN_ZEBGetCPUDefaultFrequencyBCLK = float(__cdecl*)();      // MHz

// The exports in table order.
#define KV_BOARD_EXPORTS(X)          \
    X(ZEBInitSDK)                    \
    X(ZEBCloseSDK)                   \
    X(ZEBGetCPUName)                 \
    X(ZEBGetCPUSpec)                 \
    X(ZEBIsDeskTop)                  \
    X(ZEBGetCPUManufID)              \
    X(ZEBGetCPUCoreVolt)             \
    X(ZEBGetMemoryVolt)              \
    X(ZEBGetDevTemperature)          \
    X(ZEBGetCPUCurrentFrequencyMain) \
    X(ZEBGetCPUCurrentFrequencyBCLK) \
    X(ZEBGetCPUDefaultFrequencyMain) \
    X(ZEBGetCPUDefaultFrequencyBCLK)

// Sensor indexes of ZEBGetDevTemperature.
constexpr int32_t kSensorCpuA = 0;  // processor temperature, first on a desktop
constexpr int32_t kSensorTemperature2 = 2;
constexpr int32_t kSensorTemperature3 = 3;
constexpr int32_t kSensorCpuB = 4;  // processor temperature, first on a notebook
constexpr int32_t kSensorFanRpm = 16;
constexpr int32_t kSensorCoreCount = 32;  // n; per-core temperatures follow at 33 .. 32 + n
constexpr int32_t kSensorFirstCore = 33;

// Size of the buffers handed to ZEBGetCPUName and ZEBGetCPUSpec. The contract allows 511 bytes and a NUL; the
// extra room keeps a library that writes more from overrunning the stack, and the last byte is always made NUL.
constexpr size_t kBoardTextBytes = 1024;
// Units of the processor name and specification texts (longer texts convert to an empty text).
constexpr size_t kNameUnits = 512;

struct BoardLibrary {
#define KV_BOARD_SLOT(name) PFN_##name name = nullptr;
    KV_BOARD_EXPORTS(KV_BOARD_SLOT)
#undef KV_BOARD_SLOT
    UniqueModule m_hModule;
    uint8_t m_bLoaded = 0;
};

// Loads "ZEB.dll" by its full path, from the folder or else from the system folder, and fills the table (null for
// an absent export).
uint8_t LoadBoardLibrary(BoardLibrary& library, const std::wstring& folder);
// The same with the program's own folder.
uint8_t LoadBoardLibrary(BoardLibrary& library);
// Allocates the record into the context, loads the library and initialises it; ZEBInitSDK's answer, or false.
uint8_t OpenBoardLibrary(HardwareContext* ctx);
// Closes and frees the library and deletes the record (part of the context's release).
void CloseBoardLibrary(HardwareContext* ctx);
// Converts an ANSI (CP_ACP) text for the readings; a text longer than 511 UTF-16 units gives an empty text.
void AnsiToWideText(const char* source, wchar_t (&dest)[kNameUnits]);
