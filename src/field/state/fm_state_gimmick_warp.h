// The warp gimmick (type 28): the party moves to the gimmick's map entry inside the running field
// (map -1 keeps the map), with no travel time. Steps: the before-change trigger (0); the black
// fade-out over 0.3 s with the gimmick put in state 4 (1; skipped after a before-change event,
// and taking no time without a field map in use); the move (2); the black fade-in over 0.3 s (3),
// which runs on while the arrival trigger of step 4 is asked: on map 0 the workshop's return
// (clearing the away flag when it answers) or its sleep synthesis, else the map-change-after
// trigger. The triggers and the move go through the map changes' link (FMMapChangeLink).
// Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"
#include "field/world/fm_entry_record.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;

class FMStateGimmickWarp : public FMIState {
public:
    enum Step : std::int32_t { kBefore = 0, kFadeOut = 1, kMove = 2, kFadeIn = 3, kAfter = 4 };
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr std::int32_t kWarpedState = 4;

    FMStateGimmickWarp(std::int32_t gimmickId, const FMEntryRecord& target);
    ~FMStateGimmickWarp() override;
    FMStateGimmickWarp(const FMStateGimmickWarp&) = delete;
    FMStateGimmickWarp& operator=(const FMStateGimmickWarp&) = delete;

    // Step 0, the player at rest, type 28.
    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    std::int32_t step() const;
    std::int32_t gimmickId() const { return m_gimmickId; }
    const FMEntryRecord& target() const { return m_target; }
    // Cleared when a before-change event was requested.
    bool noEventBefore = true;

private:
    void enterBefore();
    std::int32_t updateBefore(float dt);
    void enterFadeOut();
    std::int32_t updateFadeOut(float dt);
    void enterMove();
    std::int32_t updateMove(float dt);
    void enterFadeIn();
    std::int32_t updateFadeIn(float dt);
    void enterAfter();
    std::int32_t updateAfter(float dt);
    void drawWorld();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateGimmickWarp>* m_mode = nullptr;  // owned; default heap, object tag
    FMEntryRecord m_target;
    std::int32_t m_gimmickId;
};
