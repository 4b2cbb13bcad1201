// Game modes: the interface every screen implements, its common bases, the type numbers and names.
//
// A mode is built by GameModeManager::createMode, lives in one manager layer and is deleted by
// the manager (vantor::deleteObject) through its virtual destructor. A mode never builds or
// deletes another mode: it queues requests through GameModeBase. The name is taken once, in
// the constructor, from a constant table (types 0..53), else it is the invalid-mode text.
// Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"

class Balloon;
class Camera;
class EventQueryResult;
class EventRunner;
class GameModeManager;
class PostEffectManager;
struct GAMEMODE_CREATE_DATA;

// Game-mode type numbers. The type itself stays a plain int32 everywhere.
enum GameModeType : std::int32_t {
    GAME_MODE_TYPE_NONE = -1,
    GAME_MODE_TYPE_INFO_FIELDMAP = 0,
    GAME_MODE_TYPE_INFO_BATTLE = 1,
    GAME_MODE_TYPE_INFO_BALLOON_BUC = 2,
    GAME_MODE_TYPE_INFO_TITLE = 3,
    GAME_MODE_TYPE_INFO_BALLOON_SELECT = 4,
    GAME_MODE_TYPE_INFO_MONEY_GP = 5,
    GAME_MODE_TYPE_INFO_OPTION = 6,
    GAME_MODE_TYPE_INFO_LIBRARY = 7,
    GAME_MODE_TYPE_INFO_EVENT_TELOP = 8,
    GAME_MODE_TYPE_INFO_SKIP_ICON = 9,
    GAME_MODE_TYPE_INFO_CLEAR_SAVE = 10,
    GAME_MODE_TYPE_INFO_MOVIE = 11,
    GAME_MODE_TYPE_INFO_WORLDMAP = 12,
    GAME_MODE_TYPE_INFO_MESSAGE_ITEM_GP = 13,
    GAME_MODE_TYPE_INFO_GAMEOVER = 14,
    GAME_MODE_TYPE_INFO_SCREEN_CONTROLLER = 15,
    GAME_MODE_TYPE_INFO_MENU = 16,
    GAME_MODE_TYPE_INFO_CALENDAR_MENU = 17,
    GAME_MODE_TYPE_INFO_SHOP = 18,
    GAME_MODE_TYPE_INFO_TOWNMAP = 19,
    GAME_MODE_TYPE_INFO_DELIVERY = 20,
    GAME_MODE_TYPE_INFO_MIX = 21,
    GAME_MODE_TYPE_INFO_SAVELOAD = 22,
    GAME_MODE_TYPE_INFO_EVENT_ITEM_SELECT = 23,
    GAME_MODE_TYPE_INFO_EXTRA = 24,
    GAME_MODE_TYPE_INFO_MIX_WEAPON = 25,
    GAME_MODE_TYPE_INFO_EXTRA_EVENT = 26,
    GAME_MODE_TYPE_INFO_MIX_MELT = 27,
    GAME_MODE_TYPE_INFO_CALENDAR_GP = 28,
    GAME_MODE_TYPE_INFO_THROW_CONTAINER = 29,
    GAME_MODE_TYPE_INFO_DLCBGM = 30,
    GAME_MODE_TYPE_INFO_MASTER_SELECT = 31,
    GAME_MODE_TYPE_INFO_REPORT = 32,
    GAME_MODE_TYPE_INFO_QUEST = 33,
    GAME_MODE_TYPE_INFO_STDSAVELOAD = 34,
    GAME_MODE_TYPE_INFO_ENDING_REPORT = 35,
    GAME_MODE_TYPE_INFO_RECIPE_IDEA_RESULT = 36,
    GAME_MODE_TYPE_INFO_COSTUME = 37,
    GAME_MODE_TYPE_INFO_DOLLMAKE = 38,
    GAME_MODE_TYPE_INFO_DEMO_IPU = 39,
    GAME_MODE_TYPE_INFO_EVENT_INFOMATION = 40,
    GAME_MODE_TYPE_INFO_DEBUG_EVENT_FLAG = 41,
    GAME_MODE_TYPE_INFO_DEBUG_EVENT_CHECK = 42,
    GAME_MODE_TYPE_INFO_DEBUG_USER_DATA = 43,
    GAME_MODE_TYPE_INFO_DEBUG_PARTY = 44,
    GAME_MODE_TYPE_INFO_DEBUG_ITEM = 45,
    GAME_MODE_TYPE_INFO_DEBUG_KNOWLEDGE = 46,
    GAME_MODE_TYPE_INFO_DEBUG_WORLDMAP_ROUTE = 47,
    GAME_MODE_TYPE_INFO_DEBUG_WORLDMAP_POINTER = 48,
    GAME_MODE_TYPE_INFO_DEBUG_LIBRARY = 49,
    GAME_MODE_TYPE_INFO_DEBUG_EXTRA = 50,
    GAME_MODE_TYPE_INFO_DEBUG_DELIVERY = 51,
    GAME_MODE_TYPE_INFO_DEBUG_RUMOR = 52,
    GAME_MODE_TYPE_INFO_DEBUG_MIX_DEBUG = 53,
    GAME_MODE_TYPE_MIX_DEBUG = 54,  // the synthesis debug mode; it has no name
};

