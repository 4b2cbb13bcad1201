// The game-mode manager's stacks: construction, the request queue, processing and the queries.
#include "app/modes/game_mode_manager.h"

#include <algorithm>

#include "app/framework/active_object_registry.h"
#include "app/framework/framework.h"
#include "app/framework/now_loading.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode.h"
#include "camera/posteffect/post_effect_manager.h"
#include "event/chara/player_chara_list.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"

namespace {
// Initial capacity for a layer's stack of groups, its request queue and each new group. It is no
// limit, as the vectors still grow past it.
constexpr std::size_t kReserve = 16;

// Guards every direct index into the per-layer arrays, so a bad layer number turns into a no-op or
// a default result in the callers.
bool validLayer(int layer) { return layer == 0 || layer == 1; }

// The layers a query selects: 0, 1, or both for 2 and above; none below 0.
int firstLayer(int layers) { return layers == 1 ? 1 : 0; }
// Pairs with firstLayer as an inclusive loop range: 0 gives 0..0, 1 gives 1..1, and 2 gives 0..1.
// Negative values are turned away by the queries before either helper is called.
int lastLayer(int layers) { return layers == 0 ? 0 : 1; }
}  // namespace

// Both layers start with no group at all. The first one appears when processRequests runs or a
// mode is added, so code here must cope with an empty stack.
GameModeManager::GameModeManager() {
    m_eventRunner = vantor::newObject<EventRunner>(this);
    m_postEffects = vantor::newObject<PostEffectManager>();
    if (m_postEffects) m_postEffects->initialize();
    for (int layer = 0; layer < kLayerCount; ++layer) {
        m_groups[layer].reserve(kReserve);
        m_requests[layer].reserve(kReserve);
    }
    activeObjectRegistry().pushSequence(this);
}

// Modes go first, while the post effects and the event runner still exist, and layer 0 is emptied
// before layer 1. Setting m_destroying beforehand makes processRequests return at once, so a
// request queued by a dying mode cannot push a new one.
GameModeManager::~GameModeManager() {
    m_destroying = true;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        while (!m_groups[layer].empty()) popGroup(layer);
    }
    vantor::deleteObject(m_postEffects);
    m_postEffects = nullptr;
    vantor::deleteObject(m_eventRunner);
    m_eventRunner = nullptr;
    activeObjectRegistry().removeSequence(this);
}

// ---- Queueing -------------------------------------------------------------------------------

void GameModeManager::pushRequest(int layer, std::int32_t command,
                                  const GAMEMODE_CREATE_DATA& data) {
    // A request for an unknown layer is dropped without any report to the caller.
    if (!validLayer(layer)) return;
    m_requests[layer].push_back(Request{command, data});
    m_restart = true;
}

void GameModeManager::requestAdd(int layer, const GAMEMODE_CREATE_DATA& data) {
    pushRequest(layer, kAdd, data);
}

void GameModeManager::requestPopGroup(int layer) {
    // The command acts on the layer alone, so default data only fills the slot.
    pushRequest(layer, kPopGroup, GAMEMODE_CREATE_DATA());
}

void GameModeManager::requestReplaceGroup(int layer, const GAMEMODE_CREATE_DATA& data) {
    pushRequest(layer, kReplaceGroup, data);
}

void GameModeManager::requestClearLayer(int layer) {
    pushRequest(layer, kClearLayer, GAMEMODE_CREATE_DATA());
}

void GameModeManager::requestPushGroup(int layer, const GAMEMODE_CREATE_DATA& data) {
    pushRequest(layer, kPushGroup, data);
}

void GameModeManager::requestRemoveType(int layer, const GAMEMODE_CREATE_DATA& data) {
    pushRequest(layer, kRemoveType, data);
}

// The command number is not checked here. One that processRequest does not know is taken off the
// queue and has no effect.
void GameModeManager::requestCommand(int layer, std::int32_t command) {
    pushRequest(layer, command, GAMEMODE_CREATE_DATA());
}

std::size_t GameModeManager::pendingRequests(int layer) const {
    return validLayer(layer) ? m_requests[layer].size() : 0;
}

// ---- Processing -----------------------------------------------------------------------------

