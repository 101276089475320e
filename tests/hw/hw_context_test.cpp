// The hardware context against the simulated libraries, each case in a temporary program folder of its own:
// what the readings hold after detection, what reached the hardware (the libraries' call log), and release.
#include "framework/ProgramFolder.h"
#include "tests/hw/ProbeFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The test adds a prefix to key before reading it, for example "s." for values written by
// "dump:s".
struct Expect {
    const char* key;
    // A number ("100", "-1"), a number with a tolerance ("~1.2/0.01"), or an exact text. "{folder}" stands
    // for the temporary program folder.
    const char* value;
};

// name becomes the test's name; libraries picks which simulated libraries are copied; scenario is
// written to simhw-scenario.txt as it stands.
struct ReadingsCase {
    const char* name;
    Libraries libraries;
    const char* scenario;
    std::vector<Expect> expect;
};

// Every board reading with no board library answering: numbers are -1 and texts are empty.
const std::vector<Expect> kAllBoardMissing = {
    {"manuf", "-1"}, {"corevolt", "-1"}, {"memvolt", "-1"}, {"fan", "-1"},   {"coremhz", "-1"},
    {"bclk", "-1"},  {"defcore", "-1"},  {"defbclk", "-1"}, {"temp2", "-1"}, {"cputemp", "-1"},
    {"temp3", "-1"}, {"name", ""},       {"spec", ""},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ReadingsCase& c, std::ostream* out) {
    *out << c.name;
}

