// CStaticGif: a static control that shows an image file and steps through its frames every 100 ms.
#pragma once

#include "framework/GdiplusImage.h"
#include "framework/Static.h"

// The animation timer of the control: one frame per tick, whatever delays the file stores.
constexpr UINT_PTR kGifTimerId = 100;
constexpr UINT kGifFramePeriodMs = 100;

class CStaticGif : public CStatic {
public:
    CStaticGif() = default;

    // Replaces the shown image with the file at `path` (full path) and starts the animation; null stops it.
    // The control takes the image's size. A file that cannot be loaded starts no animation.
    void SetImageFile(const wchar_t* path);

    GdiplusImagePtr m_pImage;  // owned; null when none
    int m_nFrameCount = 0;     // frames in the image's first frame dimension; 0 = nothing to animate
    int m_nFrame = 0;          // the frame shown

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnTimer();
    void PaintImage(HDC dc) const;
};
