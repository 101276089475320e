// CSkinCalYijian: the one-key page's vertical slider, whose press and drag snap to five stops and notify nobody;
// the host reads m_nValue (0, 33, 54, 79 or 100 once dragged).
#pragma once

#include "skin/LevelCtrl.h"

class CSkinCalYijian : public CLevelCtrl {
protected:
    void OnDragTo(int level, bool pressed) override;
};
