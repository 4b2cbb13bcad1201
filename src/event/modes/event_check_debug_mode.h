// The event check menu (game mode 43), a developer's view of the executed state of events: the
// missions, then a mission's events with their state and the condition list they ran with, then
// one event's detail, where the state can be flipped. On the missions, pad button 3 marks every
// event of the mission under the cursor executed and button 10 not executed, and cancel pops the
// mode's group; on the events, button 11 marks the event under the cursor executed and runs its
// post-event command lists (0, then 1) as one event in front of the runner.
//
// Rows are code page 932, their texts joined by a full-width space. The factory builds no such
// mode: whoever wants it builds it and adds it to a manager. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/modes/game_mode.h"

template <class T>
class UtilMode;
class BalloonSelect;
class IpuManager;

namespace vantor {
class VNPadController;
}  // namespace vantor

class EventCheckDebugMode : public GameModeBase {
public:
    enum Step : std::int32_t {
        STEP_MISSIONS = 0,
        STEP_EVENTS = 1,
        STEP_DETAIL = 2,
        STEP_TOGGLE = 3,
    };

    static constexpr std::uint32_t kMarkButton = 3;
    static constexpr std::uint32_t kUnmarkButton = 10;
    static constexpr std::uint32_t kApplyButton = 11;
    // The scratch buffer each post-event list is read into.
    static constexpr std::size_t kWordBufferBytes = 4000;
    static constexpr const char* kListTitle = "test";
    // Two code page 932 bytes.
    static constexpr const char* kRowSpace = "\x81\x40";

    explicit EventCheckDebugMode(GameModeManager* manager);
    ~EventCheckDebugMode() override;

    bool preUpdate(float dt) override;
    // The step sequencer, then the picture layer.
    bool update(float dt) override;
    bool postUpdate(float dt) override;
    // The picture layer, the current step's list, then the screen pointer hidden.
    bool draw() override;
    // Back to the missions.
    void onPushed() override;

    // The step now running; -1 when none.
    std::int32_t currentStep() const;
    std::int32_t selectedMission() const { return m_selectedMission; }
    std::int32_t selectedEvent() const { return m_selectedEvent; }
    // The event index of each row of the event list.
    const std::vector<std::int32_t>& eventIndices() const { return m_eventIndices; }
    // Null until the missions are first shown.
    BalloonSelect* missionList() const { return m_missionList; }
    BalloonSelect* eventList() const { return m_eventList; }
    BalloonSelect* detailList() const { return m_detailList; }
    bool hasSavedCursor() const { return m_savedCursor != nullptr; }
    IpuManager* pictures() const { return m_pictures; }

private:
    void enterMissions();
    std::int32_t updateMissions(float dt);
    void enterEvents();
    std::int32_t updateEvents(float dt);
    void enterDetail();
    std::int32_t updateDetail(float dt);
    void enterToggle();
    std::int32_t updateToggle(float dt);
    void drawLists();

    // Input and frame of a step's list; the list's result, -1 without a list.
    std::int32_t runList(BalloonSelect* list, float dt);
    void fillEventList();
    void markMission(std::int32_t mission, bool executed);
    void applyPostEventLists(std::int32_t event);
    void dropSavedCursor();

    BalloonSelect* m_missionList = nullptr;
    BalloonSelect* m_eventList = nullptr;
    BalloonSelect* m_detailList = nullptr;
    vantor::VNPadController* m_savedCursor = nullptr;
    IpuManager* m_pictures = nullptr;
    UtilMode<EventCheckDebugMode>* m_steps = nullptr;
    std::vector<std::int32_t> m_eventIndices;
    std::int32_t m_selectedMission = -1;
    std::int32_t m_selectedEvent = -1;
    // Set by each step's enter: the step's first update activates its list again.
    bool m_stepEntered = false;
};
