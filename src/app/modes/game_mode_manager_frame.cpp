// The game-mode manager's frame: pre-update, the update passes, drawing, and the routing of event
// commands, waits, queries and notifications to the modes of the top groups.
#include <algorithm>
#include <span>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/locks.h"
#include "app/framework/now_loading.h"
#include "app/input/input.h"
#include "app/modes/core/event_query_result.h"
#include "app/modes/core/util_mode.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "camera/posteffect/post_effect_manager.h"
#include "camera/time/time_effect.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "widgets/screen/button_help.h"

namespace {
constexpr std::uint32_t kEscapeKey = 41;
constexpr std::int32_t kWaitTimeEffect = 0x7500000C;
constexpr std::int32_t kWaitNoMovie = 0x75000030;
constexpr std::int32_t kWaitNoBattle = 0x75000073;
constexpr std::int32_t kMovieKind = GAME_MODE_TYPE_INFO_MOVIE;
// Passes of the mode steps in one frame: as many as the step sequencer runs cycles in one run.
constexpr int kMaxPasses = UtilMode<GameModeManager>::kMaxCycles;

void kickNowLoading() {
    if (vantor::VNNowLoading* indicator = vantor::getNowLoading()) indicator->kick();
}
}  // namespace

// Without a framework the answer is false, so a manager can run on its own. update() asks again
// after each step that runs mode or event code, so an exit asked for inside a callback stops the
// frame before the next step.
bool GameModeManager::exitRequested() const {
    const vantor::VNFramework* framework = vantor::getFramework();
    return framework && framework->exitRequested.load() != 0;
}

// ---- Frame ----------------------------------------------------------------------------------

bool GameModeManager::preUpdate(float dt) {
    // The flag is only read here; update() does the counting down through tickFixedStep, so one
    // frame counts once.
    const float step = m_fixedStep ? kFixedStep : dt;
    // Read once before the walks, so both layers follow the same rule even if a mode's preUpdate
    // starts or ends an event.
    const bool eventRunning = m_eventRunner && m_eventRunner->isRunning();
    for (int layer = 0; layer < kLayerCount; ++layer) {
        const Snapshot modes = snapshot(layer);
        if (modes.empty()) continue;
        // While an event runs, layer 0 is held back unless m_updateDuringEvents is set; layer 1 is
        // pre-updated regardless.
        if (m_updateDuringEvents || !eventRunning || layer == 1) {
            for (const Walked& w : modes) {
                if (isAlive(w)) w.mode->preUpdate(step);
            }
        } else if (m_eventRunner->hasCurrentEventId()) {
            // Reached only for layer 0 with a running event, so m_eventRunner can't be null here.
            // Of the held modes, just those of the movie kind go on, and only while the runner has
            // a current event id.
            for (const Walked& w : modes) {
                if (isAlive(w) && w.mode->getKind() == kMovieKind) w.mode->preUpdate(step);
            }
        }
    }
    // The runner is asked again instead of using eventRunning, because the preUpdate calls above
    // may have changed its state. The request is only queued here; the mode is built when
    // processRequests runs, normally at the start of update().
    if (vantor::isKeyboardKey(kEscapeKey, vantor::PAD_QUERY_PRESSED) &&
        !(m_eventRunner && m_eventRunner->isRunning()) && !findMode(GAME_MODE_TYPE_INFO_MOVIE, 0)) {
        requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_EVENT_INFOMATION));
    }
    return true;
}

