// The party status panels: up to four members' faces, HP and MP with their gauges and warning
// colours, a parameter-change and a condition indicator each, and a support mark; redrawn only
// where something changed. Its root is "party" of the main layout. Game thread only.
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

    BtlHudParamPartyS(vantor::UINode* root, BtlContext* battle);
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

    BtlContext* battle;

private:
    struct Panel;
    void refreshPanel(int panel, BtlChara& chara);
    std::array<Panel*, kPanels> m_panels{};
    float m_cycleTimer = 2.0f;
    std::int32_t m_phase = 2;
};
