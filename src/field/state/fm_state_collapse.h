// The party collapse (type 3) after a lost battle on the field: the screen whites out, the
// annihilation event runs, the clock gains the battle hour, and then either the game-over screen
// replaces everything on the field mode's layer (event work flag 8 set) or part of the basket is
// lost and the party is sent back by the return destination (kind 1), with the battle request
// kind 1 so that the next field visit runs the annihilation-return check. Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;

class FMStateCollapse : public FMIState {
public:
    enum Step : std::int32_t { kEvent = 0, kWhiteOut = 1, kClock = 2, kGameOver = 3, kReturn = 4 };
    static constexpr std::int32_t kGameOverFlag = 8;
    static constexpr std::int32_t kGameOverMode = 14;
    static constexpr std::int32_t kReturnKind = 1;
    static constexpr float kLossRatio = 0.6f;
    // The item whose effect kind protects stacks from the loss.
    static constexpr std::int32_t kProtectionItem = 364;
    static constexpr std::int32_t kProtectionEffect = 319;

    FMStateCollapse();
    ~FMStateCollapse() override;
    FMStateCollapse(const FMStateCollapse&) = delete;
    FMStateCollapse& operator=(const FMStateCollapse&) = delete;

    // Step 0, type 3; the white-out at once when no annihilation event answers; the remark
    // queues, the remark log and the item image log emptied; voice slot 1 stopped.
    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    std::int32_t step() const;
    bool whitedOut() const { return m_whitedOut; }

    // The return destination's id and value (stored after begin).
    std::int32_t destinationId = 0;
    std::int32_t destinationValue = 0;

private:
    void enterEvent();
    std::int32_t updateEvent(float dt);
    void enterWhiteOut();
    std::int32_t updateWhiteOut(float dt);
    void enterClock();
    std::int32_t updateClock(float dt);
    void enterGameOver();
    std::int32_t updateGameOver(float dt);
    void enterReturn();
    std::int32_t updateReturn(float dt);
    void drawWorld();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateCollapse>* m_mode = nullptr;  // owned; default heap, object tag
    bool m_whitedOut = false;
};

// The basket's loss of the return: the protection count from the first explore equipment of item
// 364 (its summed effect 319), then ItemBox::loseRandomItems. Answers the stacks removed.
std::int32_t collapseLoseBasketItems();
