// The simulated processor model: scenario defaults, the shared generator state and export hiding.
#include "simhw/SimModel.h"

#include "simhw/SimScenario.h"

#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

// One block per process, named after the process id, so ZEB.dll sees what cpuidsdk.dll has set.
struct SharedState {
    volatile LONG state;  // 0 empty, 1 being filled, 2 ready
    // Floats held as their bit patterns in LONGs, so an Interlocked call replaces one whole; one
    // slot per processor up to kSimMaxProcessors.
    volatile LONG generatorBits[kSimMaxProcessors];
    // GetTickCount64 when the block was filled; SimSeconds counts from here, so both libraries
    // share one clock.
    LONGLONG startTick;
};

// When no shared block can be made, stores stay in this library's own copy and the other library
// does not see them.
SharedState g_local{};  // used when the shared block cannot be made
SharedState* g_shared = &g_local;
HANDLE g_mapping = nullptr;

constexpr double kDefaultGeneratorMHz = 100.0;
constexpr double kDefaultLowMHz = 90.0;
constexpr double kDefaultHighMHz = 150.0;
// Read one digit per character, giving kinds 2, 1, 3. Paired with kDefaultRatios, the kind-1 item
// has ratio 1.0, so the default base clock equals the 100 MHz generator.
const char kDefaultKinds[] = "2,1,3";
const double kDefaultRatios[] = {0.25, 1.0, 0.5};

// Copying the bytes keeps the exact float bits, which a numeric cast to LONG would round away.
LONG FloatBits(float f) {
    LONG bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float BitsFloat(LONG bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Example: processor 2 and "generator" give "processor.2.generator".
std::string ProcessorKey(int processor, const char* name) {
    return "processor." + std::to_string(processor) + "." + name;
}

// Lookup order is the per-processor key, then "generator", then 100. Example: generator=120 with
// processor.1.generator=130 gives 120 for processor 0 and 130 for processor 1; uncounted
// processors get 0.
float InitialGeneratorMHz(int processor) {
    if (processor < 0 || processor >= SimProcessorCount())
        return 0.0f;
    double all = Scenario().Number("generator", kDefaultGeneratorMHz);
    return static_cast<float>(Scenario().Number(ProcessorKey(processor, "generator"), all));
}

void FillState(SharedState* s) {
    // All kSimMaxProcessors slots are filled, so slots beyond the scenario's processor count start
    // at 0.
    for (int p = 0; p < kSimMaxProcessors; ++p)
        s->generatorBits[p] = FloatBits(InitialGeneratorMHz(p));
    s->startTick = static_cast<LONGLONG>(::GetTickCount64());
}

}  // namespace

void AttachSimModel(HMODULE module) {
    Scenario().Load(module);
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\KestrovaneSimHw-%lu", ::GetCurrentProcessId());
    // A paging-file mapping: when the other library has already made one with this name, this call
    // opens it instead. A new mapping starts zeroed, so state starts at 0.
    g_mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedState), name);
    void* view = g_mapping ? ::MapViewOfFile(g_mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedState)) : nullptr;
    if (view) {
        g_shared = static_cast<SharedState*>(view);
    } else {
        g_shared = &g_local;
        // The fallback is reset to empty so this library fills it itself below.
        g_local.state = 0;
    }
    // The first library of the process fills the block; both read the same scenario file.
    if (::InterlockedCompareExchange(&g_shared->state, 1, 0) == 0) {
        // Only the caller whose compare-exchange moved state from 0 to 1 fills the block; 2 then
        // publishes it.
        FillState(g_shared);
        ::InterlockedExchange(&g_shared->state, 2);
    }
    // A library that lost the race waits here until the filler publishes, so it never reads a
    // half-filled block.
    while (g_shared->state != 2)
        ::Sleep(0);
}

// Only a real view is unmapped. Each library closes its own handle, and the block lasts while the
// other library still holds its view or handle.
void DetachSimModel() {
    if (g_shared != &g_local)
        ::UnmapViewOfFile(g_shared);
    g_shared = &g_local;
    if (g_mapping)
        ::CloseHandle(g_mapping);
    g_mapping = nullptr;
}

int SimProcessorCount() {
    double n = Scenario().Number("processors", 1);
    // The range test also rejects NaN and infinities. A value inside is truncated toward zero, so
    // 2.9 gives 2.
    if (!(n > -2147483648.0 && n < 2147483647.0))
        return 0;
    return static_cast<int>(n);
}

float SimGeneratorMHz(int processor) {
    if (processor < 0 || processor >= kSimMaxProcessors)
        return 0.0f;
    // Reads the slot even for a processor past the scenario's count; such slots hold 0 unless a
    // store has changed them.
    return BitsFloat(g_shared->generatorBits[processor]);
}

float SimStockGeneratorMHz(int processor) {
    // Recomputed from the scenario each time, so stores never change the stock value.
    return InitialGeneratorMHz(processor);
}

