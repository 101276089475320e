// CCalTable: a dial gauge over the page skin: a needle picture turned about the dial centre and a digital
// readout of six digit cells and a decimal point.
#pragma once

#include "skin/SkinCtrl.h"

class CCalTable : public CSkinCtrl {
public:
    CCalTable() = default;

    // Loads the digit pictures and readout geometry of style 0, 1, 3 or 4; any other style changes nothing.
    void LoadDigits(int style);
    // Redraws the memory DC: background, readout, needle.
    void Render();

    Gdiplus::Image* m_pNeedle = nullptr;  // not owned; drawn pointing left at angle 0
    int m_nAngle = 0;                     // degrees, clockwise on screen: 0 left, 90 up, 180 right
    int m_nPivot = 0;                     // pixels from the needle's right end to its pivot
    double m_dValue = 0.0;                // shown with three decimals
    int m_nDigitX = 0;                    // left edge of the readout, pixels
    int m_nDigitY = 0;                    // top edge of the readout, pixels
    int m_nDigitAdvance = 0;              // one cell to the next, pixels
    int m_nDigitHeight = 0;               // cell height, pixels
    CBitmap m_bmpDigits[11];              // digits 0 to 9, then the decimal point

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawReadout();
    void DrawNeedle(int width, int height);
};
