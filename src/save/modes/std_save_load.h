// The save-slot screen (game mode 34): lists the 100 slot files, asks, and moves the user image
// between the chosen file and the save-data manager's buffer, reporting through the manager's
// result flags. Load is step 0 and save step 1 of its sequencer; once the step has ended the
// screen asks once for the top group of layer 0 to be popped. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/game_mode.h"
#include "app/modes/core/util_mode.h"

class BalloonSelect;
class ByteBuffer;
class TalkMessage;

class StdSaveLoad : public GameModeBase {
public:
    static constexpr std::int32_t kStepLoad = 0;
    static constexpr std::int32_t kStepSave = 1;
    // What openSlotConfirm shows.
    static constexpr std::int32_t kConfirmLoad = 0;
    static constexpr std::int32_t kConfirmSave = 1;
    static constexpr std::int32_t kConfirmNoData = 2;
    static constexpr std::int32_t kMessageSaveQuestion = 912;
    static constexpr std::int32_t kMessageLoadQuestion = 913;
    static constexpr std::int32_t kMessageNoData = 914;
    // The confirm list's options.
    static constexpr std::int32_t kChoiceYes = 0;
    static constexpr std::int32_t kChoiceNo = 1;

    // load: true for the load direction; image: the manager's user image (not owned);
    // requester: the request's third value, carried and not used.
    StdSaveLoad(GameModeManager* manager, bool load, ByteBuffer* image, std::intptr_t requester);
    ~StdSaveLoad() override;

    bool preUpdate(float dt) override;
    bool update(float dt) override;
    bool postUpdate(float dt) override;
    bool draw() override;
    void onPushed() override;

    bool isLoad() const { return m_load; }
    ByteBuffer* image() const { return m_image; }
    std::intptr_t requester() const { return m_requester; }

    // The widgets (null before they are made), the slot number of each row, whether the question
    // or notice is up, and the current step (-1 when none remains).
    BalloonSelect* slotList() const { return m_slotList.get(); }
    BalloonSelect* confirmList() const { return m_confirmList.get(); }
    TalkMessage* message() const { return m_message.get(); }
    const std::vector<std::int32_t>& slotNumbers() const { return m_slotNumbers; }
    bool isConfirmOpen() const { return m_confirmOpen; }
    std::int32_t currentStep() const;

private:
    using Steps = UtilMode<StdSaveLoad>;

    void listSlotsForLoad();
    void listSlotsForSave();
    // Adds a row "NN : summary" for every used slot, from slot 99 down.
    void addUsedSlotRows(std::vector<std::string>& rows);
    std::int32_t updateLoadStep(float dt);
    std::int32_t updateSaveStep(float dt);
    void openSlotConfirm(std::int32_t kind);
    // Input and update of the confirm list and the message, or of the slot list.
    void runConfirmWidgets(float dt);
    void runSlotList(float dt);
    // The slot of the slot list's cursor row; -1 when the row has none.
    std::int32_t chosenSlot() const;
    void backToList();

    bool m_load;
    std::unique_ptr<BalloonSelect> m_slotList;
    std::unique_ptr<Steps> m_steps;
    std::vector<std::int32_t> m_slotNumbers;
    ByteBuffer* m_image;
    std::unique_ptr<BalloonSelect> m_confirmList;
    std::unique_ptr<TalkMessage> m_message;
    bool m_confirmOpen = false;
    bool m_closeRequested = false;
    std::intptr_t m_requester;
};
