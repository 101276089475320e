// CSkinCal: a vertical level over the page skin; with a thumb a slider that posts every dragged value to its
// parent, without one a read-only meter.
#pragma once

#include "skin/LevelCtrl.h"

// Posted by a dragged CSkinCal to its parent: wParam the new value (0 to 100), lParam 0.
constexpr UINT WM_SKINCAL_MOVED = WM_USER + 101;

class CSkinCal : public CLevelCtrl {
protected:
    void OnDragTo(int level, bool pressed) override;
};