void GameModeManager::processRequests() {
    // Not while the manager is being destroyed or a mode's destructor runs: the stacks are
    // being walked then. The queue keeps the requests for the next call.
    if (m_destroying || m_deleting > 0) return;
    // Gives layer 0 a group even when nothing is queued. Layer 1 gets its first group only when a
    // mode is added to it.
    if (m_groups[0].empty()) pushEmptyGroup(0);
    // Layer 0's queue is drained before layer 1's, so order holds within a layer but not across
    // them. A request for layer 0 made while layer 1 is being worked on waits for the next call,
    // nested or not.
    for (int layer = 0; layer < kLayerCount; ++layer) {
        RequestQueue& queue = m_requests[layer];
        // Each entry leaves the queue before it is carried out, so a nested call (a mode
        // processing requests from its onPushed) goes on with the later entries only.
        while (!queue.empty()) {
            // A copy, because the erase below would leave a reference pointing at the wrong entry
            // or at none.
            const Request request = queue.front();
            queue.erase(queue.begin());
            processRequest(layer, request);
        }
    }
}

void GameModeManager::processRequest(int layer, const Request& request) {
    const GAMEMODE_CREATE_DATA& data = request.data;
    switch (request.command) {
        // Puts the mode in a group of its own above the current one. On an empty layer this yields
        // two groups, an empty base and the one holding the mode, so a later pop still leaves the
        // base.
        case kAdd: {
            if (data.type == GAME_MODE_TYPE_INFO_TITLE) emptyCharaRegistry(1);
            IGameMode* mode = buildMode(data);
            // A null mode leaves the stacks as they were, since nothing has been pushed or
            // announced yet.
            if (!mode) return;
            if (m_groups[layer].empty()) pushEmptyGroup(layer);
            const std::int32_t type = mode->getType();
            // The modes of the current top group hear of the newcomer before it is on the stack.
            // The walk uses a copy and checks each entry again, because a callback may itself
            // change the stacks or delete a mode further along.
            for (const Walked& walked : snapshot(layer)) {
                if (isAlive(walked)) walked.mode->onModeAddedAbove(type);
            }
            pushEmptyGroup(layer);
            m_groups[layer].back().push_back(mode);
            track(mode);
            completeAdd(layer, mode);
            return;
        }
        case kPopGroup:
            popGroup(layer);
            return;
        // Empties the top group from its newest mode down and reuses it, so the stack depth stays
        // the same and the groups below are not told. The old modes are gone before the new one is
        // built; if building fails, the group stays empty.
        case kReplaceGroup: {
            if (Group* top = topGroup(layer)) {
                while (!top->empty()) {
                    IGameMode* mode = top->back();
                    top->pop_back();
                    deleteMode(mode);
                }
            }
            if (data.type == GAME_MODE_TYPE_INFO_TITLE) emptyCharaRegistry(1);
            addToTopGroup(layer, data);
            return;
        }
        case kClearLayer:
            while (!m_groups[layer].empty()) popGroup(layer);
            return;
        // Despite the command's name, the mode joins the existing top group; a new group is made
        // only when the layer has none. The character registry is prepared or emptied before the
        // mode is built.
        case kPushGroup:
            if (data.type == GAME_MODE_TYPE_INFO_FIELDMAP ||
                data.type == GAME_MODE_TYPE_INFO_WORLDMAP) {
                prepareCharaRegistry(1, 0);
            }
            if (data.type == GAME_MODE_TYPE_INFO_TITLE) emptyCharaRegistry(1);
            addToTopGroup(layer, data);
            return;
        case kRemoveType:
            // Searched in the request's own layer: a mode of that type in the other layer must
            // not hide the one this layer holds.
            removeMode(layer, findMode(data.type, layer));
            return;
        default:
            return;
    }
}

void GameModeManager::addToTopGroup(int layer, const GAMEMODE_CREATE_DATA& data) {
    IGameMode* mode = buildMode(data);
    if (!mode) return;
    if (m_groups[layer].empty()) pushEmptyGroup(layer);
    m_groups[layer].back().push_back(mode);
    track(mode);
    completeAdd(layer, mode);
}

// Runs once the mode is on the stack and tracked, so onPushed can already find it through the
// queries and knows its layer. The mode must not be touched after onPushed, which may process
// requests that delete it.
void GameModeManager::completeAdd(int layer, IGameMode* mode) {
    mode->setLayer(layer);
    mode->onPushed();
    if (vantor::VNFramework* framework = vantor::getFramework()) framework->resetFrameTimer = 1;
    if (vantor::VNNowLoading* indicator = vantor::getNowLoading()) indicator->kick();
}

namespace {
// One factory shared by all managers. Until setFactory is called, createMode returns null and adds
// do nothing to the stacks.
GameModeManager::Factory g_factory = nullptr;
}  // namespace

void GameModeManager::setFactory(Factory factory) { g_factory = factory; }

IGameMode* GameModeManager::createMode(const GAMEMODE_CREATE_DATA& data) {
    return g_factory != nullptr ? g_factory(*this, data) : nullptr;
}