bool GameModeManager::update(float dt) {
    // tickFixedStep answers the flag from before the count, so the frame that uses up the last
    // count still runs with the fixed step.
    if (tickFixedStep()) dt = kFixedStep;
    // Channel 0 scales every mode's time; the characters' and the cameras' channels run in it.
    TimeEffect::updateChannel(0, dt);
    // From here on dt is scaled time for channels 1 and 2, the modes, the events, the post effects
    // and the button help. With a scale of 0.5, a step of 1/60 s becomes 1/120 s.
    dt *= TimeEffect::getScale(0);
    TimeEffect::updateChannel(1, dt);
    TimeEffect::advanceChannel(2, dt);

    // Every pass of the mode steps counts, across restarts: a mode that keeps asking for repeats
    // or keeps queueing requests no longer holds the frame; it goes on in the next one.
    int passes = 0;
    for (;;) {
        if (exitRequested()) return false;
        processRequests();
        if (exitRequested()) return false;
        // Queueing a request sets this flag, so it is cleared after the queue has been processed.
        // Cleared earlier, it could miss a flag set during processing; not cleared, requests
        // already carried out would cost another pass. What sets it from here on asks for a new
        // round.
        m_restart = false;

        for (int layer = 0; layer < kLayerCount; ++layer) {
            // The snapshot is taken per layer, when its turn comes: a mode added to this group
            // during the walk waits for the next one, while a change that layer 0 makes to layer 1
            // is already seen.
            for (const Walked& w : snapshot(layer)) {
                if (isAlive(w)) w.mode->update(dt);
            }
        }
        if (exitRequested()) return false;

        runEventsUntilSettled(dt);
        if (m_postEffects) m_postEffects->update(dt);
        if (exitRequested()) return false;

        // A repeat runs only the command queues and postUpdate again; update(), the events and the
        // post effects run again only when the outer loop restarts.
        for (;;) {
            bool repeat = false;
            for (int layer = 0; layer < kLayerCount; ++layer) {
                for (const Walked& w : snapshot(layer)) {
                    if (!isAlive(w)) continue;
                    if (w.mode->isActive()) {
                        w.mode->runCommandQueue(dt);
                        kickNowLoading();
                        // The command queue may have processed requests and deleted this very
                        // mode, so it is checked again before each further use.
                        if (isAlive(w)) w.mode->postUpdate(dt);
                        if (exitRequested()) return false;
                    }
                    if (!isAlive(w)) continue;
                    // Inactive modes are asked too. The flag is read and then cleared, so a mode
                    // must ask anew in each pass to keep the loop going.
                    const bool wanted = w.mode->wantsRepeat();
                    w.mode->clearRepeat();
                    if (wanted) repeat = true;
                }
            }
            ++passes;
            if (!repeat) break;
            vantor::refreshPadInput();
            // A restart wins over a repeat, so queued requests are processed before the steps go
            // on. The count runs on across both loops: with a limit of 128, 100 passes before a
            // restart leave 28 after it.
            if (m_restart || passes >= kMaxPasses) break;
        }

        if (!m_restart || passes >= kMaxPasses) break;
        vantor::refreshPadInput();
    }

    if (ButtonHelp* help = ButtonHelp::instance()) help->update(dt);
    return true;
}

bool GameModeManager::draw() {
    mgfx::CDX9GraphicsDevice* device = vantor::getGraphicsDevice();
    // Kept for the whole frame, so the scene target begun here is matched by the closing passes
    // below even if a mode switches the effects while drawing.
    const bool effects = m_postEffects && m_postEffects->isEnabled();
    if (effects) {
        const vantor::VNFramework* framework = vantor::getFramework();
        m_postEffects->beginSceneTarget(device, framework ? framework->clearColor : 0xFFFFFFFFu);
    }

    struct Entry {
        Walked walked;
        std::int32_t priority;
    };
    vantor::Vector<Entry> list;
    list.reserve(16);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        list.clear();
        for (const Walked& w : snapshot(layer)) {
            if (isAlive(w) && w.mode->wantsDraw()) list.push_back(Entry{w, w.mode->drawPriority()});
        }
        // Lower priorities draw first and end up underneath; the stable sort keeps insertion order
        // among equals. Modes A, B, C with priorities 5, 1, 5 draw as B, A, C. Each layer is
        // sorted alone, so layer 1 draws after layer 0 whatever the priorities.
        std::stable_sort(list.begin(), list.end(),
                         [](const Entry& a, const Entry& b) { return a.priority < b.priority; });
        for (const Entry& e : list) {
            if (isAlive(e.walked)) e.walked.mode->draw();
        }
    }

    if (ButtonHelp* help = ButtonHelp::instance()) help->drawOnce();

    if (effects) {
        // A mode that drew a scene has resolved the target itself and left the second target
        // bound, so only that one is ended, and the flag is reset for the next frame. Otherwise
        // the resolve happens here.
        if (m_postEffects->isSceneResolved()) {
            m_postEffects->endSceneTarget(device);
            m_postEffects->setSceneResolved(false);
        } else {
            m_postEffects->resolveSceneTarget(device);
        }
        // A scene manager that drew this frame has run list 1 already, after its own resolve.
        if (!m_postEffects->listOneApplied()) m_postEffects->applyList(device, 1);
        // The order matters: each list works on the picture left by the pass before, and drawBase
        // finally puts the result into the back buffer.
        m_postEffects->applyList(device, 2);
        m_postEffects->drawBase();
    }
    return true;
}

