// The burst gauge and the chain counter. The gauge holds the party's burst value within its
// level's bounds (level x 1000 at most; at least 1000 above level 1), starts from the value the
// save data carries and shows value / 10 with a fill that runs after it. The chain counter
// counts the party's consecutive hits on monsters and their damage and keeps the battle's best.
// Game thread only.
#pragma once

#include <cstdint>

#include "battle/hud/btl_hud.h"

class BtlChara;
class BtlContext;

class BtlHudBurst : public BtlHud {
public:
    BtlHudBurst(vantor::UINode* root, BtlContext* battle);
    bool update(float dt) override;
    void open() override;
    void close() override;

    void add(std::int32_t amount);
    void subtract(std::int32_t amount);
    void setValue(std::int32_t v);
    // The save data's carried value to 0.
    static void dropCarry();

    BtlContext* battle;
    float shown = 0.0f;
    std::int32_t value = 0;
    std::int32_t level = 1;
    std::int32_t max = 1000;
    std::int32_t min = 0;

private:
    vantor::UIText* m_number = nullptr;
    vantor::UIAnimCtrl* m_fill = nullptr;
};

class BtlHudChain : public BtlHud {
public:
    explicit BtlHudChain(vantor::UINode* root);
    void open() override {}
    void close() override;

    // Counts a party character's hit on a monster.
    void addHit(BtlChara* attacker, BtlChara* target, std::int32_t damage);
    // Zeroes the count, the total and the chain damage bonus; plays "exit".
    void reset();

    std::int32_t count = 0;
    std::int32_t total = 0;
    BtlChara* lastAttacker = nullptr;

private:
    vantor::UIText* m_count = nullptr;
    vantor::UIText* m_total = nullptr;
    vantor::UIAnimCtrl* m_enter = nullptr;
    vantor::UIAnimCtrl* m_exit = nullptr;
    vantor::UIAnimCtrl* m_up = nullptr;
};

// The battle's best chain count and total, 0 at every battle start.
extern std::int32_t battleMaxChainCount;
extern std::int32_t battleMaxChainTotal;
