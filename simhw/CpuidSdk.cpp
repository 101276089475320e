// Simulated CPUID SDK cpuidsdk.dll: one export, QueryInterface, answering identifiers with operations on the
// simulated processor's clock generators and clock items.
#include "simhw/SimModel.h"
#include "simhw/SimScenario.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The instance handle NewInstance hands out; every operation checks it came back unchanged.
struct SimInstance {
    uint32_t magic;
};
// The one instance every handle must equal; ValidInstance compares addresses only, so the magic
// field is never read.
SimInstance g_instance{0x4B565349};

// Returns whether h is the address NewInstance hands out and logs a mismatch under the operation's
// name. Several callers ignore the result and carry on, so for them a bad handle only adds a line
// to the log.
bool ValidInstance(void* h, const char* operation) {
    if (h == &g_instance)
        return true;
    SimLog("%s: bad instance handle %p", operation, h);
    return false;
}

// Sleeps for the scenario's milliseconds under key. Zero, negative, NaN and values from 600000 up
// are skipped, so no configured delay reaches ten minutes.
void DelayFor(const char* key) {
    double ms = Scenario().Number(key, 0);
    if (ms > 0 && ms < 600000)
        ::Sleep(static_cast<DWORD>(ms));
}

void* __cdecl NewInstance() {
    SimLog("NewInstance");
    return &g_instance;
}

void __cdecl DeleteInstance(void* h) {
    SimLog("DeleteInstance");
    ValidInstance(h, "DeleteInstance");
}

int __cdecl InitLibrary(void* h, const char* folder, const char* file) {
    // The delay runs before the handle check, so a bad handle still waits.
    DelayFor("init_delay_ms");
    // With the right handle, init_library=-3 is returned as -3; a bad handle returns 0 whatever
    // the scenario says.
    int result = static_cast<int>(Scenario().Number("init_library", 1));
    SimLog("InitLibrary \"%s\" \"%s\" -> %d", folder ? folder : "(null)", file ? file : "(null)", result);
    return ValidInstance(h, "InitLibrary") ? result : 0;
}

void __cdecl CloseLibrary(void* h) {
    SimLog("CloseLibrary");
    ValidInstance(h, "CloseLibrary");
}

void __cdecl Refresh(void* h) {
    SimLog("Refresh");
    ValidInstance(h, "Refresh");
    DelayFor("refresh_delay_ms");
}

void __cdecl GetLibraryVersion(void* h, int* parts) {
    SimLog("GetLibraryVersion");
    if (!ValidInstance(h, "GetLibraryVersion") || !parts)
        return;
    std::string text = Scenario().Bytes("version", "1.0.0.0");
    const char* p = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        parts[i] = static_cast<int>(std::strtol(p, &end, 10));
        p = (*end == '.') ? end + 1 : end;
    }
}

// Identifiers the program resolves but never calls.
int __cdecl Unused(void*) {
    // The handle is neither checked nor logged. Every such identifier shares this one function, so
    // the log cannot tell which one was called.
    SimLog("Unused operation called");
    return 0;
}

// The int arguments are ignored. The scenario's fixed "aux1" value is returned whatever the handle
// check decides.
float __cdecl AuxReading1(void* h, int, int) {
    ValidInstance(h, "AuxReading1");
    return static_cast<float>(Scenario().Number("aux1", 0.0));
}

float __cdecl AuxReading2(void* h, int, int) {
    ValidInstance(h, "AuxReading2");
    return static_cast<float>(Scenario().Number("aux2", 0.0));
}

int __cdecl GetProcessorCount(void* h) {
    // Passes SimProcessorCount on unchanged, so a scenario can make it zero or negative.
    return ValidInstance(h, "GetProcessorCount") ? SimProcessorCount() : 0;
}

int __cdecl ClockReadDone(void* h, int processor) {
    SimLog("ClockReadDone %d", processor);
    ValidInstance(h, "ClockReadDone");
    // Returns 1 even for a bad handle or an unknown processor.
    return 1;
}

