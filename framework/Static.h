// CStatic: the platform's static control as an attachable window.
#pragma once

#include "framework/Wnd.h"

class CStatic : public CWnd {
public:
    HBITMAP SetBitmap(HBITMAP bmp) { return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bmp); }
};
