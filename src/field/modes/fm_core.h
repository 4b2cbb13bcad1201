// The field's game mode (type 0): the screen in which the player walks a field map.
//
// It owns the four parts of one field visit, made and initialised by onPushed in this order: the
// world, the effect core, the sound core and the field state stack (a part whose allocation
// fails stays null and is skipped). Input, update and draw go to the state stack, event commands
// to the world, and a battle above the field suspends the world once however deeply battles
// nest. While it lives it is the event-command receiver of its manager's list, stands in the
// live-object registry's field slot (as its GameModeBase) and installs the link through which
// the world and the states reach it (field_mode_link.h). Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/memory/singleton.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_call_log.h"
#include "field/world/fm_entry_record.h"

class FMEffectCore;
class FMSoundCore;
class FMStateCore;
class FMWorld;

class FMCore : public GameModeBase, public vantor::VNSingleton<FMCore> {
public:
    // Events the new-game and further starts run, unless they have run before.
    static constexpr std::int32_t kNewGameEvent = 1291;
    static constexpr std::int32_t kFurtherStartEvent = 242;
    static constexpr std::int32_t kNewGameHour = 10;
    // The event work flag that keeps an extra pass every frame.
    static constexpr std::int32_t kExtraPassFlag = 8;

    // Copies the request's field entry (map, facing, position, the further word) and its entry
    // mode into the entry record; joins the manager's receiver list and the registry.
    FMCore(GameModeManager* manager, const GameModeFieldEntry& entry);
    // Drops the transient scripts, leaves the receiver list, deletes the parts (as releaseCores),
    // empties character registry list 1, releases every device binding and removes the link.
    ~FMCore() override;

    bool preUpdate(float dt) override;
    bool update(float dt) override;
    bool postUpdate(float dt) override;
    bool draw() override;
    bool dispatchCommand(const EventCommand& cmd) override;
    bool continueCommand(float dt, const EventCommand& cmd) override;
    bool acceptsCommand(const EventCommand& cmd) override;
    void runCommandQueue(float dt) override;
    bool queryWait(const EventCommand& cmd, bool& done) override;
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override;
    // The first event of a period starts, and the last one ends.
    void onEventsBegin() override;
    void onEventsEnd() override;
    // The start of the visit.
    void onPushed() override;
    // Battles (type 1) suspend and resume the field; other types change nothing.
    void onModeAddedAbove(std::int32_t type) override;
    void onModeRemovedAbove(std::int32_t type) override;
    // The game camera of the world's field camera; null without one.
    Camera* getCamera() override;

    // Deletes the state core, the effect core, the sound core and the world, in that order.
    void releaseCores();
    // Runs a built command list (ended by ECT_END) at once: each command goes to the modes'
    // continue entry, the field world's among them. Nothing without a manager.
    void executeCommand(const std::vector<std::int32_t>& commands);

    FMWorld* world() const { return m_world; }
    FMEffectCore* effectCore() const { return m_effects; }
    FMSoundCore* soundCore() const { return m_sound; }
    FMStateCore* stateCore() const { return m_states; }
    // The entry record handed to the state stack; its last word is the entry mode.
    const FMEntryRecord& entryRecord() const { return m_entry; }
    std::int32_t battleNesting() const { return m_battleNesting; }
    // Set by event command 0x7800000d; the gimmick core's trigger check reads it.
    bool commandFlag() const { return m_commandFlag; }

    // The steps onPushed and releaseCores took on the parts, oldest first.
    FMCallLog calls;

private:
    class Link : public FieldModeLink {
    public:
        explicit Link(FMCore& mode) : m_mode(mode) {}
        EventRunner* eventRunner() override;
        PostEffectManager* postEffectManager() override;
        void setRepeatPass(bool flag) override;
        bool repeatPass() override;
        void requestSettle() override;
        void requestFixedStep() override;
        void setCommandFlag() override;
        bool commandFlag() override;
        bool isQuitting() override;
        void executeCommand(const std::vector<std::int32_t>& commands) override;
        bool queryWait(const std::vector<std::int32_t>& command, bool& done) override;
        void requestModeNow(const FieldModeRequest& request) override;
        void requestModeQueued(const FieldModeRequest& request) override;
        void clearOwnLayer() override;
        bool hasMode(std::int32_t type) override;
        FieldDestination resolveDestination(std::int32_t kind, std::int32_t id,
                                            std::int32_t value) override;
        std::int32_t replaceWithDestination(std::int32_t kind, std::int32_t id,
                                            std::int32_t value) override;

    private:
        // Traces the request and queues it on its layer.
        void queueMode(const FieldModeRequest& request, bool now);

        FMCore& m_mode;
    };

    void createParts();
    void initializeParts();
    void applyEntryKind();
    void settle();

    FMEntryRecord m_entry;
    bool m_entryFlag = false;
    std::int32_t m_battleNesting = 0;
    FMWorld* m_world = nullptr;
    FMEffectCore* m_effects = nullptr;
    FMSoundCore* m_sound = nullptr;
    FMStateCore* m_states = nullptr;
    bool m_commandFlag = false;
    // The event that opened the current event period (for the trace).
    std::int32_t m_periodEvent = -1;
    Link m_link{*this};
};
