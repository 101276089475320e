// The hardware context: creation, the detection sequence, the reads, the apply, the sampling worker and release.
#include "hw/HardwareContext.h"

#include <process.h>

#include <algorithm>
#include <mutex>

namespace {

std::atomic<HardwareContext*> g_context{nullptr};
std::atomic<bool> g_released{false};
std::mutex g_createLock;

// Bounds on counts the libraries report, so a garbage count cannot keep the user-interface thread in a loop.
constexpr int32_t kMaxProcessors = 64;
constexpr int32_t kMaxClockItems = 256;
constexpr int32_t kMaxCoreSensors = 256;
// How long release waits for a thread that is inside a library call. A thread still busy after this is stuck in
// the library; the library then stays loaded (the process is ending) rather than being freed under it.
constexpr DWORD kReleaseWaitMs = 30000;

unsigned __stdcall SamplingWorker(void* argument) {
    auto* ctx = static_cast<HardwareContext*>(argument);
    if (!ctx)
        return 0;
    ctx->m_bWorkerStopped.store(0, std::memory_order_release);
    CPUIDSDK* sdk = ctx->m_pCpuid.get();
    for (;;) {
        if (sdk && sdk->Refresh)
            sdk->Refresh(sdk->m_pInstance);
        // Only a time-out starts the next pass: the stop event, an abandoned wait or a failed wait end the loop.
        if (::WaitForSingleObjectEx(ctx->m_hStopEvent.Get(), kRefreshPeriodMs, FALSE) != WAIT_TIMEOUT)
            break;
    }
    ctx->m_bWorkerStopped.store(1, std::memory_order_release);
    return 0;
}

}  // namespace

HardwareContext::HardwareContext() : m_hStopEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    m_strStatus = L"CPUID SDK status";
}

HardwareContext::~HardwareContext() = default;

HardwareContext* GetHardwareContext() {
    HardwareContext* ctx = g_context.load(std::memory_order_acquire);
    if (ctx || g_released.load(std::memory_order_acquire))
        return ctx;
    std::lock_guard<std::mutex> lock(g_createLock);
    ctx = g_context.load(std::memory_order_acquire);
    if (!ctx && !g_released.load(std::memory_order_acquire)) {
        try {
            ctx = new HardwareContext();
        } catch (...) {
            ctx = nullptr;  // the caller goes without
        }
        g_context.store(ctx, std::memory_order_release);
    }
    return ctx;
}

bool StartHardwareDetection() {
    HardwareContext* ctx = GetHardwareContext();
    if (!ctx || ctx->m_hDetectionThread)
        return false;
    ctx->m_hDetectionThread.Reset(::CreateThread(nullptr, 0, StartHardware, nullptr, 0, nullptr));
    return static_cast<bool>(ctx->m_hDetectionThread);
}

DWORD WINAPI StartHardware(LPVOID) {
    HardwareContext* ctx = GetHardwareContext();
    if (!ctx)
        return 0;
    // Nothing may unwind out of a thread routine, and every step runs whatever happened before: a step that
    // failed (out of memory) only leaves its own values unset.
    auto step = [](auto&& work) {
        try {
            work();
        } catch (...) {
        }
    };
    step([ctx] { OpenCpuidLibrary(ctx); });
    step([ctx] { OpenBoardLibrary(ctx); });
    step([ctx] { ReadClockReadings(ctx); });
    step([ctx] { ReadBoardReadings(ctx); });
    step([ctx] { LoadSettings(ctx); });
    step([ctx] { ctx->m_records.LoadRecords(); });
    ctx->m_bReady.store(1, std::memory_order_release);
    return 0;
}

