// Simulated board hardware library ZEB.dll: processor name, voltages, clocks and sensors of the simulated processor.
#include "simhw/SimModel.h"
#include "simhw/SimScenario.h"

#include <cmath>
#include <cstring>
#include <string>

#define ZEB_EXPORT extern "C" __declspec(dllexport)

namespace {

const char kDefaultName[] = "Simulated Quad-Core Processor @ 3.40GHz";
const char kDefaultSpec[] = "SIM64 Family 6 Model 58 Stepping 9";
// Default core clock is base clock times this: 100 MHz times 34 gives 3400 MHz.
constexpr double kDefaultMultiplier = 34.0;
constexpr int kDefaultCores = 4;
// Longest text written into a caller's buffer. The contract allows 511 bytes; longer scenario texts are written
// whole up to this size, so a test can see what the caller does with a library that breaks the contract.
constexpr size_t kMaxTextBytes = 1000;

double Multiplier() {
    return Scenario().Number("multiplier", kDefaultMultiplier);
}

// A value the scenario fixes, or the model's value.
float Reading(const char* key, double model) {
    // A present but unparsable value falls back to the model; "nan" and "inf" are passed through.
    return static_cast<float>(Scenario().Number(key, model));
}

void WriteText(char* buffer, const std::string& text) {
    if (!buffer)
        return;
    // Text is cut at kMaxTextBytes and then terminated, and bytes written as \x00 escapes are
    // copied too.
    size_t n = text.size() < kMaxTextBytes ? text.size() : kMaxTextBytes;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

double ProcessorTemperature() {
    double t = SimSeconds();
    // At stock the reading wanders around 37 within about ±2.8; at +10 % overclock the centre
    // moves to 42.5.
    return 37.0 + 55.0 * SimOverclock() + 2.0 * std::sin(t / 9.0) + 0.8 * std::sin(t / 2.3);
}

// Indexes 0 and 4 follow the processor temperature, 2 and 3 are other temperatures, 16 is the fan,
// and 32 is the core count. 33 up to 32+cores are per-core values whose offsets repeat every four
// cores; any other index reads 0.
double SensorModel(int index) {
    double t = SimSeconds();
    double oc = SimOverclock();
    int cores = static_cast<int>(Scenario().Number("cores", kDefaultCores));
    switch (index) {
        case 0:
            return ProcessorTemperature();
        case 4:
            return ProcessorTemperature() + 1.0;
        case 2:
            return 31.0 + 8.0 * oc + 0.6 * std::sin(t / 13.0);
        case 3:
            return 44.0 + 22.0 * oc + 1.2 * std::sin(t / 6.1);
        case 16:
            return 1450.0 + 2200.0 * oc + 40.0 * std::sin(t / 4.3);
        case 32:
            return cores;
    }
    if (index > 32 && index <= 32 + cores) {
        static const double kCoreOffsets[] = {0.0, 2.5, -1.5, 1.0};
        // Example: with cores=6, index 37 takes offset 0 and index 38 takes 2.5.
        return ProcessorTemperature() + kCoreOffsets[(index - 33) % 4];
    }
    return 0.0;
}

}  // namespace

ZEB_EXPORT unsigned char __cdecl ZEBInitSDK() {
    unsigned char result = static_cast<unsigned char>(Scenario().Number("zeb_init", 1));
    SimLog("ZEBInitSDK -> %u", result);
    return result;
}

ZEB_EXPORT void __cdecl ZEBCloseSDK() {
    SimLog("ZEBCloseSDK");
}

ZEB_EXPORT void __cdecl ZEBGetCPUName(char* buffer) {
    WriteText(buffer, Scenario().Bytes("name", kDefaultName));
}

ZEB_EXPORT void __cdecl ZEBGetCPUSpec(char* buffer) {
    WriteText(buffer, Scenario().Bytes("spec", kDefaultSpec));
}

ZEB_EXPORT unsigned char __cdecl ZEBIsDeskTop() {
    return static_cast<unsigned char>(Scenario().Number("desktop", 1));
}

ZEB_EXPORT int __cdecl ZEBGetCPUManufID() {
    return static_cast<int>(Scenario().Number("manufacturer_id", 1));
}

ZEB_EXPORT float __cdecl ZEBGetCPUCoreVolt() {
    double t = SimSeconds();
    return Reading("core_volt", 1.200 + 0.3 * SimOverclock() + 0.003 * std::sin(t / 1.7));
}

ZEB_EXPORT float __cdecl ZEBGetMemoryVolt() {
    return Reading("memory_volt", 1.500 + 0.004 * std::sin(SimSeconds() / 5.3));
}

ZEB_EXPORT float __cdecl ZEBGetDevTemperature(int index) {
    // "sensor.N" fixes one index, for example "sensor.0=95".
    return Reading(("sensor." + std::to_string(index)).c_str(), SensorModel(index));
}

ZEB_EXPORT float __cdecl ZEBGetCPUCurrentFrequencyMain() {
    // Reported in MHz, while the default core frequency below is in GHz; with defaults, 100 MHz
    // times 34 gives 3400 here and 3.4 there.
    return Reading("current_core_mhz", SimBclkMHz() * Multiplier());
}

ZEB_EXPORT float __cdecl ZEBGetCPUCurrentFrequencyBCLK() {
    return Reading("current_bclk", SimBclkMHz());
}

ZEB_EXPORT float __cdecl ZEBGetCPUDefaultFrequencyMain() {
    return Reading("default_core_ghz", SimStockBclkMHz() * Multiplier() / 1000.0);
}

ZEB_EXPORT float __cdecl ZEBGetCPUDefaultFrequencyBCLK() {
    return Reading("default_bclk", SimStockBclkMHz());
}

// The same attach order as the other library, but "zeb_missing" hides this module's own exports by
// name, for example ZEBGetCPUName.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ::DisableThreadLibraryCalls(instance);
        AttachSimModel(instance);
        HideSimExports(instance, Scenario().Words("zeb_missing"));
    } else if (reason == DLL_PROCESS_DETACH) {
        DetachSimModel();
    }
    return TRUE;
}
