// The simulated processor both libraries describe: clock generators shared by the two libraries of one process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Processors beyond this many report no clock generator.
constexpr int kSimMaxProcessors = 16;

// Reads the scenario and joins the process's shared generator state; called when a library is attached.
void AttachSimModel(HMODULE module);
void DetachSimModel();

// The processor count the scenario asks for (may be anything, even negative, to test the caller).
int SimProcessorCount();
// Current and stock clock-generator frequency in MHz; 0 when the processor has no generator.
float SimGeneratorMHz(int processor);
float SimStockGeneratorMHz(int processor);
// The accepted range; 0 or less means the range is not reported.
float SimGeneratorLowMHz();
float SimGeneratorHighMHz();
// Sets a new generator frequency of one processor.
void SimStoreGeneratorMHz(int processor, float mhz);

// The clock items of a processor: their kinds and ratios, and the count the library reports.
std::vector<int> SimItemKinds(int processor);
std::vector<double> SimItemRatios(int processor);
int SimItemCount(int processor);

// Base clock of processor 0 now and at stock (generator / ratio of its kind-1 item), in MHz.
float SimBclkMHz();
float SimStockBclkMHz();
// How far processor 0 runs above stock: 0 at stock, 0.1 at +10 %.
double SimOverclock();
// Seconds since the model started: drives the slow drift of temperatures, voltages and the fan.
double SimSeconds();

// Makes GetProcAddress find none of the named exports of this module (scenario "missing" lists).
void HideSimExports(HMODULE module, const std::vector<std::string>& names);
