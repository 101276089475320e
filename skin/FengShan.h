// CFengShan: a fan picture over the page skin, turned by a fixed step on its own 10 ms timer (id 211).
#pragma once

#include "skin/SkinCtrl.h"

// The fan's own timer: the host sets it on the fan window with a period of 10 ms.
constexpr UINT_PTR kFanTimerId = 211;

class CFengShan : public CSkinCtrl {
public:
    CFengShan() = default;

    // Redraws the memory DC at the current angle.
    void Render();

    Gdiplus::Image* m_pImage = nullptr;  // not owned; drawn centred
    int m_nStep = 0;                     // degrees per tick
    double m_dAngle = 0.0;               // degrees, 0 <= angle < 360

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnTimer(UINT_PTR id);
};
