// Loading the hardware libraries: only by full path from the program's own folder, never by a search.
#pragma once

#include "framework/Platform.h"

#include <string>

// Takes the current directory and PATH out of the process's library search order. Called first at start-up:
// the program runs elevated, and a library planted in a searched folder would run with its rights.
void HardenDllSearchPath();

// Loads the library at this full path; its own dependencies are looked for beside it and in the system folder.
// Null for a path that is not fully qualified or a library that cannot be loaded.
HMODULE LoadLibraryByFullPath(const std::wstring& path);
