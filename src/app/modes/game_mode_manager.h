// The game-mode manager: two layers of mode groups, the request queue, the frame passes and the
// routing of event commands to the modes.
//
// Each layer is a stack of groups; a group is an insertion-ordered list of owned modes, and only
// the top group of a layer is updated and drawn. Modes and other code queue requests; the stacks
// change only inside processRequests (and popGroup/removeMode, which it uses) and the destructor.
// Walks over a group go over a snapshot and skip any mode that has left the live group since, so a
// mode may process requests from inside its own callbacks. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "app/memory/std_allocator.h"
#include "app/modes/core/event_exec.h"
#include "app/modes/create_data.h"
#include "event/script/event_runner_owner.h"

class IGameMode;
class EventRunner;
class Event;
class EventQueryResult;
class PostEffectManager;

class GameModeManager : public EventRunnerOwner {
public:
    using Group = vantor::Vector<IGameMode*>;
    using GroupStack = vantor::Vector<Group>;
    struct Request {
        std::int32_t command;
        GAMEMODE_CREATE_DATA data;
    };
    using RequestQueue = vantor::Vector<Request>;
    // Builds a mode in place of createMode; null adds nothing. For tests.
    using CreateHook = std::function<IGameMode*(GameModeManager&, const GAMEMODE_CREATE_DATA&)>;

    static constexpr int kLayerCount = 2;
    static constexpr float kFixedStep = 1.0f / 60.0f;  // 0.016666668
    enum Command : std::int32_t {
        kAdd = 0,
        kPopGroup = 1,
        kReplaceGroup = 2,
        kClearLayer = 3,
        kPushGroup = 4,
        kRemoveType = 5,
    };

    // Empty stacks; creates the event runner and the post-effect manager; joins the manager list.
    GameModeManager();
    GameModeManager(const GameModeManager&) = delete;
    GameModeManager& operator=(const GameModeManager&) = delete;

    // Pops every group of layer 0, then layer 1 (with notifications), deletes the post-effect
    // manager and the event runner, leaves the manager list and drops the queued requests.
    ~GameModeManager() override;
    // Always true.
    virtual bool preUpdate(float dt);
    // False when the frame stopped because the framework asked to exit. At most 128 passes of
    // the mode steps run (restarts included); repeats still asked for then wait for the next frame.
    virtual bool update(float dt);
    // Always true.
    virtual bool draw();
    // Fetches the running event's commands and executes each; those it does not take go to
    // the modes.
    virtual void runEventCommands(float dt);

    // ---- Queueing (copies data, sets restart) ----------------------------------------------
    void requestAdd(int layer, const GAMEMODE_CREATE_DATA& data);
    void requestPopGroup(int layer);
    void requestReplaceGroup(int layer, const GAMEMODE_CREATE_DATA& data);
    void requestClearLayer(int layer);
    void requestPushGroup(int layer, const GAMEMODE_CREATE_DATA& data);
    void requestRemoveType(int layer, const GAMEMODE_CREATE_DATA& data);
    void requestCommand(int layer, std::int32_t command);
    // Requests for a layer other than 0 or 1 are dropped.
    void pushRequest(int layer, std::int32_t command, const GAMEMODE_CREATE_DATA& data);

    // ---- Processing and stack operations ---------------------------------------------------
    // Carries out the queued requests of layer 0, then layer 1, each leaving the queue before
    // it runs. Does nothing inside the destructor or a mode's destructor (the requests wait).
    void processRequests();
    void popGroup(int layer);
    void removeMode(int layer, IGameMode* mode) override;

    // ---- Queries (layers: 0, 1, or >= 2 for both, layer 0 first) --------------------------
    IGameMode* findMode(int type, int layers) const override;
    IGameMode* findModeInAllGroups(int type, int layers) const;
    IGameMode* topMode(int layer) const;
    bool isLayerEmpty(int layer) const;
    bool isDebugModeActive(int layers) const;
    bool isUpdateDuringEvents() const { return m_updateDuringEvents; }
    void setUpdateDuringEvents(bool flag) { m_updateDuringEvents = flag; }
    // Asks the frame loop for one more pass.
    void setRestart() { m_restart = true; }
    bool isRestartSet() const { return m_restart; }
    // The live groups of a layer (bottom first); empty for a bad layer.
    const GroupStack& groups(int layer) const;
    // The serial a mode was added with while it is in a group, else 0. Serials are never
    // reused; the pointer is compared, never followed, so it may name a deleted mode.
    std::uint64_t serialOf(const IGameMode* mode) const;
    // Whether the mode added with that serial is still in a group.
    bool isLive(const IGameMode* mode, std::uint64_t serial) const;
    std::size_t pendingRequests(int layer) const;