// Named types are 0 .. kGameModeNameCount - 1; the debug types are kFirstDebugGameModeType ..
// kLastDebugGameModeType (14 values).
constexpr std::int32_t kGameModeNameCount = 54;
constexpr std::int32_t kFirstDebugGameModeType = 41;
constexpr std::int32_t kLastDebugGameModeType = 54;

extern const char* const kGameModeTypeNames[kGameModeNameCount];
extern const char* const kInvalidGameModeName;  // "INVALID GAMEMODE(check IGameModeTagName)"

// The table entry for 0 <= type <= 53, else the invalid-mode text; never null.
const char* gameModeTypeName(std::int32_t type);

// The two-float record handed to IGameMode::getSecondValue.
struct FloatPair {
    float first = 0.0f;
    float second = 0.0f;
};

// The 16-byte record answered by the last of the interface's queries.
struct GameModeRecord {
    std::int32_t words[4] = {0, 0, 0, 0};
};

class IGameMode {
public:
    IGameMode();
    explicit IGameMode(std::int32_t type);
    virtual ~IGameMode();
    IGameMode(const IGameMode&) = delete;
    IGameMode& operator=(const IGameMode&) = delete;

    virtual bool preUpdate(float dt) = 0;
    virtual bool update(float dt);
    virtual bool postUpdate(float dt) = 0;
    virtual bool draw() = 0;
    virtual bool dispatchCommand(const EventCommand& cmd);
    virtual bool continueCommand(float dt, const EventCommand& cmd);
    virtual bool acceptsCommand(const EventCommand& cmd);
    virtual void runCommandQueue(float dt);
    virtual bool queryWait(const EventCommand& cmd, bool& done);
    virtual bool queryValue(const EventCommand& cmd, EventQueryResult* result);
    virtual void onEventsBegin();
    virtual void onEventsEnd();
    virtual void onEventStarted(std::int32_t count);
    virtual void onEventFinished(std::int32_t count);
    virtual void onPushed();
    virtual void onModeAddedAbove(std::int32_t type);
    virtual void onModeRemovedAbove(std::int32_t type);
    virtual std::int32_t getKind();
    virtual bool wantsDraw();
    virtual std::int32_t drawPriority();
    virtual bool isActive();
    virtual void clearRepeat();
    virtual bool wantsRepeat();
    virtual void setRepeat(bool flag);
    // Three hooks that no mode overrides.
    virtual void hookA(std::int32_t value);
    virtual void hookB(std::int32_t value);
    virtual void hookC(std::int32_t value);
    virtual bool isType(std::int32_t type);
    virtual std::int32_t getType();
    virtual std::int32_t getLayer();
    virtual float getSecondValue(const FloatPair& pair);
    virtual Camera* getCamera();
    // The balloon that event commands address in this mode; null but in the balloon mode.
    virtual Balloon* getEventBalloon();
    // Three queries that no mode overrides: -1, 0 and a record of zeros.
    virtual std::int32_t queryIndex();
    virtual std::int32_t queryCount();
    virtual GameModeRecord queryRecord();

