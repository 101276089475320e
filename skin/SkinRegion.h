// SetSkinRegion: rounded corners for a skinned dialog, cut from magenta pixels in the corners of its skin.
#pragma once

#include "framework/Platform.h"

// Key colour of the holes: magenta.
constexpr COLORREF kSkinRegionKey = RGB(255, 0, 255);

// Gives `window` its client rectangle minus every magenta pixel of the four 10 x 10 corner squares of `skin`
// (a DC holding the window's skin at 0,0), then brings the window to the foreground.
void SetSkinRegion(HWND window, HDC skin);
