// The monster status panel: name, level, HP number and gauge and the two status indicators of
// the targeted monster, following a point above it on screen inside the safe area (the root at
// x 12..808, y 121..465). Its root is "monster" of the main layout. HP and level are written
// when the monster is set; the indicators follow it every frame and cycle every 2 s, at once on
// the first update. Without a battle camera the point projects to the origin. A character the
// battle's manager no longer lists is let go. Game thread only.
#pragma once

#include <cstdint>

#include "battle/hud/btl_hud.h"
#include "battle/hud/btl_hud_status.h"
#include "gfx/model/gfx_math.h"

class BtlChara;
class BtlContext;

class BtlHudParamMonster : public BtlHud {
public:
    static constexpr float kCycleSeconds = 2.0f;
    // The reference point the panel follows.
    static constexpr std::int32_t kAnchorPoint = 4;

    BtlHudParamMonster(vantor::UINode* root, BtlContext* battle);
    bool update(float dt) override;
    // "enter" after stopping "exit"; close the other way round. The root stays.
    void open() override;
    void close() override;
    // A monster's name, HP, level and anchor; any other kind (or none) hides the root and keeps
    // the rest.
    void setChara(BtlChara* chara);
    void setRootVisible(bool on);

    BtlChara* chara() const { return m_chara; }
    const Vector4& anchor() const { return m_anchor; }
    float cycleTimer() const { return m_cycleTimer; }
    const BtlHudStatusIndicator& paramIndicator() const { return m_params; }
    const BtlHudStatusIndicator& conditionIndicator() const { return m_conditions; }

    BtlContext* battle;

private:
    BtlChara* m_chara = nullptr;
    std::int32_t m_charaId = -1;
    Vector4 m_anchor{0.0f, 0.0f, 0.0f, 0.0f};
    BtlHudStatusIndicator m_params{true};
    BtlHudStatusIndicator m_conditions{false};
    float m_cycleTimer = 0.0f;
    vantor::UIText* m_name = nullptr;
    vantor::UIText* m_level = nullptr;
    vantor::UIText* m_hp = nullptr;
    vantor::UIAnimCtrl* m_hpGauge = nullptr;
    vantor::UIAnimCtrl* m_enter = nullptr;
    vantor::UIAnimCtrl* m_exit = nullptr;
};
