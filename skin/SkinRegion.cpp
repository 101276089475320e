// SetSkinRegion: at most 400 pixel tests, one one-pixel subtraction per magenta corner pixel.
#include "skin/SkinRegion.h"

#include "framework/GdiObject.h"

#include <algorithm>

namespace {
constexpr int kCornerSize = 10;

// The rows (or columns) of the two corner squares along one edge of `length` pixels, each once: on a window
// shorter than two squares the squares overlap, and outside the window there is nothing to cut.
template <typename F>
void ForEachCornerLine(int length, F&& f) {
    const int nearEnd = std::min(kCornerSize, length);
    for (int i = 0; i < nearEnd; ++i)
        f(i);
    for (int i = std::max(length - kCornerSize, nearEnd); i < length; ++i)
        f(i);
}
}  // namespace

void SetSkinRegion(HWND window, HDC skin) {
    if (!window || !skin)
        return;
    RECT client{};
    ::GetClientRect(window, &client);
    const int w = client.right;
    const int h = client.bottom;
    CRgn region;
    if (!region.CreateRectRgn(0, 0, w, h))
        return;
    ForEachCornerLine(h, [&](int y) {
        ForEachCornerLine(w, [&](int x) {
            if (::GetPixel(skin, x, y) != kSkinRegionKey)
                return;
            CRgn pixel;
            if (pixel.CreateRectRgn(x, y, x + 1, y + 1))
                region.CombineRgn(region, pixel, RGN_DIFF);
        });
    });
    // From here on the window owns the region.
    if (::SetWindowRgn(window, static_cast<HRGN>(region.GetSafeHandle()), TRUE))
        region.Detach();
    ::SetForegroundWindow(window);
}