IGameMode* GameModeManager::buildMode(const GAMEMODE_CREATE_DATA& data) {
    // An installed hook replaces the factory entirely: a null from the hook is final and does not
    // fall back to createMode.
    if (m_createHook) return m_createHook(*this, data);
    return createMode(data);
}

void GameModeManager::pushEmptyGroup(int layer) {
    // Growing the stack can move the groups, so a Group pointer taken earlier must not be used
    // after this call.
    m_groups[layer].emplace_back();
    m_groups[layer].back().reserve(kReserve);
}

// Deletes the top group's modes from newest to oldest, then tells the modes of the group now on
// top which types went. Popping a group that held types 5 and 7, in that order, reports 7 first
// and then 5 to each survivor.
void GameModeManager::popGroup(int layer) {
    if (!validLayer(layer) || m_groups[layer].empty()) return;
    vantor::Vector<std::int32_t> types;
    while (!m_groups[layer].back().empty()) {
        IGameMode* mode = m_groups[layer].back().back();
        // The type is read now because the mode no longer exists when the survivors are told.
        types.push_back(mode->getType());
        m_groups[layer].back().pop_back();
        deleteMode(mode);
    }
    m_groups[layer].pop_back();
    if (m_groups[layer].empty()) return;
    for (const Walked& walked : snapshot(layer)) {
        for (std::int32_t type : types) {
            // Checked before every call, not once per mode, since the previous callback may have
            // deleted this very mode.
            if (!isAlive(walked)) break;
            walked.mode->onModeRemovedAbove(type);
        }
    }
}

// Looks in the layer's top group only, and does nothing for null or a mode that is not there. The
// group stays on the stack even if this empties it, and the other modes are not notified.
void GameModeManager::removeMode(int layer, IGameMode* mode) {
    Group* top = topGroup(layer);
    if (!mode || !top) return;
    auto it = std::find(top->begin(), top->end(), mode);
    if (it == top->end()) return;
    top->erase(it);
    deleteMode(mode);
}

// The serial tells apart two modes that occupy the same address one after the other, which a
// pointer alone cannot do.
void GameModeManager::track(IGameMode* mode) { m_live.push_back(Walked{mode, m_nextSerial++}); }

// Callers take the mode out of its group first. Here it also leaves the live list before its
// destructor runs, so isAlive already answers false for it during destruction.
void GameModeManager::deleteMode(IGameMode* mode) {
    auto it = std::find_if(m_live.begin(), m_live.end(),
                           [mode](const Walked& w) { return w.mode == mode; });
    if (it != m_live.end()) m_live.erase(it);
    // A counter rather than a flag, so that a delete nested inside a mode's destructor does not
    // lift the block on processRequests too early.
    ++m_deleting;
    vantor::deleteObject(mode);
    --m_deleting;
}

bool GameModeManager::isAlive(const Walked& walked) const {
    return std::any_of(m_live.begin(), m_live.end(), [&walked](const Walked& w) {
        return w.mode == walked.mode && w.serial == walked.serial;
    });
}

// Returns 0 for null or an untracked mode; isLive refuses 0, so that value never counts as a
// match.
std::uint64_t GameModeManager::serialOf(const IGameMode* mode) const {
    if (mode == nullptr) return 0;
    auto it = std::find_if(m_live.begin(), m_live.end(),
                           [mode](const Walked& w) { return w.mode == mode; });
    return it != m_live.end() ? it->serial : 0;
}

bool GameModeManager::isLive(const IGameMode* mode, std::uint64_t serial) const {
    return serial != 0 && serialOf(mode) == serial;
}

// Copies the top group with serials, bottom to top, so callers can run callbacks while the group
// itself changes. Check each entry with isAlive before using it.
GameModeManager::Snapshot GameModeManager::snapshot(int layer) const {
    Snapshot out;
    const Group* top = topGroup(layer);
    if (!top) return out;
    out.reserve(top->size());
    for (IGameMode* mode : *top) {
        auto it = std::find_if(m_live.begin(), m_live.end(),
                               [mode](const Walked& w) { return w.mode == mode; });
        if (it != m_live.end()) out.push_back(*it);
    }
    return out;
}

// ---- Queries --------------------------------------------------------------------------------

GameModeManager::Group* GameModeManager::topGroup(int layer) {
    if (!validLayer(layer) || m_groups[layer].empty()) return nullptr;
    return &m_groups[layer].back();
}

const GameModeManager::Group* GameModeManager::topGroup(int layer) const {
    if (!validLayer(layer) || m_groups[layer].empty()) return nullptr;
    return &m_groups[layer].back();
}

const GameModeManager::GroupStack& GameModeManager::groups(int layer) const {
    // Lets the function return a reference for a bad layer too, to an empty stack that outlives
    // the call.
    static const GroupStack kNone;
    return validLayer(layer) ? m_groups[layer] : kNone;
}

