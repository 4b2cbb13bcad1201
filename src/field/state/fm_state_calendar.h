// The calendar over the field (type 45). Asked from the workshop's calendar: system message 541
// with the entries of choice group 3; the first entry opens the calendar menu (mode 17, variant
// 0) on layer 0, any other entry or cancel ends the state at once. Direct (the evening rest the
// field world proposes): the menu opens at once with variant 2 and the time target. Once the menu
// has closed, a change of the calendar day or of the clock (hour or minute) runs
// CORVELL_SLEEP_MIX, whose event never ends the state early. Without entries in group 3 the
// question offers none (a line on standard error) and cancel ends it. The field sounds are left
// as they are. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/util_mode.h"
#include "field/state/fm_state_core.h"

class BalloonSelect;
class TalkMessage;
namespace mgfx {
class IMemoryAllocator;
}

class FMStateCalendar : public FMIState {
public:
    enum Step : std::int32_t {
        kAsk = 0,
        kDirectMenu = 1,
        kMenu = 2,
        kDeclined = 3,
        kSpare = 4,
        kAfterMenu = 5,
    };
    static constexpr std::int32_t kQuestionMessage = 541;
    static constexpr std::int32_t kChoiceGroup = 3;
    static constexpr std::int32_t kCalendarMenuMode = 17;
    static constexpr std::int32_t kAskedVariant = 0;
    static constexpr std::int32_t kDirectVariant = 2;

    FMStateCalendar();
    ~FMStateCalendar() override;

    // Asked: the question and its list made; the first step; the day and the clock kept; the
    // player's standing motion.
    void begin() override;
    // The field world, the steps, then the question's and the list's input and update.
    bool update(float dt) override;
    // The field world, then the question and the list while asking.
    bool draw() override;

    // Stored by the requests before begin.
    std::int32_t gimmickId = -1;
    bool direct = false;
    std::int32_t target[3] = {0, 0, 0};

    // -1 before begin (or without a sequencer).
    std::int32_t step() const;
    // Null in direct mode and before begin; the question is released and the list deleted once
    // the menu has opened.
    TalkMessage* question() const { return m_question; }
    BalloonSelect* choiceList() const { return m_select; }
    std::int32_t dayAtBegin() const { return m_day; }

private:
    void enterAsk();
    std::int32_t updateAsk(float dt);
    void enterDirectMenu();
    void enterMenu();
    std::int32_t updateMenu(float dt);
    void enterDeclined();
    std::int32_t updateSpare(float dt);
    void enterAfterMenu();
    std::int32_t finish(float dt);
    void drawWorld();
    void requestMenu(std::int32_t variant, const std::int32_t (&words)[3]);

    UtilMode<FMStateCalendar>* m_mode = nullptr;
    mgfx::IMemoryAllocator* m_modeHeap = nullptr;
    TalkMessage* m_question = nullptr;  // owned (vantor::newObject)
    BalloonSelect* m_select = nullptr;  // owned (vantor::newObject)
    std::int32_t m_day = 0;
    std::int32_t m_hour = 0;
    std::int32_t m_minute = 0;
};
