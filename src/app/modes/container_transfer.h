// The container transfer mode (type 29): the field starts it when gathered items wait in the
// basket and the temporary container. It offers to send them to the workshop container, lets the
// player look them over first, makes the player discard (for money) what the container has no
// room for, and after a party wipe first tells that items were lost.
//
// The screens run as steps of a UtilMode; the calling mode keeps being updated and drawn below.
// Only the pieces the container actually stored leave the basket and the temporary container.
// When no step is left the mode asks the manager to remove it (its group, or the type-29 mode
// with endByType). Deleting it marks every held item as seen. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/core/util_mode.h"
#include "app/modes/game_mode.h"
#include "app/modes/placeholder_modes.h"
#include "data/items/item_instance.h"

class Balloon;
class BalloonSelect;
class EffectManager;
class EzEffectPlayer;
class IpuManager;
class ItemInfo;
class ItemSelect;

class ThrowContainer : public GameModeBase {
public:
    enum Step : std::int32_t {
        kStepIntro = 0,
        kStepAsk = 1,
        kStepLook = 2,
        kStepDiscard = 3,
        kStepSend = 4,
        kStepPartyWipe = 5,
        kStepMessage = 6,
    };

    static constexpr const char* kItemInfoLayout = "Saves/ui/z64_item_info/uil_z64_item_info01.xml";
    static constexpr const char* kEffectTimeline = "Saves/ez_eff_player/throwcontaier_effect.xml";
    static constexpr const char* kAskText = "Send obtained items to the Container. Check items?";
    static constexpr const char* kDiscardText = "Not enough space in Container, must discard %d.";
    static constexpr const char* kAllDiscardedText = "Obtained items all discarded.";
    static constexpr const char* kSentText = "Items sent to Container.";
    static constexpr const char* kOverflowText = "Gathered items over 99 will be destroyed.";
    static constexpr const char* kPartyWipeText =
        "Due to party wipe, some gathered items have been lost.";
    static constexpr float kIntroSeconds = 0.5f;
    static constexpr std::int32_t kListX = 45;
    static constexpr std::int32_t kListY = 180;

    ThrowContainer(GameModeManager* manager, GameModeBase* caller, bool browseSends = true,
                   bool endByType = false);
    ~ThrowContainer() override;

    // Initializes the mode (once).
    void onPushed() override { initialize(); }
    void initialize();

    // The item list's input.
    bool preUpdate(float dt) override;
    bool update(float dt) override;
    bool postUpdate(float dt) override;
    bool draw() override;
    std::int32_t drawPriority() override { return 0; }

    bool browseSends() const { return m_browseSends; }
    bool endByType() const { return m_endByType; }
    bool finished() const { return m_finished; }
    // The current step, -1 when none; the step whose update ran last, -1 before any.
    std::int32_t currentStep();
    std::int32_t lastStep() const;
    // The number of items the capacity check counted.
    std::int32_t waitingCount() const { return m_count; }
    const std::string& message() const { return m_message; }
    std::int32_t choiceCursor() const { return m_cursor; }

    // The widgets while they exist (null otherwise).
    ItemSelect* itemSelect() const { return m_select.get(); }
    ItemInfo* itemInfo() const { return m_info.get(); }
    Balloon* balloon() const { return m_balloon.get(); }
    BalloonSelect* choice() const { return m_choice.get(); }
    EzEffectPlayer* effectPlayer() const { return m_effects.get(); }
    IpuManager* pictureLayer() const { return m_picture.get(); }

    RequesterLink caller;

private:
    void enterIntro();
    std::int32_t updateIntro(float dt);
    void enterAsk();
    std::int32_t updateAsk(float dt);
    void enterLook();
    std::int32_t updateLook(float dt);
    void enterDiscard();
    std::int32_t updateDiscard(float dt);
    void enterSend();
    std::int32_t updateSend(float dt);
    void enterPartyWipe();
    std::int32_t updatePartyWipe(float dt);
    void enterMessage();
    std::int32_t updateMessage(float dt);

    void checkCapacity();
    void openBalloon(bool inputEnabled);
    bool balloonClosing() const;
    // The basket (own slots, then its Important sub-box), then the temporary container.
    static void collectWaiting(std::vector<vantor::ItemRef>& list);

    std::unique_ptr<UtilMode<ThrowContainer>> m_steps;
    std::unique_ptr<ItemSelect> m_select;
    std::unique_ptr<ItemInfo> m_info;
    std::unique_ptr<Balloon> m_balloon;
    std::unique_ptr<BalloonSelect> m_choice;
    std::unique_ptr<EffectManager> m_effectManager;
    std::unique_ptr<EzEffectPlayer> m_effects;
    std::unique_ptr<IpuManager> m_picture;
    std::string m_message;
    std::int32_t m_lookStep = kStepLook;
    std::int32_t m_cursor = 1;
    bool m_browseSends;
    bool m_finished = false;
    bool m_endByType;
    bool m_initialized = false;
    bool m_removeRequested = false;
    bool m_skipFrame = false;
    float m_timer = 0.0f;
    std::int32_t m_count = 0;
    // Pieces of each listed stack the container took in the send step.
    std::vector<std::int32_t> m_stored;
};
