// The states of items used from the main menu on a field map: the return item (type 50) hands
// over to the travel gate in direct mode and leaves in the frame of its request; the supplement
// (type 51) runs "uprateSupplement" and, when it leaves, puts the item into supplement slot 0
// and re-rolls the gathering points; the clear drop (type 52) plays the item motion and the
// effect pair and, when it leaves, limits the enemies' notice range for the item's hours; the
// tent (type 0, so the position triggers still fire above it) blacks out, advances the clock,
// turns the camera behind the player, runs "sleepWellTent", blacks out again and shows the
// minimap again; the living cart (type 53, 0 when it ends after one message) sends stacks
// marked in a list of the basket to the temporary container. Every one of them, the tent
// included, gives the player back to the pad and resumes the brains when it leaves. Game thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "field/state/fm_state_core.h"
#include "field/world/fm_world.h"

class Balloon;
class BalloonSelect;
class Contrast;
class FMPlayer;
class ItemInfo;
class ItemSelect;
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

// The living cart: the basket's stacks (its Important ones included) listed; up to the limit
// marked, each sent whole to the temporary container, the number of marked entries announced.
// The limit is the cart's carrying power (action 333), or the container's free slots, announced
// by a warning first, when those are fewer than both the power and the basket's entries. A
// stack the container has no room for stays in the basket, unmarked. An empty basket, a cart
// without power or a full container end the state after one message, without the list.
// Cancelling the list asks whether to quit without sending (the cart is used up either way).
class FMStateUseItemAliveCart : public FMIState {
public:
    enum Step : std::int32_t {
        kWarning = 0,
        kChoose = 1,
        kSend = 2,
        kNothing = 3,
        kNoRoom = 4,
        kQuit = 5,
    };
    static constexpr std::int32_t kCapacityAction = 333;
    static constexpr std::int32_t kListKind = 4;
    static constexpr std::int32_t kMarkMode = 2;
    static constexpr std::int32_t kListX = 45;
    static constexpr std::int32_t kListY = 180;
    static constexpr std::int32_t kChoiceStyle = 2;

    static constexpr const char* kWarningText =
        "Insufficient capacity at destination, moved number will be limited.";
    static constexpr const char* kSentFormat = "%d items sent.";
    static constexpr const char* kNothingText = "No selectable items.";
    static constexpr const char* kNoRoomText = "No space in destination.";
    static constexpr const char* kQuitText =
        "Living Cart already used, quit without sending anything?";

    // Takes the basket's stacks.
    FMStateUseItemAliveCart();
    ~FMStateUseItemAliveCart() override;
    FMStateUseItemAliveCart(const FMStateUseItemAliveCart&) = delete;
    FMStateUseItemAliveCart& operator=(const FMStateUseItemAliveCart&) = delete;

    bool input(float dt) override;
    bool update(float dt) override;
    bool draw() override;
    void begin() override;

    // One plain system-text page in a new balloon (replacing the one shown); the list hidden.
    void showMessage(const std::string& text);

    std::int32_t step() const;
    // What the list lets the player mark; 0 before the list exists.
    std::int32_t limit() const { return m_limit; }
    const std::vector<vantor::ItemRef>& basketItems() const { return m_basketItems; }
    ItemSelect* select() const { return m_select; }
    ItemInfo* info() const { return m_info; }
    Balloon* balloon() const { return m_balloon; }
    BalloonSelect* choice() const { return m_choice; }

    std::vector<FMUseItemRecord> uses;

private:
    void enterWarning();
    std::int32_t updateWarning(float dt);
    void enterChoose();
    std::int32_t updateChoose(float dt);
    void enterSend();
    std::int32_t updateSend(float dt);
    void enterNothing();
    std::int32_t updateNothing(float dt);
    void enterNoRoom();
    std::int32_t updateNoRoom(float dt);
    void enterQuit();
    std::int32_t updateQuit(float dt);
    void drawWorld();

    bool balloonClosing() const;
    void deleteBalloon();
    void deleteChoice();
    // Every marked stack into the temporary container, the refused ones unmarked, then the
    // marked ones out of the basket.
    void send();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateUseItemAliveCart>* m_mode = nullptr;  // owned; default heap, object tag
    std::vector<vantor::ItemRef> m_basketItems;
    ItemSelect* m_select = nullptr;     // owned
    ItemInfo* m_info = nullptr;         // owned
    Balloon* m_balloon = nullptr;       // owned
    BalloonSelect* m_choice = nullptr;  // owned
    std::int32_t m_limit = 0;
};
