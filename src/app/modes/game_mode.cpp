// Defaults of the game-mode interface, the common bases and the type-name table.
#include "app/modes/game_mode.h"

#include "app/modes/create_data.h"
#include "app/modes/game_mode_manager.h"

// Gives modes their neutral default behaviour and links them to their manager and to event
// commands. GameModeBase passes lookups and requests on to the owning manager and does nothing
// without one. For a mode built on EventExecGameModeBase, a command goes from the manager's call
// into the embedded receiver and comes back through EventExecWrapper to the mode's own virtual
// operations. The table is indexed by type number, so its order must match GameModeType; an entry
// missing from the initializer would leave a null name at the end.
const char* const kGameModeTypeNames[kGameModeNameCount] = {
    "GAME_MODE_TYPE_INFO_FIELDMAP",
    "GAME_MODE_TYPE_INFO_BATTLE",
    "GAME_MODE_TYPE_INFO_BALLOON_BUC",
    "GAME_MODE_TYPE_INFO_TITLE",
    "GAME_MODE_TYPE_INFO_BALLOON_SELECT",
    "GAME_MODE_TYPE_INFO_MONEY_GP",
    "GAME_MODE_TYPE_INFO_OPTION",
    "GAME_MODE_TYPE_INFO_LIBRARY",
    "GAME_MODE_TYPE_INFO_EVENT_TELOP",
    "GAME_MODE_TYPE_INFO_SKIP_ICON",
    "GAME_MODE_TYPE_INFO_CLEAR_SAVE",
    "GAME_MODE_TYPE_INFO_MOVIE",
    "GAME_MODE_TYPE_INFO_WORLDMAP",
    "GAME_MODE_TYPE_INFO_MESSAGE_ITEM_GP",
    "GAME_MODE_TYPE_INFO_GAMEOVER",
    "GAME_MODE_TYPE_INFO_SCREEN_CONTROLLER",
    "GAME_MODE_TYPE_INFO_MENU",
    "GAME_MODE_TYPE_INFO_CALENDAR_MENU",
    "GAME_MODE_TYPE_INFO_SHOP",
    "GAME_MODE_TYPE_INFO_TOWNMAP",
    "GAME_MODE_TYPE_INFO_DELIVERY",
    "GAME_MODE_TYPE_INFO_MIX",
    "GAME_MODE_TYPE_INFO_SAVELOAD",
    "GAME_MODE_TYPE_INFO_EVENT_ITEM_SELECT",
    "GAME_MODE_TYPE_INFO_EXTRA",
    "GAME_MODE_TYPE_INFO_MIX_WEAPON",
    "GAME_MODE_TYPE_INFO_EXTRA_EVENT",
    "GAME_MODE_TYPE_INFO_MIX_MELT",
    "GAME_MODE_TYPE_INFO_CALENDAR_GP",
    "GAME_MODE_TYPE_INFO_THROW_CONTAINER",
    "GAME_MODE_TYPE_INFO_DLCBGM",
    "GAME_MODE_TYPE_INFO_MASTER_SELECT",
    "GAME_MODE_TYPE_INFO_REPORT",
    "GAME_MODE_TYPE_INFO_QUEST",
    "GAME_MODE_TYPE_INFO_STDSAVELOAD",
    "GAME_MODE_TYPE_INFO_ENDING_REPORT",
    "GAME_MODE_TYPE_INFO_RECIPE_IDEA_RESULT",
    "GAME_MODE_TYPE_INFO_COSTUME",
    "GAME_MODE_TYPE_INFO_DOLLMAKE",
    "GAME_MODE_TYPE_INFO_DEMO_IPU",
    "GAME_MODE_TYPE_INFO_EVENT_INFOMATION",
    "GAME_MODE_TYPE_INFO_DEBUG_EVENT_FLAG",
    "GAME_MODE_TYPE_INFO_DEBUG_EVENT_CHECK",
    "GAME_MODE_TYPE_INFO_DEBUG_USER_DATA",
    "GAME_MODE_TYPE_INFO_DEBUG_PARTY",
    "GAME_MODE_TYPE_INFO_DEBUG_ITEM",
    "GAME_MODE_TYPE_INFO_DEBUG_KNOWLEDGE",
    "GAME_MODE_TYPE_INFO_DEBUG_WORLDMAP_ROUTE",
    "GAME_MODE_TYPE_INFO_DEBUG_WORLDMAP_POINTER",
    "GAME_MODE_TYPE_INFO_DEBUG_LIBRARY",
    "GAME_MODE_TYPE_INFO_DEBUG_EXTRA",
    "GAME_MODE_TYPE_INFO_DEBUG_DELIVERY",
    "GAME_MODE_TYPE_INFO_DEBUG_RUMOR",
    "GAME_MODE_TYPE_INFO_DEBUG_MIX_DEBUG",
};