// ---- Event routing --------------------------------------------------------------------------

void GameModeManager::runEventCommands(float dt) {
    if (!m_eventRunner) return;
    EventCommand cmd;
    while (m_eventRunner->fetchTopEventCommand(cmd)) {
        if (!m_eventRunner->executeTopEventCommand(dt, cmd)) continueCommand(dt, cmd);
    }
}

// Wraps the one command in a temporary event as its sequence 0, so that it goes through the same
// fetching as a scripted command. The event ends with this call.
void GameModeManager::runEventCommand(const EventCommand& cmd, float dt, bool direct) {
    Event event(EventStartParam{}, m_eventRunner);
    event.prepare();
    event.addSequence(0, std::span<const std::int32_t>(cmd.data(), cmd.size()));
    event.findSequence(0);
    runEventCommandsOf(event, dt, direct);
}

void GameModeManager::runEventCommandsOf(Event& event, float dt, bool direct) {
    std::vector<std::int32_t> words;
    EventCommand cmd;
    // The end word closes the list; it is no command for the modes.
    while (event.fetchCommand(words, true) && words.front() != kEventEndWord) {
        cmd.assign(words.begin(), words.end());
        // Direct commands go through continueCommand, so the post effects and the time effects may
        // take them before the modes. The other way offers them to the modes' dispatchCommand
        // alone, and dt plays no part.
        if (direct) {
            continueCommand(dt, cmd);
            continue;
        }
        for (int layer = 0; layer < kLayerCount; ++layer) {
            for (const Walked& w : snapshot(layer)) {
                if (isAlive(w) && w.mode->dispatchCommand(cmd)) break;
            }
        }
    }
}

// The post effects come first, then the time effects; a command either one takes never reaches the
// modes.
bool GameModeManager::continueCommand(float dt, const EventCommand& cmd) {
    if (m_postEffects && m_postEffects->executeCommand(dt, cmd)) return true;
    if (TimeEffect::executeCommand(cmd)) return true;
    bool taken = false;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (const Walked& w : snapshot(layer)) {
            if (isAlive(w) && w.mode->continueCommand(dt, cmd)) {
                taken = true;
                // Ends the walk of this layer only. The other layer is still offered the command,
                // so one mode in each may take it.
                break;
            }
        }
    }
    return taken;
}

bool GameModeManager::dispatchToModes(const EventCommand& cmd) {
    bool last = false;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (const Walked& w : snapshot(layer)) {
            if (!isAlive(w)) continue;
            // Holds the answer of the last live mode asked, not whether any mode took the command.
            // If layer 0 takes it and the modes of layer 1 all refuse, the result is false; with
            // layer 1 empty, it stays true.
            last = w.mode->dispatchCommand(cmd);
            if (last) break;
        }
    }
    return last;
}

