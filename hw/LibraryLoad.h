// Loading the hardware libraries: by full path from known folders, never from the current directory.
#pragma once

#include "framework/Platform.h"

#include <string>

// Takes the current directory out of the process's library search order. Called first at start-up: the program
// runs elevated, and a library planted in the folder it was started from would run with its rights.
void HardenDllSearchPath();

// Loads the library at this full path; its own dependencies are looked for beside it first, then in the standard
// order (system folders, PATH). Null for a path that is not fully qualified or a library that cannot be loaded.
HMODULE LoadLibraryByFullPath(const std::wstring& path);

// "<system folder>\<fileName>", or an empty text when the system folder is not known.
std::wstring SystemFolderFile(const wchar_t* fileName);
