// CStaticGif: frame stepping in GDI+'s time dimension, stretched paint, white while empty.
#include "skin/StaticGif.h"

#include "framework/DC.h"
#include "skin/SkinCtrl.h"

#include <vector>

namespace {
// Frames of the first frame dimension; 0 when the image reports no dimension at all.
int CountFrames(Gdiplus::Image& image) {
    const UINT dimensions = image.GetFrameDimensionsCount();
    if (dimensions == 0 || dimensions > 16)  // GDI+ knows three kinds (page, resolution, time); more is nonsense
        return 0;
    std::vector<GUID> ids(dimensions);
    if (image.GetFrameDimensionsList(ids.data(), dimensions) != Gdiplus::Ok)
        return 0;
    const UINT frames = image.GetFrameCount(&ids[0]);
    return frames > 0x7FFFFFFF ? 0 : static_cast<int>(frames);
}
}  // namespace

void CStaticGif::SetImageFile(const wchar_t* path) {
    m_pImage.reset();
    if (!path) {
        KillTimer(kGifTimerId);
        return;
    }
    // Kept even when loading failed: the control then paints nothing over what is under it.
    m_pImage.reset(new Gdiplus::Image(path));  // GDI+'s own operator new: null when memory runs out
    m_nFrame = 0;
    m_nFrameCount = 0;
    if (!m_pImage || m_pImage->GetLastStatus() != Gdiplus::Ok)
        return;
    m_nFrameCount = CountFrames(*m_pImage);
    const SIZE size = GetImagePixelSize(m_pImage.get());
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    SetTimer(kGifTimerId, kGifFramePeriodMs);
}

LRESULT CStaticGif::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_TIMER: {
            LRESULT r = Default();
            OnTimer();
            return r;
        }
        case WM_ERASEBKGND:
            return OnEraseBkgndErased();
        case WM_PAINT: {
            CPaintDC dc(m_hWnd);
            PaintImage(dc.GetSafeHdc());
            return 0;
        }
        case WM_PRINTCLIENT:
            PaintImage(reinterpret_cast<HDC>(wParam));
            return 0;
        default:
            return CStatic::OnMessage(msg, wParam, lParam);
    }
}

void CStaticGif::OnTimer() {
    if (!IsWindowVisible())
        return;  // the frame does not advance while hidden
    if (++m_nFrame >= m_nFrameCount)
        m_nFrame = 0;
    if (m_pImage && m_nFrameCount > 0)
        m_pImage->SelectActiveFrame(&Gdiplus::FrameDimensionTime, static_cast<UINT>(m_nFrame));
    Invalidate(TRUE);
}

void CStaticGif::PaintImage(HDC dc) const {
    if (!dc)
        return;
    RECT r{};
    GetClientRect(&r);
    if (!m_pImage) {
        ::SetBkColor(dc, RGB(255, 255, 255));
        ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        return;
    }
    const SIZE size = GetImagePixelSize(m_pImage.get());
    if (size.cx <= 0 || size.cy <= 0)
        return;
    Gdiplus::Graphics g(dc);
    g.DrawImage(m_pImage.get(), Gdiplus::Rect(0, 0, r.right, r.bottom), 0, 0, size.cx, size.cy, Gdiplus::UnitPixel);
}
