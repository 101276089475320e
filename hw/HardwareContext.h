// HardwareContext: the one process-wide object through which the program reaches the hardware.
#pragma once

#include "app/Settings.h"
#include "framework/Handles.h"
#include "hw/BoardLibrary.h"
#include "hw/CPUIDSDK.h"
#include "records/RecordStore.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

// The latest readings. -1 means no value; floats from the libraries that are not finite are stored as -1.
struct SensorReadings {
    float m_fMeasuredBclkMHz = -1;   // generator / ratio of the kind-1 clock item; -1 at every clock read
    int32_t m_nProcessorIndex = -1;  // 0 once a clock read has completed
    float m_fRangeLowMHz = -1;       // base-clock range: the generator's, or 0.75 and 1.5 x the measured clock
    float m_fRangeHighMHz = -1;
    float m_fGeneratorMHz = -1;       // clock-generator frequency of processor 0; -1 at every clock read
    float m_fStockGeneratorMHz = -1;  // the first generator frequency above 0; never changed after
    float m_fAuxReading1 = -1;        // the SDK's two auxiliary readings; nothing shows them
    float m_fAuxReading2 = -1;
    int32_t m_nManufacturerId = -1;
    float m_fCoreVolts = -1;
    float m_fMemoryVolts = -1;
    float m_fFanRpm = -1;
    float m_fCoreClockMHz = -1;
    float m_fBclkMHz = -1;
    float m_fDefaultCoreClockGHz = -1;  // GHz, unlike every other clock
    float m_fDefaultBclkMHz = -1;
    float m_fTemperature2C = -1;
    float m_fCpuTemperatureC = -1;
    float m_fTemperature3C = -1;
};

// A float from a library as a reading: NaN and infinities become -1 (no value).
inline float FiniteOrNone(float value) {
    return std::isfinite(value) ? value : -1.0f;
}

struct HardwareContext {
    HardwareContext();
    ~HardwareContext();
    HardwareContext(const HardwareContext&) = delete;
    HardwareContext& operator=(const HardwareContext&) = delete;

    UniqueModule m_hCpuidModule;             // cpuidsdk.dll; freed after the SDK object is gone
    std::unique_ptr<CPUIDSDK> m_pCpuid;      // null when the SDK was not loaded
    std::unique_ptr<BoardLibrary> m_pBoard;  // made by OpenBoardLibrary
    UniqueKernelHandle m_hStopEvent;         // auto-reset; signalled once, at release, to stop the worker
    // 1 while no sampling worker runs. Cleared before the worker is created, set by the worker as it ends.
    std::atomic<uint8_t> m_bWorkerStopped{1};
    // Set to 1 by the detection thread as its very last action (release store); polled with acquire loads.
    std::atomic<uint8_t> m_bReady{0};
    std::wstring m_strLibraryFolder;  // where cpuidsdk.dll was loaded from
    SensorReadings m_readings;
    std::wstring m_strStatus;  // the CPUID SDK's status text
    wchar_t m_szProcessorName[kNameUnits] = {};
    wchar_t m_szProcessorSpec[kNameUnits] = {};
    Settings m_settings;
    std::wstring m_strProgramFolder;  // the executable's folder, no trailing separator
    RecordStore m_records;            // the saved base clocks ("RecordList.xml" in the program folder)
    int m_nLastAppliedLevel = -1;     // slider value of the last OK, kept by the main window

    UniqueKernelHandle m_hWorkerThread;     // the sampling worker, waited for at release
    UniqueKernelHandle m_hDetectionThread;  // the splash's detection thread, waited for at release
};

// The context, created on first use; null if it could not be allocated or after it has been released.
HardwareContext* GetHardwareContext();
// Creates the context on the calling (user-interface) thread, then starts the detection thread running
// StartHardware; the thread is kept so that release can wait for it. False when either could not be made.
bool StartHardwareDetection();
// The detection thread's routine (CreateThread signature): brings the hardware side up, then sets m_bReady.
DWORD WINAPI StartHardware(LPVOID unused);
// Refresh the readings from the CPUID SDK and from the board library.
void ReadClockReadings(HardwareContext* ctx);
void ReadBoardReadings(HardwareContext* ctx);
// Sets a new clock-generator frequency (MHz); true only when the SDK answers exactly 1. A target that is not a
// finite number above 0 is refused without calling the SDK.
bool ApplyClockGenerator(HardwareContext* ctx, int32_t processor, float target);
// Asks the SDK to read the current processor's clock items again; nothing is stored.
void ReReadProcessorClock();
// Starts the sampling worker (Refresh every kRefreshPeriodMs until the stop event); false without a stop event.
bool StartSamplingWorker(HardwareContext* ctx);
// Saves the settings, stops the worker, frees both libraries and deletes the context. Nothing without a context.
void ReleaseHardwareContext();

constexpr DWORD kRefreshPeriodMs = 3000;
