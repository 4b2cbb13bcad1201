// The event item selection (game-mode type 23): an event asks the player to pick items from the
// basket and the container, grades the pick for the script and takes the picked items away.
//
// Commands: 0x75400004 {request} opens the selection over the request's items, 0x75400005 {flag}
// shows or hides it, 0x75400006 holds the mode's queue until the player decides (at once while
// hidden), 0x75400007 removes the picked items (basket first, then the container). Wait
// 0x7500004F is done when the mode's queue is empty; query 0x7600001B answers the grade
// (0 nothing fits, 1 the pick fits, 2 every required item fits). Cancel never ends the selection.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/modes/game_mode.h"
#include "data/items/item_instance.h"

class ItemInfo;
class ItemSelect;
struct EventItemRequest;

class EventItemSelectGameMode : public EventExecGameModeBase {
public:
    static constexpr std::int32_t kCommandOpen = 0x75400004;
    static constexpr std::int32_t kCommandShow = 0x75400005;
    static constexpr std::int32_t kCommandWaitDecision = 0x75400006;
    static constexpr std::int32_t kCommandConsume = 0x75400007;
    static constexpr std::int32_t kWaitIdle = 0x7500004F;
    static constexpr std::int32_t kQueryGrade = 0x7600001B;
    static constexpr const char* kItemInfoLayout = "Saves/ui/z64_item_info/uil_z64_item_info01.xml";
    // The selection window's plain list without tabs, and its pick-up-to-n select mode.
    static constexpr std::int32_t kListKindPlain = 4;
    static constexpr std::int32_t kSelectModeMulti = 1;

    explicit EventItemSelectGameMode(GameModeManager* manager);
    ~EventItemSelectGameMode() override;

    bool preUpdate(float dt) override;
    bool update(float dt) override;
    bool postUpdate(float dt) override;
    bool draw() override;
    std::int32_t drawPriority() override { return 200; }

    bool acceptsEventCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    bool answersQuery(const EventCommand& cmd) override;
    bool executeNow(const EventCommand& cmd) override;
    bool execute(const EventCommand& cmd) override;
    bool isFinished(float dt, const EventCommand& cmd) override;
    bool answerQuery(const EventCommand& cmd, EventQueryResult* result) override;

    // Lists the request's items in the selection window and clears the decided flag. A request
    // without a record only stores its index.
    void open(std::int32_t index);
    // Advances both windows and handles the selection window's result (late update).
    void evaluateSelection(float dt);
    // Removes each picked item from the basket, else from the container; hides the window.
    void consumeSelection();

    // The grade of a pick for a request; 0 without a request.
    static std::int32_t gradeSelection(const EventItemRequest* request,
                                       const std::vector<vantor::ItemInstance>& picked);

    // Set once the player has decided.
    bool isDecided() const { return m_decided; }
    // Tests only: sets the decided flag.
    void setDecidedForTest(bool flag) { m_decided = flag; }
    bool isShown() const { return m_shown; }
    std::int32_t requestIndex() const { return m_requestIndex; }
    std::int32_t grade() const { return m_grade; }
    // Null when the heap could not hold them.
    ItemSelect* selectWindow() const { return m_select; }
    ItemInfo* infoWindow() const { return m_info; }

private:
    ItemSelect* m_select = nullptr;  // owned
    ItemInfo* m_info = nullptr;      // owned
    std::int32_t m_requestIndex = -1;
    std::int32_t m_grade = 0;
    bool m_decided = false;
    bool m_shown = false;
};