void __cdecl GetClockGenerator(void* h, int processor, float* current, float* low, float* high) {
    // Each output pointer may be null and is then skipped. A bad handle or a processor outside
    // 0..count-1 zeroes every output. A counted processor at or beyond kSimMaxProcessors still
    // gets the low and high bounds, but its current reads 0.
    bool known = ValidInstance(h, "GetClockGenerator") && processor >= 0 && processor < SimProcessorCount();
    if (current)
        *current = known ? SimGeneratorMHz(processor) : 0.0f;
    if (low)
        *low = known ? SimGeneratorLowMHz() : 0.0f;
    if (high)
        *high = known ? SimGeneratorHighMHz() : 0.0f;
}

// Accepts a finite target inside the reported range (any positive target when no range is reported) on a
// processor that has a generator; the scenario's "set_result" overrides the answer.
int __cdecl SetClockGenerator(void* h, int processor, float target, float fourth) {
    bool valid = ValidInstance(h, "SetClockGenerator");
    float low = SimGeneratorLowMHz();
    float high = SimGeneratorHighMHz();
    // The range applies only when both bounds are positive. With 90 and 150, a target of 149.5
    // passes and 150.5 fails; with generator_low=0, any target passes this test.
    bool inRange = !(low > 0 && high > 0) || (target >= low && target <= high);
    // A processor whose stored generator reads 0 is refused even when the target is in range.
    int result = (valid && processor >= 0 && processor < SimProcessorCount() && SimGeneratorMHz(processor) > 0 &&
                  std::isfinite(target) && target > 0 && inRange)
                     ? 1
                     : 0;
    // The override replaces the computed answer even for a bad handle or processor. "set_result="
    // with an empty value is present but does not parse, so it forces 0.
    if (Scenario().Has("set_result"))
        result = static_cast<int>(Scenario().Number("set_result", 0));
    // A result of 1 from the override also stores the target. The store ignores processors outside
    // 0..kSimMaxProcessors-1, and a new value for processor 0 moves ZEB.dll's clocks, temperatures
    // and core voltage through the shared state.
    if (result == 1 && std::isfinite(target) && target > 0)
        SimStoreGeneratorMHz(processor, target);
    // The fourth argument is only logged.
    SimLog("SetClockGenerator %d %.3f %.3f -> %d", processor, target, fourth, result);
    return result;
}

int __cdecl GetClockItemCount(void* h, int processor) {
    // The count comes from the "item_count" keys and can exceed the kinds or ratios lists, which
    // then answer 0 for the extra items.
    return ValidInstance(h, "GetClockItemCount") ? SimItemCount(processor) : 0;
}

int __cdecl GetClockItemKind(void* h, int processor, int item) {
    // An item outside the kinds list, or a bad handle, returns 0.
    std::vector<int> kinds = SimItemKinds(processor);
    if (!ValidInstance(h, "GetClockItemKind") || item < 0 || static_cast<size_t>(item) >= kinds.size())
        return 0;
    return kinds[item];
}

float __cdecl GetClockItemRatio(void* h, int processor, int item) {
    // The ratio list is looked up separately from the kinds list, so the two can differ in length;
    // a missing entry reads 0.
    std::vector<double> ratios = SimItemRatios(processor);
    if (!ValidInstance(h, "GetClockItemRatio") || item < 0 || static_cast<size_t>(item) >= ratios.size())
        return 0.0f;
    return static_cast<float>(ratios[item]);
}

// a, b, c and flags are only logged. With a good handle, first becomes 1 and second 0 (null
// pointers skipped), and "start_monitoring" (default 1) is returned. A bad handle leaves both
// untouched and returns 0.
int __cdecl StartMonitoring(void* h, int a, int b, int c, int flags, int* first, int* second) {
    int result = static_cast<int>(Scenario().Number("start_monitoring", 1));
    SimLog("StartMonitoring %d %d %d %d -> %d", a, b, c, flags, result);
    if (!ValidInstance(h, "StartMonitoring"))
        return 0;
    if (first)
        *first = 1;
    if (second)
        *second = 0;
    return result;
}

