// CSkinCalYijian: press and drag snap the value to the nearest of the five stops.
#include "skin/SkinCalYijian.h"

#include "skin/LevelPicture.h"

void CSkinCalYijian::OnDragTo(int level, bool) {
    m_nValue = SnapToOneKeyStop(level);
    Render();
    Invalidate(TRUE);
}