void ReadClockReadings(HardwareContext* ctx) {
    if (!ctx)
        return;
    SensorReadings& r = ctx->m_readings;
    r.m_fMeasuredBclkMHz = -1;
    r.m_fGeneratorMHz = -1;
    r.m_nProcessorIndex = -1;
    CPUIDSDK* sdk = ctx->m_pCpuid.get();
    if (!sdk)
        return;
    void* h = sdk->m_pInstance;
    if (sdk->GetAuxReading2)
        r.m_fAuxReading2 = FiniteOrNone(sdk->GetAuxReading2(h, 0, 0));
    if (sdk->GetAuxReading1)
        r.m_fAuxReading1 = FiniteOrNone(sdk->GetAuxReading1(h, 0, 0));

    int32_t processors = sdk->GetProcessorCount ? sdk->GetProcessorCount(h) : -1;
    processors = std::min(processors, kMaxProcessors);
    for (int32_t i = 0; i < processors; ++i) {
        int32_t items = sdk->GetClockItemCount ? sdk->GetClockItemCount(h, i) : -1;
        items = std::min(items, kMaxClockItems);
        float current = -1, low = -1, high = -1;
        if (sdk->GetClockGenerator)
            sdk->GetClockGenerator(h, i, &current, &low, &high);
        current = FiniteOrNone(current);
        if (!(current > 0))
            continue;
        for (int32_t j = 0; j < items; ++j) {
            int32_t kind = sdk->GetClockItemKind ? sdk->GetClockItemKind(h, i, j) : -1;
            float ratio = sdk->GetClockItemRatio ? FiniteOrNone(sdk->GetClockItemRatio(h, i, j)) : -1.0f;
            if (kind == kClockItemKindBase && ratio > 0)
                r.m_fMeasuredBclkMHz = FiniteOrNone(current / ratio);  // a tiny ratio overflows to infinity
        }
    }

    r.m_nProcessorIndex = 0;
    if (sdk->ClockReadDone)
        sdk->ClockReadDone(h, 0);
    float current = -1, low = -1, high = -1;
    if (sdk->GetClockGenerator)
        sdk->GetClockGenerator(h, 0, &current, &low, &high);
    current = FiniteOrNone(current);
    low = FiniteOrNone(low);
    high = FiniteOrNone(high);
    if (low > 0 && high > 0) {
        r.m_fRangeLowMHz = low;
        r.m_fRangeHighMHz = high;
    } else {
        // A huge measured clock would overflow to infinity here.
        r.m_fRangeHighMHz = FiniteOrNone(r.m_fMeasuredBclkMHz * 1.5f);
        r.m_fRangeLowMHz = FiniteOrNone(r.m_fMeasuredBclkMHz * 0.75f);
    }
    r.m_fGeneratorMHz = current;
    // Latched from the start-up read, before the user has applied anything; a missing value is not latched.
    if (r.m_fStockGeneratorMHz == -1 && current > 0)
        r.m_fStockGeneratorMHz = current;
}

void ReadBoardReadings(HardwareContext* ctx) {
    if (!ctx)
        return;
    SensorReadings& r = ctx->m_readings;
    ctx->m_szProcessorName[0] = L'\0';
    r.m_nManufacturerId = -1;
    r.m_fCoreVolts = r.m_fMemoryVolts = r.m_fFanRpm = -1;
    r.m_fCoreClockMHz = r.m_fBclkMHz = r.m_fDefaultCoreClockGHz = r.m_fDefaultBclkMHz = -1;
    r.m_fTemperature2C = r.m_fCpuTemperatureC = r.m_fTemperature3C = -1;
    BoardLibrary* lib = ctx->m_pBoard.get();
    if (!lib)
        return;
    const bool loaded = static_cast<bool>(lib->m_hModule);

    char text[kBoardTextBytes] = {};
    if (loaded && lib->ZEBGetCPUName)
        lib->ZEBGetCPUName(text);
    text[kBoardTextBytes - 1] = '\0';
    AnsiToWideText(text, ctx->m_szProcessorName);
    std::fill(std::begin(text), std::end(text), '\0');
    if (loaded && lib->ZEBGetCPUSpec)
        lib->ZEBGetCPUSpec(text);
    text[kBoardTextBytes - 1] = '\0';
    AnsiToWideText(text, ctx->m_szProcessorSpec);

    auto query = [loaded](auto fn) { return loaded && fn ? FiniteOrNone(fn()) : -1.0f; };
    auto sensor = [loaded, lib](int32_t index) {
        return loaded && lib->ZEBGetDevTemperature ? FiniteOrNone(lib->ZEBGetDevTemperature(index)) : -1.0f;
    };
    if (loaded) {
        r.m_nManufacturerId = lib->ZEBGetCPUManufID ? lib->ZEBGetCPUManufID() : -1;
        r.m_fCoreVolts = query(lib->ZEBGetCPUCoreVolt);
        r.m_fMemoryVolts = query(lib->ZEBGetMemoryVolt);
        r.m_fFanRpm = sensor(kSensorFanRpm);
        r.m_fCoreClockMHz = query(lib->ZEBGetCPUCurrentFrequencyMain);
        r.m_fBclkMHz = query(lib->ZEBGetCPUCurrentFrequencyBCLK);
        r.m_fDefaultCoreClockGHz = query(lib->ZEBGetCPUDefaultFrequencyMain);
        r.m_fDefaultBclkMHz = query(lib->ZEBGetCPUDefaultFrequencyBCLK);
    }

    float t;
    if (loaded && lib->ZEBIsDeskTop && lib->ZEBIsDeskTop()) {
        t = sensor(kSensorCpuA);
        if (!(t > 0))
            t = sensor(kSensorCpuB);
    } else {
        t = sensor(kSensorCpuB);
        if (!(t > 0))
            t = sensor(kSensorCpuA);
    }
    if (!(t > 0)) {
        // The count comes as a float: truncated toward zero, and only a finite count of at least 1 is used.
        float count = sensor(kSensorCoreCount);
        int32_t n = count >= 1 ? static_cast<int32_t>(std::min(count, static_cast<float>(kMaxCoreSensors))) : 0;
        if (n >= 1) {
            t = sensor(kSensorFirstCore);
            for (int32_t k = kSensorFirstCore + 1; k < kSensorFirstCore + n; ++k)
                t = std::max(t, sensor(k));
        }
    }
    r.m_fCpuTemperatureC = t;
    r.m_fTemperature2C = sensor(kSensorTemperature2);
    r.m_fTemperature3C = sensor(kSensorTemperature3);
}