const char* const kInvalidGameModeName = "INVALID GAMEMODE(check IGameModeTagName)";

const char* gameModeTypeName(std::int32_t type) {
    // Both ends are checked because unnamed types do occur: GAME_MODE_TYPE_NONE is -1 and
    // GAME_MODE_TYPE_MIX_DEBUG is 54. Type 53 gives the last entry.
    if (type < 0 || type >= kGameModeNameCount) return kInvalidGameModeName;
    return kGameModeTypeNames[type];
}

// ---- IGameMode ---------------------------------------------------------------------------------

IGameMode::IGameMode() : IGameMode(GAME_MODE_TYPE_NONE) {}

// Keeps just the pointer to the name, which stays valid because the texts are string literals.
// Layer -1 means not yet placed by the manager.
IGameMode::IGameMode(std::int32_t modeType)
    : type(modeType), repeat(false), name(gameModeTypeName(modeType)), layer(-1) {}

IGameMode::~IGameMode() = default;

bool IGameMode::update(float) { return true; }
// False means not taken, so the command is offered to the next mode of the layer.
bool IGameMode::dispatchCommand(const EventCommand&) { return false; }
bool IGameMode::continueCommand(float, const EventCommand&) { return false; }
bool IGameMode::acceptsCommand(const EventCommand&) { return false; }
void IGameMode::runCommandQueue(float) {}
// Leaves done as it was; it holds an answer only when the return value is true.
bool IGameMode::queryWait(const EventCommand&, bool&) { return false; }
bool IGameMode::queryValue(const EventCommand&, EventQueryResult*) { return false; }
void IGameMode::onEventsBegin() {}
void IGameMode::onEventsEnd() {}
void IGameMode::onEventStarted(std::int32_t) {}
void IGameMode::onEventFinished(std::int32_t) {}
void IGameMode::onPushed() {}
void IGameMode::onModeAddedAbove(std::int32_t) {}
void IGameMode::onModeRemovedAbove(std::int32_t) {}
// Kind and type can differ: a mode that overrides this can count as another kind, as the frame
// test's type 6 mode of kind 11 does, while isType still compares the stored type.
std::int32_t IGameMode::getKind() { return type; }
bool IGameMode::wantsDraw() { return true; }
// Lower values draw first and equal ones keep their order: priorities 100, 0, 32766, 0, 100 draw
// as the second, fourth, first, fifth and third mode. Layer 1 draws after layer 0 whatever its
// values.
std::int32_t IGameMode::drawPriority() { return 0; }
// An inactive mode still gets update, but its command queue and postUpdate are skipped.
bool IGameMode::isActive() { return true; }
void IGameMode::clearRepeat() { repeat = false; }
bool IGameMode::wantsRepeat() { return repeat; }
// Asks for one more round of command queue and postUpdate in the same frame, without another
// update. The manager clears the flag when it reads it, so a mode must set it again for each
// further round.
void IGameMode::setRepeat(bool flag) { repeat = flag; }
void IGameMode::hookA(std::int32_t) {}
void IGameMode::hookB(std::int32_t) {}
void IGameMode::hookC(std::int32_t) {}
bool IGameMode::isType(std::int32_t value) { return type == value; }
std::int32_t IGameMode::getType() { return type; }
std::int32_t IGameMode::getLayer() { return layer; }
float IGameMode::getSecondValue(const FloatPair& pair) { return pair.second; }
Camera* IGameMode::getCamera() { return nullptr; }
Balloon* IGameMode::getEventBalloon() { return nullptr; }
std::int32_t IGameMode::queryIndex() { return -1; }
std::int32_t IGameMode::queryCount() { return 0; }
GameModeRecord IGameMode::queryRecord() { return GameModeRecord{}; }

// ---- GameModeBase ------------------------------------------------------------------------------

GameModeBase::GameModeBase(GameModeManager* owner) : IGameMode(), manager(owner) {}

GameModeBase::GameModeBase(GameModeManager* owner, std::int32_t modeType)
    : IGameMode(modeType), manager(owner) {}

GameModeBase::~GameModeBase() = default;

// Null for a mode built without a manager, so callers must allow for that.
EventRunner* GameModeBase::getEventRunner() const {
    return manager ? manager->getEventRunner() : nullptr;
}

PostEffectManager* GameModeBase::getPostEffectManager() const {
    return manager ? manager->getPostEffectManager() : nullptr;
}

// Queued, not carried out here, so a mode can ask from inside its own callbacks and stay alive
// until the requests are processed.
void GameModeBase::requestAdd(std::int32_t target, const GAMEMODE_CREATE_DATA& data) {
    if (manager) manager->requestAdd(target, data);
}

// The group may include the calling mode itself, which is then deleted when the request is
// processed.
void GameModeBase::requestPopGroup(std::int32_t target) {
    if (manager) manager->requestPopGroup(target);
}