    const char* getName() const { return name; }
    // Set by the manager when it adds the mode to layer 0 or 1.
    void setLayer(std::int32_t value) { layer = value; }

protected:
    std::int32_t type;
    bool repeat;
    const char* name;
    std::int32_t layer;
};

class GameModeBase : public IGameMode {
public:
    explicit GameModeBase(GameModeManager* manager);
    GameModeBase(GameModeManager* manager, std::int32_t type);
    ~GameModeBase() override;

    GameModeManager* getManager() const { return manager; }
    EventRunner* getEventRunner() const;
    PostEffectManager* getPostEffectManager() const;

    // Queue a request on the owning manager (layer 0 or 1; data is copied).
    void requestAdd(std::int32_t layer, const GAMEMODE_CREATE_DATA& data);
    void requestPopGroup(std::int32_t layer);
    void requestReplaceGroup(std::int32_t layer, const GAMEMODE_CREATE_DATA& data);
    void requestClearLayer(std::int32_t layer);
    void requestPushGroup(std::int32_t layer, const GAMEMODE_CREATE_DATA& data);
    void requestRemoveType(std::int32_t layer, const GAMEMODE_CREATE_DATA& data);
    // Carries out the manager's queued requests at once.
    void processRequestsNow();

protected:
    GameModeManager* manager;  // not owned; owns this mode
};

// Adds seven operations mirroring the event-command receiver's, with the receiver's defaults.
// The first is named acceptsEventCommand: IGameMode already has an acceptsCommand (asked by
// the manager), which EventExecGameModeBase routes through its receiver to this one.
class GameModeBaseWrapper : public GameModeBase {
public:
    GameModeBaseWrapper(GameModeManager* manager, std::int32_t type);
    ~GameModeBaseWrapper() override;

    virtual bool acceptsEventCommand(const EventCommand& cmd);
    virtual bool waitsOnCommand(const EventCommand& cmd);
    virtual bool answersQuery(const EventCommand& cmd);
    virtual bool executeNow(const EventCommand& cmd);
    virtual bool execute(const EventCommand& cmd);
    virtual bool isFinished(float dt, const EventCommand& cmd);
    virtual bool answerQuery(const EventCommand& cmd, EventQueryResult* result);
};

// A mode that is itself an event-command receiver. The manager's command operations go to the
// embedded receiver, whose receiver operations call the seven of GameModeBaseWrapper.
class EventExecGameModeBase : public GameModeBaseWrapper {
public:
    class EventExecWrapper : public EventExec {
    public:
        explicit EventExecWrapper(EventExecGameModeBase* owner) : mode(owner) {}
        bool acceptsCommand(const EventCommand& cmd) override;
        bool waitsOnCommand(const EventCommand& cmd) override;
        bool answersQuery(const EventCommand& cmd) override;
        bool executeNow(const EventCommand& cmd) override;
        bool execute(const EventCommand& cmd) override;
        bool isFinished(float dt, const EventCommand& cmd) override;
        bool answerQuery(const EventCommand& cmd, EventQueryResult* result) override;

        EventExecGameModeBase* mode;  // the owning mode
    };

    EventExecGameModeBase(GameModeManager* manager, std::int32_t type);
    ~EventExecGameModeBase() override;

    bool dispatchCommand(const EventCommand& cmd) override;
    bool continueCommand(float dt, const EventCommand& cmd) override;
    // Final: a mode answers through acceptsEventCommand.
    bool acceptsCommand(const EventCommand& cmd) final;
    void runCommandQueue(float dt) override;
    bool queryWait(const EventCommand& cmd, bool& done) override;
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override;

    EventExecWrapper& getEventExec() { return eventExec; }

protected:
    EventExecWrapper eventExec;
};
