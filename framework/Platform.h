// The platform headers every part of the program includes: Win32, common controls, shell and GDI+.
#pragma once

#include <windows.h>
#include <windowsx.h>
#undef SubclassWindow  // windowsx.h macros that collide with the framework's method names
#undef SubclassDialog
#include <commctrl.h>
#include <objidl.h>
#include <shellapi.h>

// GDI+'s headers use min and max unqualified; NOMINMAX removes the macros, so give them the standard ones.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>