float SimGeneratorLowMHz() {
    return static_cast<float>(Scenario().Number("generator_low", kDefaultLowMHz));
}

float SimGeneratorHighMHz() {
    return static_cast<float>(Scenario().Number("generator_high", kDefaultHighMHz));
}

void SimStoreGeneratorMHz(int processor, float mhz) {
    if (processor >= 0 && processor < kSimMaxProcessors)
        ::InterlockedExchange(&g_shared->generatorBits[processor], FloatBits(mhz));
}

// Lookup order is "processor.N.item_kinds", then "item_kinds", then the "2,1,3" default.
// Unparsable and non-finite entries become 0, and fractions are truncated, so 2.7 gives kind 2.
std::vector<int> SimItemKinds(int processor) {
    std::string key = ProcessorKey(processor, "item_kinds");
    if (!Scenario().Has(key))
        key = "item_kinds";
    std::vector<int> kinds;
    if (!Scenario().Has(key)) {
        for (const char* c = kDefaultKinds; *c; ++c)
            if (*c >= '0' && *c <= '9')
                kinds.push_back(*c - '0');
        return kinds;
    }
    for (double k : Scenario().Numbers(key))
        kinds.push_back(std::isfinite(k) ? static_cast<int>(k) : 0);
    return kinds;
}

// The same fallback order as the kinds list. Entries stay doubles, and unparsable ones read 0.
std::vector<double> SimItemRatios(int processor) {
    std::string key = ProcessorKey(processor, "item_ratios");
    if (!Scenario().Has(key))
        key = "item_ratios";
    if (!Scenario().Has(key))
        return std::vector<double>(std::begin(kDefaultRatios), std::end(kDefaultRatios));
    return Scenario().Numbers(key);
}

int SimItemCount(int processor) {
    // Defaults to the length of the kinds list, which is 3 with the default kinds. "item_count"
    // overrides it for all processors, and the per-processor key overrides that.
    double all = Scenario().Number("item_count", static_cast<double>(SimItemKinds(processor).size()));
    double n = Scenario().Number(ProcessorKey(processor, "item_count"), all);
    if (!(n > -2147483648.0 && n < 2147483647.0))
        return 0;
    return static_cast<int>(n);
}

namespace {
// The ratio of processor 0's kind-1 item; 1 when it has none, so the base clock is the generator itself.
double KindOneRatio() {
    std::vector<int> kinds = SimItemKinds(0);
    std::vector<double> ratios = SimItemRatios(0);
    // Entries pair by index up to the shorter list, and the first kind-1 entry with a positive
    // ratio wins. Example: kinds 2,1,3 with item_ratios=0.25,0.5,0.5 gives 0.5, so a 100 MHz
    // generator means a 200 MHz base clock.
    for (size_t i = 0; i < kinds.size() && i < ratios.size(); ++i)
        if (kinds[i] == 1 && ratios[i] > 0)
            return ratios[i];
    return 1.0;
}
}  // namespace

float SimBclkMHz() {
    return static_cast<float>(SimGeneratorMHz(0) / KindOneRatio());
}

float SimStockBclkMHz() {
    return static_cast<float>(SimStockGeneratorMHz(0) / KindOneRatio());
}

double SimOverclock() {
    double stock = SimStockBclkMHz();
    double now = SimBclkMHz();
    if (!(stock > 0) || !std::isfinite(now))
        return 0.0;
    // Example: stock 100 MHz and now 110 gives 0.1. A stock of 0 or less, or a non-finite current
    // value, gives 0.
    return now / stock - 1.0;
}

double SimSeconds() {
    // The subtraction is signed, and the start tick comes from the shared block, so both libraries
    // report the same time.
    return static_cast<double>(static_cast<LONGLONG>(::GetTickCount64()) - g_shared->startTick) / 1000.0;
}

// Walks this module's PE export directory: each exported name is matched against the list, and its
// entry in the function address table is found through the name-ordinal table. The entry's page is
// made writable only around the write, and a failed VirtualProtect leaves the export visible.
void HideSimExports(HMODULE module, const std::vector<std::string>& names) {
    if (names.empty())
        return;
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (!dir.VirtualAddress)
        return;
    auto* exports = reinterpret_cast<IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto* nameRvas = reinterpret_cast<DWORD*>(base + exports->AddressOfNames);
    auto* ordinals = reinterpret_cast<WORD*>(base + exports->AddressOfNameOrdinals);
    auto* functions = reinterpret_cast<DWORD*>(base + exports->AddressOfFunctions);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        const char* name = reinterpret_cast<const char*>(base + nameRvas[i]);
        for (const std::string& hidden : names) {
            if (hidden != name)
                continue;
            // An export whose address is 0 is one the loader does not hand out.
            DWORD* slot = &functions[ordinals[i]];
            DWORD old = 0;
            if (::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) {
                *slot = 0;
                ::VirtualProtect(slot, sizeof *slot, old, &old);
            }
        }
    }
}
