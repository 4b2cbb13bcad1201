// The field game mode: the visit's start, its frame, the event notifications, battle
// suspension and the end of the visit.
#include "field/modes/fm_core.h"

#include <cstring>
#include <string>

#include "app/framework/active_object_registry.h"
#include "app/framework/battle_request.h"
#include "app/framework/framework.h"
#include "app/framework/last_location.h"
#include "app/framework/locks.h"
#include "app/framework/mode_frame.h"
#include "app/framework/now_loading.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/event_receiver_modes.h"
#include "app/modes/game_mode_manager.h"
#include "event/chara/chara_registry.h"
#include "event/script/event_runner.h"
#include "event/script/event_world_state.h"
#include "field/chara/fm_camera.h"
#include "field/element/fm_effect_core.h"
#include "field/modes/fm_mode_request.h"
#include "field/script/script_core.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_trace.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world.h"
#include "menu/calendar/calendar_hud.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "system/files/resource_wait.h"

namespace {

// The request's place words carry the facing and the position as float bits.
float floatOf(std::int32_t word) {
    // Copies the bits instead of converting the number: the word 1065353216 (0x3F800000) becomes
    // 1.0f, where a cast would give about 1.07 billion. Going through memcpy also avoids reading
    // an integer through a float pointer.
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// The facing comes first in the words, ahead of x, y and z. The fifth word and the entry's mode
// are not float bits and are passed on as integers.
FMEntryRecord entryOf(const GameModeFieldEntry& entry) {
    FMEntryRecord record;
    record.mapIndex = entry.mapIndex;
    record.facing = floatOf(entry.words[0]);
    record.x = floatOf(entry.words[1]);
    record.y = floatOf(entry.words[2]);
    record.z = floatOf(entry.words[3]);
    record.word5 = entry.words[4];
    record.word6 = entry.mode;
    return record;
}

}  // namespace

// ---- The link the world and the states use ---------------------------------------------------

EventRunner* FMCore::Link::eventRunner() { return m_mode.getEventRunner(); }

PostEffectManager* FMCore::Link::postEffectManager() { return m_mode.getPostEffectManager(); }

// The flag is used up in postUpdate, which turns it into a restart of the manager's loop. A state
// that raises it during its own update is served in the same postUpdate.
void FMCore::Link::setRepeatPass(bool flag) { m_mode.setRepeat(flag); }

bool FMCore::Link::repeatPass() { return m_mode.wantsRepeat(); }

// Together with requestFixedStep this does what settle() does in one go. Callers of the link can
// ask for either half. Without a manager both do nothing.
void FMCore::Link::requestSettle() {
    if (GameModeManager* manager = m_mode.getManager()) manager->setRestart();
}

void FMCore::Link::requestFixedStep() {
    if (GameModeManager* manager = m_mode.getManager()) manager->setFixedStep(true, 1);
}

void FMCore::Link::setCommandFlag() { m_mode.m_commandFlag = true; }

bool FMCore::Link::commandFlag() { return m_mode.m_commandFlag; }

// Counts as not quitting while there is no framework.
bool FMCore::Link::isQuitting() {
    const vantor::VNFramework* framework = vantor::getFramework();
    return framework != nullptr && framework->exitRequested.load() != 0;
}

void FMCore::Link::executeCommand(const std::vector<std::int32_t>& commands) {
    m_mode.executeCommand(commands);
}

bool FMCore::Link::queryWait(const std::vector<std::int32_t>& command, bool& done) {
    return m_mode.queryWait(EventCommand(command.begin(), command.end()), done);
}

// Both request functions share queueMode. This one has the requests processed before it returns,
// the queued one leaves them for later.
void FMCore::Link::requestModeNow(const FieldModeRequest& request) { queueMode(request, true); }

void FMCore::Link::requestModeQueued(const FieldModeRequest& request) { queueMode(request, false); }

// The layer cleared is the one the field mode itself is on, so the request concerns this mode as
// well. It is not processed here, and the caller can still finish its work.
void FMCore::Link::clearOwnLayer() {
    fieldTrace("field mode clear layer " + std::to_string(m_mode.getLayer()));
    m_mode.requestClearLayer(m_mode.getLayer());
}

// Resolves the layer, writes the trace line, then makes the request. The trace comes first so that
// it stands ahead of whatever the new mode traces when it is processed. For instance, type 9 with
// shop 3 and no record, queued on layer 0 in the field's group, gives "field mode request 9 layer
// 0 field-group shop 3 no-record queued".
void FMCore::Link::queueMode(const FieldModeRequest& request, bool now) {
    const std::int32_t layer =
        request.layer == FieldModeRequest::kOwnLayer ? m_mode.getLayer() : request.layer;
    // The golden runs trace each request: type, layer, how it joins, and its record's form.
    std::string line = "field mode request " + std::to_string(request.type) + " layer " +
                       std::to_string(layer) + (request.ownGroup ? " own-group" : " field-group");
    // The form tells which fields of the request carry meaning, so only those are written. A form
    // without a case here adds nothing to the line.
    switch (request.form) {
        case FieldModeRequest::kSetMix:
            line += " mix " + std::to_string(request.mixA) + " " + (request.mixB ? "1" : "0") +
                    " " + std::to_string(request.mixC) + " " + std::to_string(request.mixD);
            break;
        case FieldModeRequest::kSetSaveLoad:
            line += " save-load";
            break;
        case FieldModeRequest::kSetShop:
            line += " shop " + std::to_string(request.shopId) +
                    (request.subject != 0 ? " record" : " no-record");
            break;
        case FieldModeRequest::kSetDelivery:
            line += " delivery";
            break;
        case FieldModeRequest::kLibraryPage:
            line += " page " + std::to_string(request.libraryPage[0]) + " " +
                    std::to_string(request.libraryPage[1]) + " " +
                    std::to_string(request.libraryPage[2]) + " " +
                    std::to_string(request.libraryPage[3]);
            break;
        // The encounter is traced as present or absent, because a pointer's value would differ
        // between runs and spoil a comparison.
        case FieldModeRequest::kSetBattle:
            line += std::string(" battle ") +
                    (request.encounter != nullptr ? "encounter" : "none") + " flags " +
                    (request.battleFlags[0] ? "1" : "0") + (request.battleFlags[1] ? "1" : "0") +
                    (request.battleFlags[2] ? "1" : "0");
            break;
        case FieldModeRequest::kSetCalendarMenu:
            line += " calendar " + std::to_string(request.variant) + " " +
                    std::to_string(request.calendar[0]) + " " +
                    std::to_string(request.calendar[1]) + " " + std::to_string(request.calendar[2]);
            break;
        case FieldModeRequest::kTypeConstructor:
            line +=
                " var " + std::to_string(request.variant) + (request.fieldCaller ? " caller" : "");
            break;
    }
    if (!now) line += " queued";
    fieldTrace(line);
    // Command 0 puts the mode into a new group; command 4 adds it to the top group.
    if (request.ownGroup)
        m_mode.requestAdd(layer, fieldModeRecord(request, &m_mode));
    else
        m_mode.requestPushGroup(layer, fieldModeRecord(request, &m_mode));
    // Without this call the request just stays with the mode. With it the battle or menu can be
    // added before the caller continues, so onModeAddedAbove may run inside this function.
    if (now) m_mode.processRequestsNow();
}

bool FMCore::Link::hasMode(std::int32_t type) {
    const GameModeManager* manager = m_mode.getManager();
    return manager != nullptr && manager->findMode(type, 0) != nullptr;
}

// A dry run of replaceWithDestination: building the creation data resolves the map link, and no
// mode is requested. The place is filled in for field maps (kind 0) and world maps (kind 1). For
// other types the place fields keep their defaults, so callers must look at the type first.
FieldDestination FMCore::Link::resolveDestination(std::int32_t kind, std::int32_t id,
                                                  std::int32_t value) {
    const GAMEMODE_CREATE_DATA data(MapLinkDestination{{kind, id, value}});
    FieldDestination destination;
    destination.type = data.type;
    if (data.type == GAME_MODE_TYPE_INFO_FIELDMAP || data.type == GAME_MODE_TYPE_INFO_WORLDMAP) {
        destination.placeKind = data.type == GAME_MODE_TYPE_INFO_FIELDMAP ? 0 : 1;
        destination.placeId = data.fieldEntry.mapIndex;
    }
    return destination;
}

std::int32_t FMCore::Link::replaceWithDestination(std::int32_t kind, std::int32_t id,
                                                  std::int32_t value) {
    const GAMEMODE_CREATE_DATA data(MapLinkDestination{{kind, id, value}});
    fieldTrace("field mode destination " + std::to_string(kind) + " " + std::to_string(id) + " " +
               std::to_string(value) + " type " + std::to_string(data.type));
    // A type of -1 means that the link leads nowhere: the current group stays, and the caller
    // learns it from the returned -1.
    if (data.type != -1) m_mode.requestReplaceGroup(0, data);
    return data.type;
}

// ---- Construction and the end of the visit --------------------------------------------------

FMCore::FMCore(GameModeManager* owner, const GameModeFieldEntry& entry)
    : GameModeBase(owner, GAME_MODE_TYPE_INFO_FIELDMAP),
      VNSingleton<FMCore>(this),
      m_entry(entryOf(entry)) {
    // The mode makes itself known in three places: as event receiver, as active object and through
    // the link. The destructor takes back all three. The parts are not built here but in onPushed,
    // so until then the part pointers must be null, which the checks throughout this class rely
    // on.
    addEventReceiverMode(this);
    // The registry gets the address of the base part, which can differ from this because the class
    // has several bases. The removal in the destructor must use the same cast to name the same
    // pointer.
    activeObjectRegistry().push(kSlotFieldMode, static_cast<GameModeBase*>(this));
    setFieldModeLink(&m_link);
}

FMCore::~FMCore() {
    // The scripts loaded during the visit go, and the cycles they left with them.
    if (nspSQ::ScriptCore* core = nspSQ::ScriptCore::instance(); core != nullptr) {
        // Unloading comes before the collection, since the cycles can be collected only once the
        // scripts no longer hold them. Both run while the world, effects, sound and states still
        // exist.
        core->unloadTransientScripts();
        core->collectGarbage();
    }
    removeEventReceiverMode(this);
    releaseCores();
    emptyCharaRegistry(1);
    vantor::unbindDeviceStateLocked();
    activeObjectRegistry().remove(kSlotFieldMode, static_cast<GameModeBase*>(this));
    // Cleared only if the link is still this mode's own. If another field mode has installed its
    // link in the meantime, that one must stay.
    if (&fieldModeLink() == &m_link) setFieldModeLink(nullptr);
}

// The states go first and the world last, so the states, which work on the other parts, do not
// outlive them. Each pointer is set to null after deletion, so a second call does nothing.
void FMCore::releaseCores() {
    if (m_states != nullptr) {
        calls.add("delete FMStateCore");
        // The states come from FMStateCore::create() and so go through its own destroy(), unlike
        // the other three parts, which pair newObject with deleteObject.
        FMStateCore::destroy();
        m_states = nullptr;
    }
    if (m_effects != nullptr) {
        calls.add("delete FMEffectCore");
        vantor::deleteObject(m_effects);
        m_effects = nullptr;
    }
    if (m_sound != nullptr) {
        calls.add("delete FMSoundCore");
        vantor::deleteObject(m_sound);
        m_sound = nullptr;
    }
    if (m_world != nullptr) {
        calls.add("delete FMWorld");
        vantor::deleteObject(m_world);
        m_world = nullptr;
    }
}

// ---- The start of the visit ------------------------------------------------------------------

void FMCore::onPushed() {
    if (vantor::VNNowLoading* indicator = vantor::getNowLoading()) indicator->show();
    // Characters left in registry 1 are removed before it is prepared again. The destructor
    // empties the same registry at the end of the visit.
    emptyCharaRegistry(1);
    prepareCharaRegistry(1, 0, 0);
    vantor::waitForResourceChannels();
    // Creation and initialization are separate passes, so that the other parts already exist when
    // the first one is initialized.
    createParts();
    initializeParts();
    applyEntryKind();
    // Must follow applyEntryKind, which reads the old value. Kinds 1 and 3 thus act for one visit;
    // a later one finds 2 unless something else sets the kind.
    setFieldEntryKind(2);

    // An event already running with nowhere to return to drives the field itself. Its period
    // began before the field: the trace names its index when it ends.
    const EventRunner* runner = getEventRunner();
    // The check comes after applyEntryKind because that may itself have started an event. The
    // index is kept in either case, also when the field is entered normally below.
    if (runner != nullptr && runner->isRunning()) m_periodEvent = runner->currentEventId();
    if (runner != nullptr && runner->isRunning() && getEventReturnKind() == 0 &&
        !isEventFieldChangeRequested())
        return;
    // The usual way in: the states take over the converted entry place. It needs the normal state
    // that initializeParts has pushed.
    if (m_states != nullptr)
        m_states->requestEnterField(m_entry, m_entryFlag, isBattleRequestKindOne(), 1);
}

// Creation can fail part by part: a part that could not be made stays null and is left out of the
// call list. The other methods check for null before using a part.
void FMCore::createParts() {
    m_world = vantor::newObject<FMWorld>();
    if (m_world != nullptr) calls.add("create FMWorld");
    m_effects = vantor::newObject<FMEffectCore>();
    if (m_effects != nullptr) calls.add("create FMEffectCore");
    m_sound = vantor::newObject<FMSoundCore>();
    if (m_sound != nullptr) calls.add("create FMSoundCore");
    m_states = FMStateCore::create();
    if (m_states != nullptr) calls.add("create FMStateCore");
}

void FMCore::initializeParts() {
    if (m_world != nullptr) {
        calls.add("initialize FMWorld");
        m_world->initialize();
    }
    if (m_effects != nullptr) {
        calls.add("initialize FMEffectCore");
        m_effects->initialize();
    }
    if (m_sound != nullptr) {
        calls.add("initialize FMSoundCore");
        m_sound->initialize();
    }
    if (m_states != nullptr) {
        calls.add("initialize FMStateCore");
        // The states have no initialize step of their own; pushing the normal state is what starts
        // them. It comes last, after the world, effects and sound are ready.
        m_states->pushNormal();
    }
}

void FMCore::applyEntryKind() {
    const std::int32_t kind = getFieldEntryKind();
    // Only kind 0 clears the flag. Kinds 1, 2 and 3 set it, and so does any other value that is
    // not zero.
    m_entryFlag = kind != 0;
    EventRunner* runner = getEventRunner();
    if (kind == 1) {
        // Clock, time zone and calendar display are all set from the same hour so that they agree.
        // The date is not changed, just passed on to the display.
        setClockTime(kNewGameHour, 0);
        const std::int32_t period = timeZoneOf(kNewGameHour, 0);
        setTimeZone(period);
        CalendarHud& calendar = CalendarHud::instance();
        calendar.setClock(getCalendarDate(), TimeOfDay{kNewGameHour, 0});
        calendar.setTimeOfDayIcon(period);
        // The opening event starts only if it has not been executed, so entering with kind 1 again
        // does not replay it. Kind 3 follows the same rule with its own event but leaves the clock
        // alone.
        if (!isEventExecuted(kNewGameEvent) && runner != nullptr)
            runner->startEventByIndex(kNewGameEvent, 1);
    } else if (kind == 3) {
        if (!isEventExecuted(kFurtherStartEvent) && runner != nullptr)
            runner->startEventByIndex(kFurtherStartEvent, 1);
    }
}

// ---- The frame -------------------------------------------------------------------------------

bool FMCore::preUpdate(float dt) {
    // Input reaches the states in this phase; their own update waits for postUpdate, so they act
    // on input read earlier in the pass.
    if (m_states != nullptr) m_states->input(dt);
    return true;
}

bool FMCore::update(float) {
    // Without states the type is -1, which matches neither value. While state 1 or 2 is on top,
    // the loading indicator is switched on again in each update.
    const std::int32_t top = m_states != nullptr ? m_states->getCurrentStateType() : -1;
    if (top == 1 || top == 2) {
        if (vantor::VNNowLoading* indicator = vantor::getNowLoading())
            indicator->setActive(true, true);
    }
    return true;
}

bool FMCore::postUpdate(float dt) {
    vantor::markModeFrame();
    // The states run before the repeat flag is looked at, so a request they make through the link
    // takes effect in this pass and not the next.
    if (m_states != nullptr) m_states->update(dt);
    if (wantsRepeat()) {
        if (manager != nullptr) manager->setRestart();
        // The flag is cleared even without a manager. It must be cleared before the event flag is
        // tested below: the other way round, the repeat that the event flag asks for would be
        // wiped out at once.
        setRepeat(false);
    }
    if (m_effects != nullptr) m_effects->update(dt);
    // This repeat is seen by the next postUpdate, one pass later than a repeat raised by the
    // states.
    if (getEventFlag(kExtraPassFlag) != 0) setRepeat(true);
    return true;
}

bool FMCore::draw() {
    if (m_states != nullptr) m_states->draw();
    return true;
}

// ---- Event commands go to the world ------------------------------------------------------------

bool FMCore::dispatchCommand(const EventCommand& cmd) {
    // Without a world the command is refused, not swallowed. The other command functions below
    // follow the same rule and return false.
    return m_world != nullptr && m_world->dispatchStart(cmd);
}

bool FMCore::continueCommand(float dt, const EventCommand& cmd) {
    return m_world != nullptr && m_world->dispatchContinue(dt, cmd);
}

bool FMCore::acceptsCommand(const EventCommand& cmd) {
    return m_world != nullptr && m_world->acceptsCommand(cmd);
}

void FMCore::runCommandQueue(float dt) {
    if (m_world != nullptr) m_world->runQueue(dt);
}

bool FMCore::queryWait(const EventCommand& cmd, bool& done) {
    // Without a world the answer is false and done keeps the value the caller gave it, so a caller
    // must not rely on done in that case.
    return m_world != nullptr && m_world->queryWait(cmd, done);
}

bool FMCore::queryValue(const EventCommand& cmd, EventQueryResult* result) {
    return m_world != nullptr && m_world->queryValue(cmd, result);
}

void FMCore::executeCommand(const std::vector<std::int32_t>& commands) {
    // An empty command has no code to run, and without a manager there is nowhere to send it.
    // Commands from the field go through the manager instead of straight to m_world.
    if (manager == nullptr || commands.empty()) return;
    manager->runEventCommand(EventCommand(commands.begin(), commands.end()), 0.0f, true);
}

// ---- Event notifications ----------------------------------------------------------------------

void FMCore::onEventsBegin() {
    const EventRunner* runner = getEventRunner();
    // The index is stored because onEventsEnd names the event that began the period, without
    // asking the runner again.
    m_periodEvent = runner != nullptr ? runner->currentEventId() : -1;
    fieldTrace("field event start " + std::to_string(m_periodEvent));
    // When a state runs the event itself, the world is not told and the sound stays as it is. The
    // settling below is done in both cases.
    const bool ownEvent = m_states != nullptr && m_states->eventHandledByState;
    if (!ownEvent) {
        if (m_world != nullptr) m_world->onEventStart();
        if (m_sound != nullptr) m_sound->setEnabled(false);
    }
    settle();
}

void FMCore::onEventsEnd() {
    fieldTrace("field event end " + std::to_string(m_periodEvent));
    m_periodEvent = -1;
    // The event state is taken off before the world resumes, so the state beneath is on top again
    // by then. If another state is on top, nothing is popped.
    if (m_states != nullptr && m_states->getCurrentStateType() == FMStateCore::kTypeEvent)
        m_states->popTop();
    const bool ownEvent = m_states != nullptr && m_states->eventHandledByState;
    if (!ownEvent && m_world != nullptr) m_world->resumeAfterEvent();
    // Cleared after it was read above, so the mark holds for one event period. A state that runs
    // its next event itself must set it again.
    if (m_states != nullptr) m_states->eventHandledByState = false;
}

// The manager runs its loop once more in this frame, the next update with the fixed step.
void FMCore::settle() {
    if (manager == nullptr) return;
    manager->setRestart();
    manager->setFixedStep(true, 1);
}

// ---- Battles above the field ----------------------------------------------------------------

void FMCore::onModeAddedAbove(std::int32_t type) {
    if (type != GAME_MODE_TYPE_INFO_BATTLE) return;
    // Only the first battle suspends the parts. With two nested battles the count goes 0, 1, 2 and
    // back: the suspend happens on the step to 1, and the resume on the step from 1 to 0.
    if (m_battleNesting == 0) {
        if (m_world != nullptr) m_world->suspend();
        if (m_effects != nullptr) m_effects->suspend();
        if (m_sound != nullptr) m_sound->setEnabled(false);
    }
    ++m_battleNesting;
}

void FMCore::onModeRemovedAbove(std::int32_t type) {
    if (type != GAME_MODE_TYPE_INFO_BATTLE) return;
    // Tested before the count goes down, so 1 means that the last battle is leaving.
    if (m_battleNesting == 1) {
        if (m_world != nullptr) m_world->resume();
        if (m_effects != nullptr) m_effects->resume();
    }
    --m_battleNesting;
    // A removal without a matching addition would leave -1, and the next battle would then not
    // find 0 and would not suspend the field.
    if (m_battleNesting < 0) m_battleNesting = 0;
}

Camera* FMCore::getCamera() {
    // Null comes back both without a world and when the world has no field camera, so callers must
    // expect it.
    const FMCamera* holder = m_world != nullptr ? m_world->fieldCamera() : nullptr;
    return holder != nullptr ? holder->camera() : nullptr;
}