// Appends b to a copy of a, so a case can add kAllBoardMissing to its own expectations.
std::vector<Expect> Join(std::vector<Expect> a, const std::vector<Expect>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Cases with an empty scenario use the simulated libraries' defaults. In default_desktop those are
// generator 100, range 90 to 150, and 3400 MHz.
const ReadingsCase kReadingsCases[] = {
    {"default_desktop",
     Libraries::Both,
     "",
     {{"ready", "1"},
      {"measured", "100"},
      {"processor", "0"},
      {"low", "90"},
      {"high", "150"},
      {"gen", "100"},
      {"stock", "100"},
      {"manuf", "1"},
      {"corevolt", "~1.2/0.01"},
      {"memvolt", "~1.5/0.01"},
      {"fan", "~1450/50"},
      {"coremhz", "3400"},
      {"bclk", "100"},
      {"defcore", "3.4"},
      {"defbclk", "100"},
      {"cputemp", "~37/3.5"},
      {"temp2", "~31/1"},
      {"temp3", "~44/2"},
      {"name", "Simulated Quad-Core Processor @ 3.40GHz"},
      {"spec", "SIM64 Family 6 Model 58 Stepping 9"},
      {"status", "Library status OK - Version 1.0.0.0"},
      {"folder", "{folder}"},
      {"worker", "running"},
      {"settings", "loaded"}}},
    {"only_cpuid_present", Libraries::CpuidOnly, "",
     Join({{"ready", "1"}, {"measured", "100"}, {"gen", "100"}, {"low", "90"}, {"high", "150"}}, kAllBoardMissing)},
    {"both_absent", Libraries::None, "",
     Join({{"ready", "1"},
           {"measured", "-1"},
           {"processor", "-1"},
           {"low", "-1"},
           {"high", "-1"},
           {"gen", "-1"},
           {"stock", "-1"},
           {"status", "Library {folder}\\cpuidsdk.dll not found"},
           {"worker", "stopped"},
           {"settings", "loaded"}},
          kAllBoardMissing)},
    {"only_board_present",
     Libraries::BoardOnly,
     "",
     {{"measured", "-1"},
      {"gen", "-1"},
      {"bclk", "100"},
      {"name", "Simulated Quad-Core Processor @ 3.40GHz"},
      {"status", "Library {folder}\\cpuidsdk.dll not found"}}},
    // Processor temperature: which sensor comes first, and the per-core fallback.
    {"desktop_asks_sensor_0_first", Libraries::Both, "desktop=1\nsensor.0=50\nsensor.4=33\n", {{"cputemp", "50"}}},
    {"desktop_falls_back_to_sensor_4", Libraries::Both, "desktop=1\nsensor.0=0\nsensor.4=45\n", {{"cputemp", "45"}}},
    {"notebook_asks_sensor_4_first", Libraries::Both, "desktop=0\nsensor.0=50\nsensor.4=33\n", {{"cputemp", "33"}}},
    {"notebook_falls_back_to_sensor_0", Libraries::Both, "desktop=0\nsensor.0=50\nsensor.4=-1\n", {{"cputemp", "50"}}},
    {"per_core_highest",
     Libraries::Both,
     "sensor.0=0\nsensor.4=0\nsensor.32=4\nsensor.33=40\nsensor.34=52\nsensor.35=47\nsensor.36=38\nsensor.37=90\n",
     {{"cputemp", "52"}}},
    {"per_core_count_below_one",
     Libraries::Both,
     "sensor.0=0\nsensor.4=0\nsensor.32=0.9\nsensor.33=60\n",
     {{"cputemp", "0"}}},
    {"per_core_count_huge_is_capped",
     Libraries::Both,
     "cores=2\nsensor.0=0\nsensor.4=0\nsensor.32=1e30\nsensor.33=40\nsensor.34=52\n",
     {{"cputemp", "52"}}},
    {"per_core_count_nan",
     Libraries::Both,
     "sensor.0=-1\nsensor.4=-1\nsensor.32=nan\nsensor.33=60\n",
     {{"cputemp", "-1"}}},
    {"non_finite_board_floats",
     Libraries::Both,
     "core_volt=nan\nmemory_volt=-inf\ncurrent_bclk=inf\ncurrent_core_mhz=nan\nsensor.16=nan\n"
     "default_core_ghz=nan\ndefault_bclk=-inf\nsensor.2=inf\nsensor.3=nan\nsensor.0=inf\nsensor.4=41\n",
     {{"corevolt", "-1"},
      {"memvolt", "-1"},
      {"bclk", "-1"},
      {"coremhz", "-1"},
      {"fan", "-1"},
      {"defcore", "-1"},
      {"defbclk", "-1"},
      {"temp2", "-1"},
      {"temp3", "-1"},
      {"cputemp", "41"}}},
    // Clock generator and clock items.
    {"non_finite_generator",
     Libraries::Both,
     "generator=nan\n",
     {{"measured", "-1"}, {"gen", "-1"}, {"stock", "-1"}, {"low", "90"}, {"high", "150"}}},
    {"generator_zero_is_not_latched_as_stock",
     Libraries::Both,
     "generator=0\n",
     {{"measured", "-1"}, {"gen", "0"}, {"stock", "-1"}}},
    {"ratio_overflowing_to_infinity", Libraries::Both, "item_ratios=0.25,1e-44,0.5\n", {{"measured", "-1"}}},
    {"non_finite_ratio", Libraries::Both, "item_ratios=0.25,nan,0.5\n", {{"measured", "-1"}}},
    {"no_range_from_generator",
     Libraries::Both,
     "generator=133\nitem_ratios=0.25,1.33,0.5\ngenerator_low=0\ngenerator_high=0\n",
     {{"measured", "~100/0.001"}, {"low", "~75/0.001"}, {"high", "~150/0.001"}, {"gen", "133"}}},
    {"range_from_a_huge_measured_clock_overflows_to_none",
     Libraries::Both,
     "generator=3e38\nitem_ratios=0.25,1,0.5\ngenerator_low=0\ngenerator_high=0\n",
     {{"measured", "~3e38/1e33"}, {"low", "~2.25e38/1e33"}, {"high", "-1"}}},
    {"range_low_100_high_0",
     Libraries::Both,
     "generator_low=100\ngenerator_high=0\n",
     {{"measured", "100"}, {"low", "75"}, {"high", "150"}}},
    {"range_not_finite", Libraries::Both, "generator_low=nan\ngenerator_high=inf\n", {{"low", "75"}, {"high", "150"}}},
    {"later_processor_kind_1_wins",
     Libraries::Both,
     "processors=2\nprocessor.1.item_ratios=0.25,2,0.5\n",
     {{"measured", "50"}, {"gen", "100"}}},
    {"processor_without_generator_is_skipped",
     Libraries::Both,
     "processors=2\nprocessor.1.generator=0\nprocessor.1.item_ratios=0.25,2,0.5\n",
     {{"measured", "100"}}},
    {"huge_counts_are_capped",
     Libraries::Both,
     "processors=1000000000\nitem_count=2000000000\n",
     {{"measured", "100"}, {"gen", "100"}}},
    // Identifiers the SDK does not answer, and the status text.
    {"missing_clock_generator",
     Libraries::Both,
     "cpuid_missing=GetClockGenerator\n",
     {{"measured", "-1"},
      {"gen", "-1"},
      {"stock", "-1"},
      {"processor", "0"},
      {"low", "-0.75"},
      {"high", "-1.5"},
      {"status", "Library status OK - Version 1.0.0.0"}}},
    {"missing_clock_items",
     Libraries::Both,
     "cpuid_missing=GetClockItemKind,0x85990620\n",
     {{"measured", "-1"}, {"gen", "100"}, {"low", "90"}, {"high", "150"}}},
    {"missing_processor_count",
     Libraries::Both,
     "cpuid_missing=GetProcessorCount\n",
     {{"measured", "-1"}, {"gen", "100"}, {"stock", "100"}}},
    {"version_parts_in_order",
     Libraries::Both,
     "version=1.2.3.4\n",
     {{"status", "Library status OK - Version 1.2.3.4"}}},
    {"missing_version",
     Libraries::Both,
     "cpuid_missing=GetLibraryVersion\n",
     {{"status", "Library status OK - Version 0.0.0.0"}}},
    {"init_fails_monitoring_still_starts",
     Libraries::Both,
     "init_library=0\n",
     {{"status", "Library init error"}, {"worker", "running"}, {"measured", "100"}}},
    {"missing_init",
     Libraries::Both,
     "cpuid_missing=InitLibrary\n",
     {{"status", "Library init error"}, {"worker", "running"}}},
    {"missing_query_interface",
     Libraries::Both,
     "cpuid_missing=QueryInterface\n",
     {{"status", "Library init error"},
      {"worker", "stopped"},
      {"measured", "-1"},
      {"gen", "-1"},
      {"processor", "0"},
      {"low", "-0.75"},
      {"high", "-1.5"},
      {"bclk", "100"}}},
    {"missing_start_monitoring",
     Libraries::Both,
     "cpuid_missing=StartMonitoring\n",
     {{"worker", "stopped"}, {"status", "Library status OK - Version 1.0.0.0"}}},
    {"monitoring_refused", Libraries::Both, "start_monitoring=0\n", {{"worker", "stopped"}}},
    // Board library texts and exports.
    {"gbk_name",
     Libraries::Both,
     "name=\\xD6\\xD0\\xCE\\xC4\\xB4\\xA6\\xC0\\xED\\xC6\\xF7 X9\n",
     {{"name", "中文处理器 X9"}}},
    {"empty_name", Libraries::Both, "name=\nspec=\n", {{"name", ""}, {"spec", ""}}},
    {"missing_board_exports",
     Libraries::Both,
     "zeb_missing=ZEBGetCPUName,ZEBIsDeskTop,ZEBGetCPUCoreVolt,ZEBGetCPUManufID\nsensor.0=50\nsensor.4=33\n",
     {{"name", ""},
      {"corevolt", "-1"},
      {"manuf", "-1"},
      {"cputemp", "33"},
      {"bclk", "100"},
      {"spec", "SIM64 Family 6 Model 58 Stepping 9"}}},
    {"missing_sensor_export",
     Libraries::Both,
     "zeb_missing=ZEBGetDevTemperature\n",
     {{"cputemp", "-1"}, {"fan", "-1"}, {"temp2", "-1"}, {"temp3", "-1"}, {"corevolt", "~1.2/0.01"}}},
};

// The search resumes after the inserted text, so a replacement that itself contains the pattern is
// not replaced again. For example, "Library {folder}\\cpuidsdk.dll not found" gets the folder's
// UTF-8 path.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// An expectation takes one of three forms. "~1.2/0.01" passes if the reading is within 0.01 of
// 1.2. A text strtod reads whole, such as "-0.75" or "3.4", is compared as a float. Anything else,
// such as "running" or "", must match the text exactly.
void CheckValue(const ProbeRun& run, const std::string& key, const std::string& expected, const std::string& folder) {
    std::string want = Replace(expected, "{folder}", folder);
    std::string got = run.Value(key);
    if (!want.empty() && want[0] == '~') {
        size_t slash = want.find('/');
        // substr(1, slash - 1) takes the text between '~' and '/'. For "~1450/50" that is centre
        // 1450 with tolerance 50.
        double centre = std::atof(want.substr(1, slash - 1).c_str());
        double tolerance = std::atof(want.substr(slash + 1).c_str());
        EXPECT_NEAR(run.Number(key), centre, tolerance) << key << " = " << got;
        return;
    }
    char* end = nullptr;
    double number = std::strtod(want.c_str(), &end);
    if (!want.empty() && end && *end == '\0')
        EXPECT_FLOAT_EQ(run.Number(key), static_cast<float>(number)) << key << " = " << got;
    else
        EXPECT_EQ(got, want) << key;
}

class ReadingsTest : public ::testing::TestWithParam<ReadingsCase> {};

// Every case gets its own folder and scenario and runs the same three probe commands: detect, dump
// the readings with prefix "s", then release.
TEST_P(ReadingsTest, AfterDetection) {
    const ReadingsCase& c = GetParam();
    ProbeFolder folder(L"", c.libraries);
    folder.WriteScenario(c.scenario);
    ProbeRun run = folder.Run({L"detect", L"dump:s", L"release"});
    ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
    EXPECT_EQ(run.exitCode, 0u);
    // ready and end must be 1 whatever the scenario, including when both libraries are absent.
    EXPECT_EQ(run.Value("ready"), "1");
    EXPECT_EQ(run.Value("end"), "1");
    for (const Expect& e : c.expect)
        CheckValue(run, std::string("s.") + e.key, e.value, folder.PathUtf8());
    // No call logged by the simulated libraries may start with "Unused".
    EXPECT_EQ(run.FindCall("Unused"), -1);
    // No logged call may carry the text "bad instance handle", whatever the scenario.
    for (const std::string& call : run.calls)
        EXPECT_EQ(call.find("bad instance handle"), std::string::npos) << call;
}

// The generator returns each case's name, so the test list shows names such as
// "Scenarios/ReadingsTest.AfterDetection/default_desktop".
INSTANTIATE_TEST_SUITE_P(Scenarios,
                         ReadingsTest,
                         ::testing::ValuesIn(kReadingsCases),
                         [](const ::testing::TestParamInfo<ReadingsCase>& info) { return info.param.name; });

// These are the limits the ANSI conversion test shows. 511 bytes fit with the NUL and are kept,
// while 600 bytes do not fit and the name becomes empty.
TEST(HardwareContextTest, NameOf600BytesGivesEmptyTextAnd511BytesAreKept) {
    ProbeFolder folder;
    folder.WriteScenario("name=" + std::string(600, 'A') + "\nspec=" + std::string(511, 'B') + "\n");
    ProbeRun run = folder.Run({L"detect", L"dump:s", L"release"});
    ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
    EXPECT_EQ(run.Value("s.name"), "");
    EXPECT_EQ(run.Value("s.spec"), std::string(511, 'B'));
}

// The file mixes LF and CRLF line ends and closes one ITEM on the same line as RECORDLIST. The
// BCLK values must still come back in file order.
TEST(HardwareContextTest, DetectionLoadsSettingsAndRecords) {
    ProbeFolder folder;
    HANDLE file = ::CreateFileW((folder.Path() + L"\\RecordList.xml").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const char xml[] =
        "<RECORDLIST>\n<ITEM>\r\n<BCLK>100.0</BCLK>\r\n</ITEM>\n<ITEM>\r\n<BCLK>133.5</BCLK>\r\n"
        "</ITEM></RECORDLIST>\r\n";
    DWORD written = 0;
    ::WriteFile(file, xml, sizeof xml - 1, &written, nullptr);
    ::CloseHandle(file);
    ProbeRun run = folder.Run({L"detect", L"dump:s", L"release"});
    ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
    EXPECT_EQ(run.Value("s.records"), "100.0,133.5");
    EXPECT_EQ(run.Value("s.settings"), "loaded");
}

// The generator clock was 100 at detection, and the stock value latched then must stay 100 after
// applying 110.
TEST(HardwareContextTest, ApplyReachesTheGeneratorAndTheStockFrequencyStays) {
    ProbeFolder folder;
    ProbeRun run = folder.Run({L"detect", L"dump:before", L"apply=110", L"read", L"dump:after", L"release"});
    ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
    ASSERT_EQ(run.Value("apply"), "1");
    EXPECT_FLOAT_EQ(run.Number("before.gen"), 100.0f);
    EXPECT_FLOAT_EQ(run.Number("after.gen"), 110.0f);
    EXPECT_FLOAT_EQ(run.Number("after.stock"), 100.0f);
    EXPECT_FLOAT_EQ(run.Number("after.measured"), 110.0f);
    // The board library sees the same processor: its current clocks follow, its default clocks stay.
    EXPECT_FLOAT_EQ(run.Number("after.bclk"), 110.0f);
    // The default 3400 MHz at a 100 clock means a multiplier of 34. At 110 that gives 34 × 110 =
    // 3740.
    EXPECT_FLOAT_EQ(run.Number("after.coremhz"), 3740.0f);
    EXPECT_FLOAT_EQ(run.Number("after.defbclk"), 100.0f);
    EXPECT_FLOAT_EQ(run.Number("after.defcore"), 3.4f);
    EXPECT_GT(run.Number("after.cputemp"), run.Number("before.cputemp"));
    ASSERT_EQ(run.CountCalls("SetClockGenerator"), 1);
    // The whole logged line is compared, so both the arguments passed and the answer 1 are fixed.
    EXPECT_EQ(run.calls[run.FindCall("SetClockGenerator")], "SetClockGenerator 0 110.000 10.000 -> 1");
}

// Each refused target makes the probe write an "apply=0" line, and none may reach the library.
TEST(HardwareContextTest, ApplyRefusesTargetsThatAreNotFiniteAndAbove0) {
    ProbeFolder folder;
    ProbeRun run = folder.Run({L"detect", L"apply=nan", L"apply=inf", L"apply=0", L"apply=-5", L"release"});
    ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
    int refused = 0;
    // The lines are counted because the values map keeps only the last "apply" entry.
    for (const std::string& line : run.lines)
        refused += line == "apply=0";
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(run.CountCalls("SetClockGenerator"), 0);
}

TEST(HardwareContextTest, ApplyOutsideTheRangeOrAnswered2IsAFailure) {
    {
        ProbeFolder folder;
        // 200 lies above the default range's high end of 150, so the apply is refused and the
        // generator stays at 100.
        ProbeRun run = folder.Run({L"detect", L"apply=200", L"read", L"dump:s", L"release"});
        ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
        EXPECT_EQ(run.Value("apply"), "0");
        EXPECT_FLOAT_EQ(run.Number("s.gen"), 100.0f);
    }
    {
        ProbeFolder folder;
        folder.WriteScenario("set_result=2\n");
        ProbeRun run = folder.Run({L"detect", L"apply=110", L"release"});
        ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
        EXPECT_EQ(run.Value("apply"), "0");
        // The library's answer of 2 counts as a failure even though the call reached it.
        EXPECT_EQ(run.calls[run.FindCall("SetClockGenerator")], "SetClockGenerator 0 110.000 10.000 -> 2");
    }
    {
        // With no clock library there is nothing to apply to, so the apply fails.
        ProbeFolder folder(L"", Libraries::BoardOnly);
        ProbeRun run = folder.Run({L"detect", L"apply=110", L"release"});
        ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
        EXPECT_EQ(run.Value("apply"), "0");
    }
}

// Each read of the clock items logs one "ClockReadDone 0". Detection's read and the re-read
// therefore make two.
TEST(HardwareContextTest, ReReadAsksForTheClockItemsAgain) {
    ProbeFolder folder;
    ProbeRun run = folder.Run({L"detect", L"reread", L"release"});
    ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
    // One from the start-up read, one from the re-read.
    EXPECT_EQ(run.CountCalls("ClockReadDone 0"), 2);
}

TEST(HardwareContextTest, DetectionAndReleaseCallTheLibrariesInOrder) {
    ProbeFolder folder;
    ProbeRun run = folder.Run({L"detect", L"release"});
    ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
    const std::vector<std::string> sequence = {
        "NewInstance",     "InitLibrary",     "GetLibraryVersion", "StartMonitoring 0 0 0 416 -> 1",
        "ZEBInitSDK -> 1", "ClockReadDone 0", "CloseLibrary",      "DeleteInstance",
        "ZEBCloseSDK"};
    int at = 0;
    for (const std::string& step : sequence) {
        // Each step is searched from the index of the previous one, so the steps must appear in
        // this order. Other calls may lie between them.
        at = run.FindCall(step, at);
        ASSERT_GE(at, 0) << step << " missing or out of order";
    }
    // The board library's close comes last, after the clock library is closed and its instance
    // deleted.
    EXPECT_EQ(run.calls.back(), "ZEBCloseSDK");
    std::string init = run.calls[run.FindCall("InitLibrary")];
    // InitLibrary receives the program folder and the library file name as separate quoted texts,
    // followed by its answer.
    EXPECT_EQ(init, "InitLibrary \"" + folder.PathUtf8() + "\" \"cpuidsdk.dll\" -> 1");
}

// With log_queries=1, the simulated library logs each QueryInterface with its identifier. The
// vector comparison requires exactly these 25 identifiers in this order, with no extra ones.
TEST(HardwareContextTest, OperationsAreRequestedInSlotOrderWith13Before12) {
    ProbeFolder folder;
    folder.WriteScenario("log_queries=1\n");
    ProbeRun run = folder.Run({L"detect", L"release"});
    ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
    std::vector<std::string> queries;
    for (const std::string& call : run.calls)
        if (call.compare(0, 15, "QueryInterface ") == 0)
            queries.push_back(call.substr(15));
    const std::vector<std::string> expected = {"0x39153865", "0x77889464", "0x53632642", "0x60420932", "0x86280982",
                                               "0x13024368", "0x74126687", "0x70028077", "0x36189448", "0x63895059",
                                               "0x20310671", "0x12802281", "0x03472558", "0x09851369", "0x09093128",
                                               "0x28328427", "0x31841969", "0x84245034", "0x62408051", "0x38559281",
                                               "0x67022322", "0x09583275", "0x85990620", "0x70685121", "0x96517715"};
    EXPECT_EQ(queries, expected);
}

// Each Refresh takes 400 ms. A 3800 ms sleep covers at least two refreshes of the worker, and
// release must then come back well under 2000 ms.
TEST(HardwareContextTest, WorkerRefreshesUntilReleaseWhichTakesAtMostOneRefresh) {
    ProbeFolder folder;
    folder.WriteScenario("refresh_delay_ms=400\n");
    ProbeRun run = folder.Run({L"detect", L"sleep=3800", L"release"});
    ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
    EXPECT_GE(run.CountCalls("Refresh"), 2);
    // Release waits for a Refresh in progress, never for the rest of the 3000 ms period.
    EXPECT_LT(run.Number("release_ms"), 2000.0f);
    int close = run.FindCall("CloseLibrary");
    ASSERT_GE(close, 0);
    // No Refresh may be logged after CloseLibrary, so the worker has stopped before the library
    // closes.
    EXPECT_EQ(run.FindCall("Refresh", close), -1) << "Refresh after the library was closed";
}

// Release comes at once, possibly while the worker is inside its first 300 ms Refresh. It must
// wait that out and not Refresh after the close.
TEST(HardwareContextTest, ReleaseRightAfterDetectionWaitsForTheWorker) {
    ProbeFolder folder;
    folder.WriteScenario("refresh_delay_ms=300\n");
    ProbeRun run = folder.Run({L"detect", L"release"});
    ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
    EXPECT_EQ(run.exitCode, 0u);
    int close = run.FindCall("CloseLibrary");
    ASSERT_GE(close, 0);
    EXPECT_EQ(run.FindCall("Refresh", close), -1);
    for (const std::string& call : run.calls)
        EXPECT_EQ(call.find("bad instance handle"), std::string::npos) << call;
}

// Without libraries the worker never runs, so release has nothing to wait for and must take under
// 1000 ms.
TEST(HardwareContextTest, ReleaseWithoutLibrariesDoesNotWait) {
    ProbeFolder folder(L"", Libraries::None);
    ProbeRun run = folder.Run({L"detect", L"dump:s", L"release"});
    ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
    EXPECT_EQ(run.Value("s.worker"), "stopped");
    EXPECT_LT(run.Number("release_ms"), 1000.0f);
}

// init_delay_ms holds up detection. "detect-nowait" returns without waiting, so release starts
// while detection is still running. The board init must still be logged before CloseLibrary.
TEST(HardwareContextTest, ReleaseWhileDetectionRunsWaitsForIt) {
    ProbeFolder folder;
    folder.WriteScenario("init_delay_ms=1000\n");
    ProbeRun run = folder.Run({L"detect-nowait", L"release"});
    ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
    EXPECT_EQ(run.exitCode, 0u);
    int init = run.FindCall("ZEBInitSDK");
    int close = run.FindCall("CloseLibrary");
    ASSERT_GE(init, 0);
    ASSERT_GE(close, 0);
    EXPECT_LT(init, close);
    EXPECT_EQ(run.calls.back(), "ZEBCloseSDK");
}

// Libraries are taken from the program's folder by full path only: not from the current directory, not
// through PATH.
TEST(HardwareContextTest, LibrariesOutsideTheProgramFolderAreNotLoaded) {
    ProbeFolder program(L"", Libraries::None);
    ProbeFolder elsewhere(L"-elsewhere", Libraries::Both);
    // 32768 wide characters is the largest size of an environment variable. On success, n excludes
    // the terminating NUL.
    wchar_t oldPath[32768];
    DWORD n = ::GetEnvironmentVariableW(L"PATH", oldPath, 32768);
    // The folder holding full libraries is put first on PATH and is also the probe's current
    // directory. The status must still report the library missing from the program folder.
    std::wstring path = elsewhere.Path() + L";" + std::wstring(oldPath, n);
    ::SetEnvironmentVariableW(L"PATH", path.c_str());
    ProbeRun run = program.Run({L"detect", L"dump:s", L"release"}, elsewhere.Path());
    ::SetEnvironmentVariableW(L"PATH", std::wstring(oldPath, n).c_str());
    ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
    EXPECT_EQ(run.Value("s.status"), "Library " + program.PathUtf8() + "\\cpuidsdk.dll not found");
    EXPECT_EQ(run.Value("s.name"), "");
    EXPECT_FLOAT_EQ(run.Number("s.bclk"), -1.0f);
    // The other folder's libraries were never loaded, so no call log was written there.
    EXPECT_TRUE(elsewhere.ReadCalls().empty());
}

// The folder name holds printf-style sequences. The status text, the folder reading and the
// InitLibrary line must carry them unchanged.
TEST(HardwareContextTest, PercentSignsInTheFolderNameAreCopiedUnchanged) {
    {
        ProbeFolder folder(L"-100%s%d%n%%");
        ProbeRun run = folder.Run({L"detect", L"dump:s", L"release"});
        ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
        EXPECT_EQ(run.Value("s.status"), "Library status OK - Version 1.0.0.0");
        EXPECT_EQ(run.Value("s.folder"), folder.PathUtf8());
        EXPECT_EQ(run.calls[run.FindCall("InitLibrary")],
                  "InitLibrary \"" + folder.PathUtf8() + "\" \"cpuidsdk.dll\" -> 1");
    }
    {
        ProbeFolder folder(L"-100%s%d%n%%", Libraries::None);
        ProbeRun run = folder.Run({L"detect", L"dump:s", L"release"});
        ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
        EXPECT_EQ(run.Value("s.status"), "Library " + folder.PathUtf8() + "\\cpuidsdk.dll not found");
    }
}

// Auto-start writes the program's path and " /start"; a path with a space is quoted, or Windows would start
// another program at logon (the part before the space).
TEST(HardwareContextTest, AutoStartQuotesAProgramPathWithSpacesOnly) {
    for (const wchar_t* namePart : {L"-plain", L" with spaces"}) {
        ProbeFolder folder(namePart);
        ProbeRun run = folder.Run({L"autostart=1"});
        ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
        const std::wstring exe = folder.Path() + L"\\kv_hw_probe.exe";
        // Only the name part beginning with a space puts a space into the path, so only that path
        // is quoted. " /start" follows either way.
        const std::wstring expected = (std::wstring(namePart)[0] == L' ' ? L"\"" + exe + L"\"" : exe) + L" /start";
        HKEY key = nullptr;
        // The probe writes a value under this Run key. The test needs write access as well, to
        // delete the value afterwards.
        ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                                  KEY_READ | KEY_WRITE, &key),
                  ERROR_SUCCESS);
        wchar_t data[1024] = {};
        // The buffer starts zeroed and the size leaves room for one wide character, so the text
        // read back always ends in a NUL.
        DWORD bytes = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        EXPECT_EQ(::RegQueryValueExW(key, L"Kestrovane", nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(ToUtf8(data), ToUtf8(expected));
        ::RegDeleteValueW(key, L"Kestrovane");
        ::RegCloseKey(key);
    }
}

// A vendor library's own dependencies are found beside it or on PATH, as the standard order has it, but never in
// the current directory. Each case runs in a probe of its own, so that every load starts from nothing.
TEST(LibraryLoadTest, DependenciesAreFoundBesideTheLibraryOrOnPathButNotInTheCurrentDirectory) {
    // folder holds the outer library and is its "beside the library" place. other is a separate
    // folder used as PATH entry or current directory.
    ProbeFolder folder(L"", Libraries::None);
    ProbeFolder other(L"-other", Libraries::None);
    // The two test libraries come from the testdeps folder beside the build's bin folder.
    const std::wstring deps = ProgramFolder() + L"\\..\\testdeps\\";
    const std::wstring library = folder.Path() + L"\\kv_dep_outer.dll";
    ASSERT_TRUE(::CopyFileW((deps + L"kv_dep_outer.dll").c_str(), library.c_str(), FALSE));
    wchar_t savedPath[32767];
    const DWORD pathLength = ::GetEnvironmentVariableW(L"PATH", savedPath, 32767);
    ASSERT_GT(pathLength, 0u);

    // where labels the case. innerFolder receives the dependency, onPath puts that folder on PATH,
    // and inCurrentDirectory makes it the probe's current directory. loads is the probe's expected
    // "loadlib" value.
    struct Case {
        const char* where;
        const ProbeFolder& innerFolder;
        bool onPath;
        bool inCurrentDirectory;
        const char* loads;
    } cases[] = {
        {"current directory", other, false, true, "0"},
        {"PATH", other, true, false, "1"},
        {"beside the library", folder, false, false, "1"},
    };
    for (const Case& c : cases) {
        // The dependency is copied in for each case and deleted after it, so only one place holds
        // it at a time.
        const std::wstring inner = c.innerFolder.Path() + L"\\kv_dep_inner.dll";
        ASSERT_TRUE(::CopyFileW((deps + L"kv_dep_inner.dll").c_str(), inner.c_str(), FALSE));
        if (c.onPath)
            ::SetEnvironmentVariableW(L"PATH", (c.innerFolder.Path() + L";" + savedPath).c_str());
        // loadlib names the outer library by full path. other becomes the current directory only
        // in the first case, where the load must fail.
        ProbeRun run = folder.Run({L"loadlib=" + library}, c.inCurrentDirectory ? c.innerFolder.Path() : L"");
        ::SetEnvironmentVariableW(L"PATH", savedPath);
        ASSERT_TRUE(run.finished) << "CreateProcessW error " << run.startError;
        EXPECT_EQ(run.Value("loadlib"), c.loads) << c.where;
        ::DeleteFileW(inner.c_str());
    }
}

}  // namespace