// One table row: the identifier QueryInterface is asked for, the name "cpuid_missing" can match,
// and the function's address.
struct Operation {
    uint32_t id;
    const char* name;
    void* address;
};

// Stringizing fn keeps the name column equal to the function's own name.
#define KV_SIM_OP(id, fn) \
    { id, #fn, reinterpret_cast<void*>(&fn) }
// Hiding one Unused row by its identifier leaves the other Unused rows answered; hiding the name
// Unused hides them all.
const Operation kOperations[] = {
    KV_SIM_OP(0x39153865, NewInstance),
    KV_SIM_OP(0x77889464, DeleteInstance),
    KV_SIM_OP(0x53632642, InitLibrary),
    KV_SIM_OP(0x60420932, CloseLibrary),
    KV_SIM_OP(0x86280982, Refresh),
    KV_SIM_OP(0x13024368, GetLibraryVersion),
    KV_SIM_OP(0x74126687, Unused),
    KV_SIM_OP(0x70028077, Unused),
    KV_SIM_OP(0x36189448, Unused),
    KV_SIM_OP(0x63895059, Unused),
    KV_SIM_OP(0x20310671, Unused),
    KV_SIM_OP(0x03472558, AuxReading1),
    KV_SIM_OP(0x12802281, AuxReading2),
    KV_SIM_OP(0x09851369, Unused),
    KV_SIM_OP(0x09093128, Unused),
    KV_SIM_OP(0x28328427, GetProcessorCount),
    KV_SIM_OP(0x31841969, Unused),
    KV_SIM_OP(0x84245034, ClockReadDone),
    KV_SIM_OP(0x62408051, GetClockGenerator),
    KV_SIM_OP(0x38559281, SetClockGenerator),
    KV_SIM_OP(0x67022322, GetClockItemCount),
    KV_SIM_OP(0x09583275, GetClockItemKind),
    KV_SIM_OP(0x85990620, GetClockItemRatio),
    KV_SIM_OP(0x70685121, StartMonitoring),
    KV_SIM_OP(0x96517715, Unused),
};
#undef KV_SIM_OP

// True when the scenario's "cpuid_missing" names this operation (by name or by identifier).
bool IsMissing(const Operation& op) {
    // Words are comma-split and trimmed. A word matches the exact name or a number, decimal or
    // 0x-hex, equal to the id; a 32-bit id converts to double exactly. Example:
    // "GetClockGenerator, 0x38559281" hides GetClockGenerator and the SetClockGenerator row. The
    // scenario list is reread on every query.
    for (const std::string& word : Scenario().Words("cpuid_missing")) {
        double id = 0;
        if (word == op.name || (ParseSimNumber(word, id) && id == static_cast<double>(op.id)))
            return true;
    }
    return false;
}

}  // namespace

// Returns the address from the first row with this id that the scenario does not hide, else null.
// The log line appears only when "log_queries" is nonzero.
extern "C" __declspec(dllexport) void* __cdecl QueryInterface(uint32_t id) {
    void* answer = nullptr;
    for (const Operation& op : kOperations) {
        if (op.id == id && !IsMissing(op)) {
            answer = op.address;
            break;
        }
    }
    if (Scenario().Number("log_queries", 0) != 0)
        SimLog("QueryInterface 0x%08X%s", static_cast<unsigned>(id), answer ? "" : " -> none");
    return answer;
}

// Attaching loads the scenario and joins the shared generator state before any export can be
// called. HideSimExports acts on this module's export table, where QueryInterface is the only
// dllexport; any other "cpuid_missing" name only hides rows in kOperations.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ::DisableThreadLibraryCalls(instance);
        AttachSimModel(instance);
        HideSimExports(instance, Scenario().Words("cpuid_missing"));
    } else if (reason == DLL_PROCESS_DETACH) {
        DetachSimModel();
    }
    return TRUE;
}