void GameModeBase::requestReplaceGroup(std::int32_t target, const GAMEMODE_CREATE_DATA& data) {
    if (manager) manager->requestReplaceGroup(target, data);
}

void GameModeBase::requestClearLayer(std::int32_t target) {
    if (manager) manager->requestClearLayer(target);
}

void GameModeBase::requestPushGroup(std::int32_t target, const GAMEMODE_CREATE_DATA& data) {
    if (manager) manager->requestPushGroup(target, data);
}

void GameModeBase::requestRemoveType(std::int32_t target, const GAMEMODE_CREATE_DATA& data) {
    if (manager) manager->requestRemoveType(target, data);
}

// May delete this very mode, for example after requestPopGroup on its own group. Nothing here
// touches a member after the call, and the caller must not either once it returns.
void GameModeBase::processRequestsNow() {
    if (manager) manager->processRequests();
}

// ---- GameModeBaseWrapper -----------------------------------------------------------------------

GameModeBaseWrapper::GameModeBaseWrapper(GameModeManager* owner, std::int32_t modeType)
    : GameModeBase(owner, modeType) {}

GameModeBaseWrapper::~GameModeBaseWrapper() = default;

bool GameModeBaseWrapper::acceptsEventCommand(const EventCommand&) { return false; }
bool GameModeBaseWrapper::waitsOnCommand(const EventCommand&) { return false; }
bool GameModeBaseWrapper::answersQuery(const EventCommand&) { return false; }
bool GameModeBaseWrapper::executeNow(const EventCommand&) { return false; }
bool GameModeBaseWrapper::execute(const EventCommand&) { return false; }
// True, unlike its neighbours: a mode that executes a command without tracking its progress
// reports it as finished at the first check.
bool GameModeBaseWrapper::isFinished(float, const EventCommand&) { return true; }
bool GameModeBaseWrapper::answerQuery(const EventCommand&, EventQueryResult*) { return false; }

// ---- EventExecGameModeBase ---------------------------------------------------------------------

bool EventExecGameModeBase::EventExecWrapper::acceptsCommand(const EventCommand& cmd) {
    // Must not call the mode's acceptsCommand: that one asks the receiver, which would lead
    // straight back here.
    return mode->acceptsEventCommand(cmd);
}
bool EventExecGameModeBase::EventExecWrapper::waitsOnCommand(const EventCommand& cmd) {
    return mode->waitsOnCommand(cmd);
}
bool EventExecGameModeBase::EventExecWrapper::answersQuery(const EventCommand& cmd) {
    return mode->answersQuery(cmd);
}
bool EventExecGameModeBase::EventExecWrapper::executeNow(const EventCommand& cmd) {
    return mode->executeNow(cmd);
}
bool EventExecGameModeBase::EventExecWrapper::execute(const EventCommand& cmd) {
    return mode->execute(cmd);
}
bool EventExecGameModeBase::EventExecWrapper::isFinished(float dt, const EventCommand& cmd) {
    return mode->isFinished(dt, cmd);
}
bool EventExecGameModeBase::EventExecWrapper::answerQuery(const EventCommand& cmd,
                                                          EventQueryResult* result) {
    return mode->answerQuery(cmd, result);
}

// The receiver gets this while the mode is still being built; its wrapper only stores the pointer,
// and no virtual operation may be called through it before the derived constructor has run.
EventExecGameModeBase::EventExecGameModeBase(GameModeManager* owner, std::int32_t modeType)
    : GameModeBaseWrapper(owner, modeType), eventExec(this) {}

EventExecGameModeBase::~EventExecGameModeBase() = default;

bool EventExecGameModeBase::dispatchCommand(const EventCommand& cmd) {
    return eventExec.dispatchStart(cmd);
}

// Same start as dispatchCommand, and the time step is dropped: time reaches the receiver through
// runCommandQueue instead.
bool EventExecGameModeBase::continueCommand(float, const EventCommand& cmd) {
    return eventExec.dispatchStart(cmd);
}

bool EventExecGameModeBase::acceptsCommand(const EventCommand& cmd) {
    return eventExec.accepts(cmd);
}

// Called between update and postUpdate, and again for each repeated round. An override must still
// call this one, or the receiver's queue does not run.
void EventExecGameModeBase::runCommandQueue(float dt) { eventExec.runQueue(dt); }

// The return value tells whether this mode takes the wait, done whether the wait is over. When
// modes in both layers take it, the last one sets the manager's answer.
bool EventExecGameModeBase::queryWait(const EventCommand& cmd, bool& done) {
    return eventExec.queryWait(cmd, done);
}

bool EventExecGameModeBase::queryValue(const EventCommand& cmd, EventQueryResult* result) {
    return eventExec.queryValue(cmd, result);
}
