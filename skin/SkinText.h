// CSkinText: a one-line label drawn over the page skin, right-aligned and vertically centred.
#pragma once

#include "skin/SkinCtrl.h"

class CSkinText : public CSkinCtrl {
public:
    CSkinText() = default;

    // Not owned; null = the stock SYSTEM_FONT. Hosts give every label the application's shared text font.
    CFont* m_pFont = nullptr;
    COLORREF m_crText = RGB(90, 90, 90);

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // Everything is redone on each paint: background, then the window text.
    void RenderText();
};