// True means the wait is over. An answer from the post effects is final; after that the waits
// known here are tested, and those not yet over are put to the modes. A wait nobody claims stays
// false and goes on.
bool GameModeManager::queryWait(const EventCommand& cmd) {
    bool done = false;
    if (m_postEffects && m_postEffects->isCommandFinished(cmd, done)) return done;
    if (!cmd.empty()) {
        switch (cmd[0]) {
            case kWaitTimeEffect: {
                // Nothing ends a wait on a number that names no channel, nor on a channel held
                // by an immediate set: such waits are over at once.
                std::int32_t channel = 0;
                // The tests run left to right, so the channel's state is asked for only once the
                // number is known to lie within 0 to kChannelCount - 1.
                done = !readArgInt(cmd, 1, channel) || channel < 0 ||
                       channel >= TimeEffect::kChannelCount ||
                       TimeEffect::isHeldImmediate(channel) || !TimeEffect::isActive(channel);
                break;
            }
            case kWaitNoMovie:
                done = findMode(GAME_MODE_TYPE_INFO_MOVIE, 2) == nullptr;
                break;
            case kWaitNoBattle:
                done = findMode(GAME_MODE_TYPE_INFO_BATTLE, 2) == nullptr;
                break;
            default:
                break;
        }
        if (done) return true;
    }
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (const Walked& w : snapshot(layer)) {
            // Each mode writes to its own copy, so one that changes it but doesn't claim the wait
            // has no effect. A claim in layer 1 replaces the answer of layer 0.
            bool answer = done;
            if (isAlive(w) && w.mode->queryWait(cmd, answer)) {
                done = answer;
                break;
            }
        }
    }
    return done;
}

EventQueryResult GameModeManager::queryEvent(const EventCommand& cmd) {
    EventQueryResult result;
    // The first source to answer wins: the runner, then the post effects, then the modes. Both
    // layers are asked, with the same result object, so layer 1 may write over what layer 0
    // answered.
    if (m_eventRunner && m_eventRunner->answerTopEventQuery(cmd, result)) return result;
    if (m_postEffects && m_postEffects->answerQuery(cmd, &result)) return result;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (const Walked& w : snapshot(layer)) {
            if (isAlive(w) && w.mode->queryValue(cmd, &result)) {
                result.setAnswered(true);
                break;
            }
        }
    }
    return result;
}

IGameMode* GameModeManager::findCommandAcceptor(const EventCommand& cmd) {
    Walked found{nullptr, 0};
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (const Walked& w : snapshot(layer)) {
            if (isAlive(w) && w.mode->acceptsCommand(cmd)) {
                // The walk goes on to layer 1, whose acceptor replaces one found in layer 0.
                found = w;
                break;
            }
        }
    }
    // A later call of the walk may have deleted the mode found first.
    return found.mode && isAlive(found) ? found.mode : nullptr;
}

void GameModeManager::runEventsUntilSettled(float dt) {
    if (!m_eventRunner) return;
    // Commands and the queue run at least once, even if the runner has nothing more to step. Each
    // step that answers false may have brought up new commands, so they are run before stepping
    // again.
    do {
        runEventCommands(dt);
        m_eventRunner->runTopEventQueue(dt);
    } while (!m_eventRunner->step(dt));
}

// One round without stepping the runner. runEventCommands does its own check for a missing runner,
// so only the queue needs one here.
void GameModeManager::runEventRound(float dt) {
    runEventCommands(dt);
    if (m_eventRunner) m_eventRunner->runTopEventQueue(dt);
}

// Runs just the update step, with dt as given: no time scaling, requests, events or postUpdate.
// The result is always true.
bool GameModeManager::updateTopModes(float dt) {
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (const Walked& w : snapshot(layer)) {
            if (isAlive(w)) w.mode->update(dt);
        }
    }
    return true;
}

// ---- Notifications --------------------------------------------------------------------------

void GameModeManager::notifyEventsBegin() {
    // As in the other notifications below, only the top groups hear of it; modes in covered groups
    // are not told, so they can't count on seeing each begin paired with an end.
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (const Walked& w : snapshot(layer)) {
            if (isAlive(w)) w.mode->onEventsBegin();
        }
    }
}

void GameModeManager::notifyEventStarted(int count) {
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (const Walked& w : snapshot(layer)) {
            if (isAlive(w)) w.mode->onEventStarted(count);
        }
    }
}

void GameModeManager::notifyEventFinished(int count) {
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (const Walked& w : snapshot(layer)) {
            if (isAlive(w)) w.mode->onEventFinished(count);
        }
    }
}

void GameModeManager::notifyEventsEnd() {
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (const Walked& w : snapshot(layer)) {
            if (isAlive(w)) w.mode->onEventsEnd();
        }
    }
}