    // ---- Fixed step ------------------------------------------------------------------------
    void setFixedStep(bool flag, std::int32_t frames);
    bool isFixedStep() const { return m_fixedStep; }
    std::int32_t fixedStepFrames() const { return m_fixedStepFrames; }
    // Counts one frame down; answers the flag as it was before.
    bool tickFixedStep();

    // ---- Event routing ---------------------------------------------------------------------
    void runEventCommand(const EventCommand& cmd, float dt, bool direct);
    void runEventCommandsOf(Event& event, float dt, bool direct);
    bool continueCommand(float dt, const EventCommand& cmd);
    bool dispatchToModes(const EventCommand& cmd);
    bool queryWait(const EventCommand& cmd);
    EventQueryResult queryEvent(const EventCommand& cmd) override;
    IGameMode* findCommandAcceptor(const EventCommand& cmd);
    void runEventsUntilSettled(float dt);
    void runEventRound(float dt);
    bool updateTopModes(float dt);

    // ---- Notifications from the event runner -----------------------------------------------
    void notifyEventsBegin() override;
    void notifyEventStarted(int count) override;
    void notifyEventFinished(int count) override;
    void notifyEventsEnd() override;

    // ---- What the event runner asks (EventRunnerOwner) ---------------------------------------
    // Builds a mode of the type at once and adds it to the layer's top group (made when the layer
    // has none); false when none is built (or inside a destructor).
    bool addModeToTopGroup(int layer, std::int32_t type) override;
    Balloon* balloonOfMode(IGameMode* mode) override;
    void requestMode(const EventModeRequest& request) override;

    EventRunner* getEventRunner() const { return m_eventRunner; }
    PostEffectManager* getPostEffectManager() const { return m_postEffects; }

    // The game's factory of modes by type. The application installs it once at start-up, before
    // any manager builds a mode; the areas' modes sit above this library, so it cannot name them.
    using Factory = IGameMode* (*)(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data);
    static void setFactory(Factory factory);
    // Builds the mode a request names through the installed factory; null without one.
    IGameMode* createMode(const GAMEMODE_CREATE_DATA& data);
    void setCreateHook(CreateHook hook) { m_createHook = std::move(hook); }

    // The modes that receive event commands, in the order they joined (event_receiver_modes.h).
    vantor::Vector<IGameMode*>& eventReceiverModes() { return m_eventReceivers; }

private:
    // One mode of a walk: the pointer and the serial it was added with.
    struct Walked {
        IGameMode* mode;
        std::uint64_t serial;
    };
    using Snapshot = vantor::Vector<Walked>;

    IGameMode* buildMode(const GAMEMODE_CREATE_DATA& data);
    void processRequest(int layer, const Request& request);
    void completeAdd(int layer, IGameMode* mode);
    void addToTopGroup(int layer, const GAMEMODE_CREATE_DATA& data);
    void pushEmptyGroup(int layer);
    Group* topGroup(int layer);
    const Group* topGroup(int layer) const;
    // The top group of a layer as it is now (empty when none).
    Snapshot snapshot(int layer) const;
    // Whether a walked mode still lives (it may have been deleted since the snapshot).
    bool isAlive(const Walked& walked) const;
    void track(IGameMode* mode);
    void deleteMode(IGameMode* mode);
    bool exitRequested() const;

    GroupStack m_groups[kLayerCount];
    RequestQueue m_requests[kLayerCount];
    bool m_restart = false;
    bool m_updateDuringEvents = false;
    bool m_fixedStep = false;
    std::int32_t m_fixedStepFrames = 0;
    EventRunner* m_eventRunner = nullptr;
    PostEffectManager* m_postEffects = nullptr;
    CreateHook m_createHook;
    vantor::Vector<Walked> m_live;  // every mode in a group, with its serial
    std::uint64_t m_nextSerial = 1;
    bool m_destroying = false;
    int m_deleting = 0;                           // mode destructors running
    vantor::Vector<IGameMode*> m_eventReceivers;  // not owned
};