// Searches only the top group of each selected layer, layer 0 first and oldest mode first, and
// returns the first match. Modes in covered groups are found by findModeInAllGroups instead.
IGameMode* GameModeManager::findMode(int type, int layers) const {
    if (layers < 0) return nullptr;
    for (int layer = firstLayer(layers); layer <= lastLayer(layers); ++layer) {
        if (const Group* top = topGroup(layer)) {
            for (IGameMode* mode : *top) {
                if (mode->isType(type)) return mode;
            }
        }
    }
    return nullptr;
}

IGameMode* GameModeManager::findModeInAllGroups(int type, int layers) const {
    if (layers < 0) return nullptr;
    for (int layer = firstLayer(layers); layer <= lastLayer(layers); ++layer) {
        for (const Group& group : m_groups[layer]) {
            for (IGameMode* mode : group) {
                if (mode->isType(type)) return mode;
            }
        }
    }
    return nullptr;
}

IGameMode* GameModeManager::topMode(int layer) const {
    const Group* top = topGroup(layer);
    return top && !top->empty() ? top->back() : nullptr;
}

// Judges by the top group alone: a layer counts as empty when that group has no modes, even if
// groups below it do. An invalid layer gives false.
bool GameModeManager::isLayerEmpty(int layer) const {
    if (!validLayer(layer)) return false;
    return topMode(layer) == nullptr;
}

bool GameModeManager::isDebugModeActive(int layers) const {
    for (int type = kFirstDebugGameModeType; type <= kLastDebugGameModeType; ++type) {
        if (findMode(type, layers)) return true;
    }
    return false;
}

// ---- Fixed step -----------------------------------------------------------------------------

void GameModeManager::setFixedStep(bool flag, std::int32_t frames) {
    m_fixedStep = flag;
    m_fixedStepFrames = frames;
}

// Reports the state from before this tick, so the last counted frame still returns true. After
// setFixedStep(true, 3) three calls return true and the fourth false; with 0 frames, one call
// still returns true.
bool GameModeManager::tickFixedStep() {
    const bool was = m_fixedStep;
    if (--m_fixedStepFrames <= 0) {
        m_fixedStep = false;
        m_fixedStepFrames = 0;
    }
    return was;
}

// ---- What the event runner asks -------------------------------------------------------------

bool GameModeManager::addModeToTopGroup(int layer, std::int32_t type) {
    // This path bypasses the queue, so it repeats the check processRequests makes. Unlike a
    // request, a refused add is not kept for later.
    if (!validLayer(layer) || m_destroying || m_deleting > 0) return false;
    const std::size_t before = m_live.size();
    addToTopGroup(layer, GAMEMODE_CREATE_DATA(type));
    // addToTopGroup returns nothing, so success is read from the live list: a mode that could not
    // be built leaves the count unchanged.
    return m_live.size() > before;
}

Balloon* GameModeManager::balloonOfMode(IGameMode* mode) {
    return mode != nullptr ? mode->getEventBalloon() : nullptr;
}

void GameModeManager::requestMode(const EventModeRequest& request) {
    // Only the fields belonging to the requested type are copied over; any other type travels with
    // the type number alone.
    GAMEMODE_CREATE_DATA data(request.type);
    switch (request.type) {
        case GAME_MODE_TYPE_INFO_FIELDMAP:
            data.setFieldMap(request.fieldMapIndex);
            break;
        case GAME_MODE_TYPE_INFO_MOVIE:
            data.setMovie(request.movieId, request.movieFlag);
            break;
        case GAME_MODE_TYPE_INFO_WORLDMAP:
            data.worldPoint.set(request.worldPosition[0], request.worldPosition[1]);
            data.worldValueA = request.worldEntry[0];
            data.worldValueB = request.worldEntry[1];
            break;
        case GAME_MODE_TYPE_INFO_MENU:
            data.variant = request.menuParam;
            break;
        case GAME_MODE_TYPE_INFO_CALENDAR_MENU:
            data.setCalendarMenu(request.calendarVariant, request.calendarValues[0],
                                 request.calendarValues[1], request.calendarValues[2]);
            break;
        case GAME_MODE_TYPE_INFO_MIX:
            data.mixValueA = request.mixParam;
            break;
        case GAME_MODE_TYPE_INFO_THROW_CONTAINER:
            data.throwFlagA = request.containerDiscard;
            data.throwFlagB = request.containerSecond;
            break;
        default:
            break;
    }
    pushRequest(request.layer, request.command, data);
    // Carries the request out at once, after any queued earlier. If a mode is just being deleted,
    // it stays queued until a later call.
    processRequests();
}
