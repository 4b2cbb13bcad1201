// The party status panels: up to four members' faces, HP and MP with their gauges and warning
// colours, a parameter-change and a condition indicator each, and a support mark; redrawn only
// where something changed. Its root is "party" of the main layout; panel p is its node
// "party_status_0p". The first update fills the panels from the battle's party; the indicators
// cycle every 2 s from the fourth update on. A member the battle's manager no longer lists leaves
// its panel as last drawn until the next refreshAll. Game thread only.
#pragma once

#include <array>
#include <cstdint>

#include "battle/hud/btl_hud.h"
#include "battle/hud/btl_hud_status.h"

class BtlChara;
class BtlContext;

class BtlHudParamPartyS : public BtlHud {
public:
    static constexpr int kPanels = 4;
    static constexpr float kCycleSeconds = 2.0f;

    BtlHudParamPartyS(vantor::UINode* root, BtlContext* battle);
    // Hides the root.
    ~BtlHudParamPartyS() override;
    bool update(float dt) override;
    void open() override;
    void close() override;
    void show(float seconds) override;
    void hide(float seconds) override;
    // The panels from the battle's party characters.
    void refreshAll();
    // The battle's notifications; no display.
    void onMemberChanged() {}
    void onSupportChanged() {}

    BtlChara* panelChara(int panel) const;
    std::int32_t phase() const { return m_phase; }
    float cycleTimer() const { return m_cycleTimer; }
    // The indicators of a panel (0..3).
    const BtlHudStatusIndicator& paramIndicator(int panel) const;
    const BtlHudStatusIndicator& conditionIndicator(int panel) const;

    BtlContext* battle;

private:
    struct Panel {
        BtlChara* chara = nullptr;
        std::int32_t charaId = -1;
        std::int32_t maxHp = -1;
        std::int32_t hp = -1;
        std::int32_t mp = -1;
        std::int32_t support = -1;
        BtlHudStatusIndicator params{true};
        BtlHudStatusIndicator conditions{false};
        vantor::UINode* node = nullptr;
        vantor::UIText* hpText = nullptr;
        vantor::UIText* mpText = nullptr;
        vantor::UIAnimCtrl* hpGauge = nullptr;
        vantor::UIAnimCtrl* mpGauge = nullptr;
        vantor::UIImage* faceNormal = nullptr;
        vantor::UIImage* faceDead = nullptr;
        vantor::UINode* hpGroup = nullptr;
        vantor::UINode* mpGroup = nullptr;
        vantor::UIImage* supportMark = nullptr;
    };
    void refreshPanel(int panel, BtlChara& chara);
    // HP and MP numbers and both gauges.
    static void writeNumbers(Panel& panel, std::int32_t hp, std::int32_t maxHp, std::int32_t mp,
                             std::int32_t maxMp);
    std::array<Panel, kPanels> m_panels{};
    float m_cycleTimer = kCycleSeconds;
    std::int32_t m_phase = 2;
};
