// The states of items used from the main menu on a field map: the return item (type 50) hands
// over to the travel gate in direct mode and leaves in the frame of its request; the supplement
// (type 51) runs "uprateSupplement" and, when it leaves, puts the item into supplement slot 0
// and re-rolls the gathering points; the clear drop (type 52) plays the item motion and the
// effect pair and, when it leaves, limits the enemies' notice range for the item's hours; the
// tent (type 0, so the position triggers still fire above it) blacks out, advances the clock,
// turns the camera behind the player, runs "sleepWellTent", blacks out again and shows the
// minimap again. Every one of them, the tent included, gives the player back to the pad and
// resumes the brains when it leaves. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "field/state/fm_state_core.h"
#include "field/world/fm_world.h"

class Contrast;
class FMPlayer;
namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;

// The shared start (voice 1 stopped, the player at rest, brains paused) and the script step.
namespace fm_use_item {
constexpr std::int32_t kScriptVoice = 11880;
void start();
// eventHandledByState, the script function with the player's id, the pending event state.
void scriptStep(const char* function);
// The player back to the pad, brains resumed.
void restore();
// The draw callback of every use-item state.
void drawFieldWorld();
}  // namespace fm_use_item

class FMStateUseItemReturn : public FMIState {
public:
    explicit FMStateUseItemReturn(std::int32_t mapId);
    ~FMStateUseItemReturn() override;
    FMStateUseItemReturn(const FMStateUseItemReturn&) = delete;
    FMStateUseItemReturn& operator=(const FMStateUseItemReturn&) = delete;

    // Requests the travel gate in direct mode from mapId and finishes.
    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    std::int32_t mapId = -1;
    std::vector<FMUseItemRecord> uses;
};

class FMStateUseItemUprate : public FMIState {
public:
    FMStateUseItemUprate();
    ~FMStateUseItemUprate() override;
    FMStateUseItemUprate(const FMStateUseItemUprate&) = delete;
    FMStateUseItemUprate& operator=(const FMStateUseItemUprate&) = delete;

    void begin() override;
    bool update(float dt) override;
    bool draw() override;
    std::int32_t step() const;

    std::vector<FMUseItemRecord> uses;

private:
    void enterScript();
    std::int32_t updateScript(float dt);
    void drawWorld();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateUseItemUprate>* m_mode = nullptr;  // owned; default heap, object tag
};

class FMStateUseItemClearDrop : public FMIState {
public:
    static constexpr std::int32_t kItemMotion = 62;  // MOTION_F_ITEM
    static constexpr std::int32_t kRangeAction = 334;
    static constexpr std::int32_t kEffectA = 663;
    static constexpr std::int32_t kEffectB = 664;
    static constexpr std::int32_t kSound = 355;

    FMStateUseItemClearDrop();
    ~FMStateUseItemClearDrop() override;
    FMStateUseItemClearDrop(const FMStateUseItemClearDrop&) = delete;
    FMStateUseItemClearDrop& operator=(const FMStateUseItemClearDrop&) = delete;

    void begin() override;
    bool update(float dt) override;
    bool draw() override;
    std::int32_t step() const;

    std::vector<FMUseItemRecord> uses;

private:
    void enterMotion();
    std::int32_t updateMotion(float dt);
    void drawWorld();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateUseItemClearDrop>* m_mode = nullptr;  // owned; default heap, object tag
    FMPlayer* m_player = nullptr;                         // taken at construction
};

class FMStateUseItemTent : public FMIState {
public:
    enum Step : std::int32_t { kBlackOut = 0, kSleep = 1, kBlackOutAgain = 2, kWake = 3 };
    static constexpr float kFadeSeconds = 0.75f;
    static constexpr float kCameraDistance = 10000.0f;

    FMStateUseItemTent();
    ~FMStateUseItemTent() override;
    FMStateUseItemTent(const FMStateUseItemTent&) = delete;
    FMStateUseItemTent& operator=(const FMStateUseItemTent&) = delete;

    // Reads the rest hours from the first record's item: its first effect's min_1, 0 when the
    // item has no first effect or the effect no record.
    void begin() override;
    bool update(float dt) override;
    bool draw() override;
    std::int32_t step() const;
    std::int32_t restHours() const { return m_restHours; }
    Contrast* overlay() const { return m_overlay; }

    std::vector<FMUseItemRecord> uses;

private:
    void enterBlackOut();
    std::int32_t updateBlackOut(float dt);
    void enterSleep();
    std::int32_t updateSleep(float dt);
    void enterBlackOutAgain();
    std::int32_t updateBlackOutAgain(float dt);
    void enterWake();
    std::int32_t updateWake(float dt);
    void drawWorld();
    void turnCamera();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateUseItemTent>* m_mode = nullptr;  // owned; default heap, object tag
    Contrast* m_overlay = nullptr;                   // owned
    std::int32_t m_restHours = 0;
};
