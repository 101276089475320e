// The folder of the running executable, without a trailing separator, from its full wide path.
#pragma once

#include <string>

// Handles paths of any length (the buffer grows until the whole path fits).
std::wstring ProgramPath();
std::wstring ProgramFolder();
