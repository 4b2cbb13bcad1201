// The monster status panel: name, level, HP number and gauge and the two status indicators of
// the targeted monster, following a point above it on screen inside the safe area. Its root is
// "monster" of the main layout. Game thread only.
#pragma once

#include <cstdint>

#include "battle/hud/btl_hud.h"
#include "battle/hud/btl_hud_status.h"
#include "gfx/model/gfx_math.h"

class BtlChara;
class BtlContext;

class BtlHudParamMonster : public BtlHud {
public:
    BtlHudParamMonster(vantor::UINode* root, BtlContext* battle);
    bool update(float dt) override;
    // "enter" after stopping "exit"; close the other way round. The root stays.
    void open() override;
    void close() override;
    // A monster's name, HP, level and anchor; any other kind hides the root and keeps the rest.
    void setChara(BtlChara* chara);
    void setRootVisible(bool on);

    BtlChara* chara() const { return m_chara; }

    BtlContext* battle;

private:
    BtlChara* m_chara = nullptr;
    Vector4 m_anchor{0.0f, 0.0f, 0.0f, 0.0f};
    BtlHudStatusIndicator m_params{true};
    BtlHudStatusIndicator m_conditions{false};
    float m_cycleTimer = 0.0f;
};