bool ApplyClockGenerator(HardwareContext* ctx, int32_t processor, float target) {
    if (!ctx || !ctx->m_pCpuid || !ctx->m_pCpuid->SetClockGenerator)
        return false;
    if (!std::isfinite(target) || !(target > 0))
        return false;
    CPUIDSDK& sdk = *ctx->m_pCpuid;
    return sdk.SetClockGenerator(sdk.m_pInstance, processor, target, kSetClockGeneratorFourth) == 1;
}

void ReReadProcessorClock() {
    HardwareContext* ctx = g_context.load(std::memory_order_acquire);
    if (!ctx || ctx->m_readings.m_nProcessorIndex == -1 || !ctx->m_pCpuid)
        return;
    CPUIDSDK& sdk = *ctx->m_pCpuid;
    void* h = sdk.m_pInstance;
    const int32_t index = ctx->m_readings.m_nProcessorIndex;
    int32_t items = sdk.GetClockItemCount ? sdk.GetClockItemCount(h, index) : -1;
    items = std::min(items, kMaxClockItems);
    float current = -1, low = -1, high = -1;
    if (sdk.GetClockGenerator)
        sdk.GetClockGenerator(h, index, &current, &low, &high);
    if (FiniteOrNone(current) > 0) {
        for (int32_t j = 0; j < items; ++j) {
            if (sdk.GetClockItemKind)
                sdk.GetClockItemKind(h, index, j);
            if (sdk.GetClockItemRatio)
                sdk.GetClockItemRatio(h, index, j);
        }
    }
    if (sdk.ClockReadDone)
        sdk.ClockReadDone(h, index);
}

bool StartSamplingWorker(HardwareContext* ctx) {
    if (!ctx || !ctx->m_hStopEvent || ctx->m_hWorkerThread)
        return false;
    // Cleared before the thread exists, so a release that comes before the thread has run still sees a worker.
    ctx->m_bWorkerStopped.store(0, std::memory_order_release);
    uintptr_t thread = ::_beginthreadex(nullptr, 0, SamplingWorker, ctx, 0, nullptr);
    if (!thread) {
        ctx->m_bWorkerStopped.store(1, std::memory_order_release);
        return false;
    }
    ctx->m_hWorkerThread.Reset(reinterpret_cast<HANDLE>(thread));
    return true;
}

void ReleaseHardwareContext() {
    HardwareContext* ctx = g_context.load(std::memory_order_acquire);
    if (!ctx)
        return;
    // The splash can end before detection has: let detection finish before anything is saved or freed.
    if (ctx->m_hDetectionThread) {
        if (::WaitForSingleObject(ctx->m_hDetectionThread.Get(), kReleaseWaitMs) != WAIT_OBJECT_0)
            return;
        ctx->m_hDetectionThread.Reset();
    }
    SaveSettings(ctx);
    if (ctx->m_hStopEvent && ctx->m_hWorkerThread) {
        ::SetEvent(ctx->m_hStopEvent.Get());
        if (::WaitForSingleObject(ctx->m_hWorkerThread.Get(), kReleaseWaitMs) != WAIT_OBJECT_0)
            return;
        ctx->m_hWorkerThread.Reset();
    }
    CloseCpuidLibrary(ctx);
    CloseBoardLibrary(ctx);
    g_released.store(true, std::memory_order_release);
    g_context.store(nullptr, std::memory_order_release);
    delete ctx;
}
