// The vertical level drawing and mouse rules shared by the two sliders (CSkinCal, CSkinCalYijian).
#pragma once

#include "framework/Platform.h"

struct LevelPictures {
    Gdiplus::Image* thumb = nullptr;  // null: a meter, which draws a two-row cap instead
    Gdiplus::Image* fill = nullptr;   // the level picture for the current enabled state; null draws no level
    Gdiplus::Image* track = nullptr;  // drawn first, whole, at 0,0
};

// Draws the level of `value` (0 to 100 percent of the height) into `dc`, whose picture is `height` rows high;
// the level picture sits at column fillX. The background must already be in `dc`.
void DrawLevel(HDC dc, int height, int value, int fillX, const LevelPictures& pictures);

// The value of a mouse position: 100 at the top, 0 at the bottom, positions outside clamped to the edges.
// -1 for a control without height.
int LevelFromMouseY(int y, int height);

// The one-key slider's five stops: 0, 33, 54, 79, 100.
int SnapToOneKeyStop(int raw);
