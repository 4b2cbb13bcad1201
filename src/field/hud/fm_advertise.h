// A plain field HUD element: its layout is made and released by its owner. Provisional: the
// layout is only a flag until the field HUD comes. Game thread only.
#pragma once

#include "field/chara/fm_element.h"

class FMAdvertise : public FMIElement {
public:
    void createLayout() { m_hasLayout = true; }
    void releaseLayout() { m_hasLayout = false; }
    bool hasLayout() const { return m_hasLayout; }

private:
    bool m_hasLayout = false;
};
