// Provisional: the least encounter state (type 7), pushed when the player touched or struck an
// enemy symbol (or a symbol touched the player). Its begin traces the request; its first update
// runs the field world's frame and then settles the encounter as a won battle without starting
// one: the symbol (found by its event character id or symbol id, its position kept) is removed
// as defeated (state 2), the gathering level gains one point, and the state finishes. There is
// no wand win, battle, clock advance, trigger, drop bag or fade yet. Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"
#include "gfx/model/gfx_math.h"

class FMStateEncount : public FMIState {
public:
    // The symbol's state after a won battle.
    static constexpr std::int32_t kDefeatedState = 2;
    static constexpr float kBattlePoints = 1.0f;

    FMStateEncount(std::int32_t eventCharaId, std::int32_t charaId, std::int32_t symbolId,
                   std::int32_t encounterRow, std::int32_t firstStrike, std::int32_t kind);

    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    std::int32_t eventCharaId() const { return m_eventCharaId; }
    std::int32_t charaId() const { return m_charaId; }
    std::int32_t symbolId() const { return m_symbolId; }
    std::int32_t encounterRow() const { return m_encounterRow; }
    std::int32_t firstStrike() const { return m_firstStrike; }
    std::int32_t kind() const { return m_kind; }
    // Whether the symbol was found when the encounter was settled, and where it stood.
    bool enemyFound() const { return m_enemyFound; }
    const Vector4& enemyPosition() const { return m_enemyPosition; }

private:
    void settle();

    std::int32_t m_eventCharaId;
    std::int32_t m_charaId;
    std::int32_t m_symbolId;
    std::int32_t m_encounterRow;
    std::int32_t m_firstStrike;
    std::int32_t m_kind;
    bool m_settled = false;
    bool m_enemyFound = false;
    Vector4 m_enemyPosition{0.0f, 0.0f, 0.0f, 0.0f};
};
