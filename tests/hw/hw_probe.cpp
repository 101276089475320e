// A stand-in for the program when testing the hardware context: run from a folder of its own with (or without)
// the simulated libraries, it brings the context up as the splash does and writes what it sees to "probe.txt".
//   detect          start detection as the splash does and wait for the ready flag
//   detect-nowait   start detection and go on at once
//   read            ReadClockReadings, then ReadBoardReadings
//   dump:LABEL      every reading and text, as LABEL.key=value lines
//   apply=MHZ       ApplyClockGenerator on processor 0 (nan and inf are understood); writes apply=0 or 1
//   reread          ReReadProcessorClock
//   autostart=0|1   SetAutoStart
//   loadlib=PATH    LoadLibraryByFullPath; writes loadlib=1 when the library and its dependencies loaded
//   sleep=MS        wait
//   release         ReleaseHardwareContext; writes release_ms
#include "app/Settings.h"
#include "framework/ProgramFolder.h"
#include "hw/HardwareContext.h"
#include "hw/LibraryLoad.h"
#include "tests/common/Utf8.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

FILE* g_out = nullptr;

void Put(const std::string& key, const std::string& value) {
    std::fprintf(g_out, "%s=%s\n", key.c_str(), value.c_str());
    std::fflush(g_out);
}

void PutFloat(const std::string& key, float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    Put(key, text);
}

void Dump(const std::string& label) {
    HardwareContext* ctx = GetHardwareContext();
    if (!ctx) {
        Put(label + ".context", "none");
        return;
    }
    const SensorReadings& r = ctx->m_readings;
    std::string p = label + ".";
    PutFloat(p + "measured", r.m_fMeasuredBclkMHz);
    Put(p + "processor", std::to_string(r.m_nProcessorIndex));
    PutFloat(p + "low", r.m_fRangeLowMHz);
    PutFloat(p + "high", r.m_fRangeHighMHz);
    PutFloat(p + "gen", r.m_fGeneratorMHz);
    PutFloat(p + "stock", r.m_fStockGeneratorMHz);
    PutFloat(p + "aux1", r.m_fAuxReading1);
    PutFloat(p + "aux2", r.m_fAuxReading2);
    Put(p + "manuf", std::to_string(r.m_nManufacturerId));
    PutFloat(p + "corevolt", r.m_fCoreVolts);
    PutFloat(p + "memvolt", r.m_fMemoryVolts);
    PutFloat(p + "fan", r.m_fFanRpm);
    PutFloat(p + "coremhz", r.m_fCoreClockMHz);
    PutFloat(p + "bclk", r.m_fBclkMHz);
    PutFloat(p + "defcore", r.m_fDefaultCoreClockGHz);
    PutFloat(p + "defbclk", r.m_fDefaultBclkMHz);
    PutFloat(p + "temp2", r.m_fTemperature2C);
    PutFloat(p + "cputemp", r.m_fCpuTemperatureC);
    PutFloat(p + "temp3", r.m_fTemperature3C);
    Put(p + "name", testsupport::ToUtf8(ctx->m_szProcessorName));
    Put(p + "spec", testsupport::ToUtf8(ctx->m_szProcessorSpec));
    Put(p + "status", testsupport::ToUtf8(ctx->m_strStatus));
    Put(p + "folder", testsupport::ToUtf8(ctx->m_strProgramFolder));
    Put(p + "ready", std::to_string(ctx->m_bReady.load()));
    Put(p + "worker", ctx->m_bWorkerStopped.load() ? "stopped" : "running");
    Put(p + "settings", ctx->m_settings.m_bLoaded ? "loaded" : "not loaded");
    std::string records;
    for (float value : ctx->m_records.GetRecords()) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%.1f", records.empty() ? "" : ",", static_cast<double>(value));
        records += text;
    }
    Put(p + "records", records);
}

float ParseTarget(const std::string& text) {
    if (text == "nan")
        return std::numeric_limits<float>::quiet_NaN();
    if (text == "inf")
        return std::numeric_limits<float>::infinity();
    return static_cast<float>(std::atof(text.c_str()));
}

bool WaitReady() {
    for (int i = 0; i < 4000; ++i) {
        HardwareContext* ctx = GetHardwareContext();
        if (ctx && ctx->m_bReady.load(std::memory_order_acquire))
            return true;
        ::Sleep(5);
    }
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    HardenDllSearchPath();
    std::wstring out = ProgramFolder() + L"\\probe.txt";
    g_out = _wfopen(out.c_str(), L"wb");
    if (!g_out)
        return 2;
    for (int i = 1; i < argc; ++i) {
        std::string arg = testsupport::ToUtf8(argv[i]);
        if (arg == "detect" || arg == "detect-nowait") {
            Put("detect", StartHardwareDetection() ? "started" : "failed");
            if (arg == "detect")
                Put("ready", WaitReady() ? "1" : "0");
        } else if (arg == "read") {
            ReadClockReadings(GetHardwareContext());
            ReadBoardReadings(GetHardwareContext());
        } else if (arg.compare(0, 5, "dump:") == 0) {
            Dump(arg.substr(5));
        } else if (arg.compare(0, 6, "apply=") == 0) {
            Put("apply", ApplyClockGenerator(GetHardwareContext(), 0, ParseTarget(arg.substr(6))) ? "1" : "0");
        } else if (arg.compare(0, 8, "loadlib=") == 0) {
            HMODULE module = LoadLibraryByFullPath(argv[i] + 8);
            Put("loadlib", module ? "1" : "0");
            if (module)
                ::FreeLibrary(module);
        } else if (arg.compare(0, 10, "autostart=") == 0) {
            SetAutoStart(arg.substr(10) == "1");
        } else if (arg == "reread") {
            ReReadProcessorClock();
        } else if (arg.compare(0, 6, "sleep=") == 0) {
            ::Sleep(static_cast<DWORD>(std::atoi(arg.c_str() + 6)));
        } else if (arg == "release") {
            ULONGLONG start = ::GetTickCount64();
            ReleaseHardwareContext();
            Put("release_ms", std::to_string(::GetTickCount64() - start));
        } else {
            Put("unknown", arg);
        }
    }
    Put("end", "1");
    std::fclose(g_out);
    return 0;
}
