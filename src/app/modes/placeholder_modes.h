// Minimal stand-ins for the mode classes of other areas that the factory builds.
//
// Each keeps the arguments the factory passes (public fields, so tests can read them back),
// reports its type, draws at its area's priority and does nothing per frame. requestFinish()
// marks it finished and queues a pop of its own group (when it is in a layer); the main menu,
// calendar menu, town map, synthesis, doll-making, shop, quest, delivery and encyclopedia
// stand-ins leave on a cancel press by removing only their own type instead, as they open over
// the group of the mode that asked for them. Pointers into
// the request record (the library page) are kept only until onPushed, as the record
// lives no longer. The requesting mode may be popped before the request runs or while the
// stand-in lives: it is held as a RequesterLink and reached only through its get(). The real
// classes replace these as their areas land. The battle and world-map stand-ins keep themselves
// in their slots of the live-object registry while they live. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"


// The mode that asked for another, for the modes that report back to it. get() answers it only
// while it is still in a group of the manager under the serial it had when the link was made.
class RequesterLink {
public:
    RequesterLink(const GameModeManager* manager, GameModeBase* requester);

    // The requester while it lives, else null.
    GameModeBase* get() const;
    // Whether the link names that mode; compares the pointer only, never follows it.
    friend bool operator==(const RequesterLink& link, const GameModeBase* mode) {
        return link.m_requester == mode;
    }

private:
    const GameModeManager* m_manager;
    GameModeBase* m_requester;
    std::uint64_t m_serial;
};

// The shared per-frame behaviour of the stand-ins.
template <class Base>
class PlaceholderMode : public Base {
public:
    PlaceholderMode(GameModeManager* manager, std::int32_t type, std::int32_t priority)
        : Base(manager, type), m_priority(priority) {}

    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }
    std::int32_t drawPriority() override { return m_priority; }

    void requestFinish() {
        m_finished = true;
        if (this->layer >= 0) this->requestPopGroup(this->layer);
    }
    bool finished() const { return m_finished; }

private:
    std::int32_t m_priority;
    bool m_finished = false;
};

using PlainPlaceholder = PlaceholderMode<GameModeBase>;
using EventPlaceholder = PlaceholderMode<EventExecGameModeBase>;

// A stand-in that a screen opens over its own group (the field's hand-overs): a cancel press
// removes only its own type from its layer, so the group it joined stays.
class CancelPlaceholder : public PlainPlaceholder {
public:
    CancelPlaceholder(GameModeManager* manager, std::int32_t type, std::int32_t priority)
        : PlainPlaceholder(manager, type, priority) {}
    bool update(float dt) override;
    bool cancelled() const { return m_cancelled; }

private:
    bool m_cancelled = false;
};

// Pops its own group when cancel is pressed.
class Option : public PlainPlaceholder {
public:
    Option(GameModeManager* manager, std::int32_t param)
        : PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_OPTION, 0), optionParam(param) {}
    bool update(float dt) override;
    std::int32_t optionParam;
};

class GameModeLibrary : public CancelPlaceholder {
public:
    GameModeLibrary(GameModeManager* manager, std::int32_t param, const LibraryPageRequest* page)
        : CancelPlaceholder(manager, GAME_MODE_TYPE_INFO_LIBRARY, 0),
          libraryParam(param),
          firstPage(page) {
        if (page) pageCopy = *page;
    }
    void onPushed() override { firstPage = nullptr; }
    std::int32_t libraryParam;
    const LibraryPageRequest* firstPage;  // into the request; null after onPushed
    LibraryPageRequest pageCopy;
};

class WMGameMode : public PlainPlaceholder {
public:
    WMGameMode(GameModeManager* manager, std::int32_t pointFirst, std::int32_t pointSecond,
               std::int32_t fourth, std::int32_t fifth);
    ~WMGameMode() override;
    IntPair point;
    std::int32_t valueFourth;
    std::int32_t valueFifth;
};

class MainMenu : public CancelPlaceholder {
public:
    MainMenu(GameModeManager* manager, GameModeBase* requester, std::int32_t value)
        : CancelPlaceholder(manager, GAME_MODE_TYPE_INFO_MENU, 0),
          caller(manager, requester),
          param(value) {}
    RequesterLink caller;
    std::int32_t param;
};

// Leaves on cancel. Opened for the night's rest at home (mode 0 with the hours and minutes to
// the morning in values 1 and 2), it moves the clock on by them as it leaves, as the rest would:
// the field asks for it again while the night lasts.
class CalendarMenu : public CancelPlaceholder {
public:
    CalendarMenu(GameModeManager* manager, std::int32_t calendarMode, std::int32_t a,
                 std::int32_t b, std::int32_t c)
        : CancelPlaceholder(manager, GAME_MODE_TYPE_INFO_CALENDAR_MENU, 0),
          mode(calendarMode),
          values{a, b, c} {}
    bool update(float dt) override;
    std::int32_t mode;
    std::int32_t values[3];
};

class GameModeShop : public CancelPlaceholder {
public:
    GameModeShop(GameModeManager* manager, std::int32_t id, std::intptr_t value)
        : CancelPlaceholder(manager, GAME_MODE_TYPE_INFO_SHOP, 0), shopId(id), subject(value) {}
    std::int32_t shopId;
    std::intptr_t subject;
};

class GameModeTownMap : public CancelPlaceholder {
public:
    explicit GameModeTownMap(GameModeManager* manager)
        : CancelPlaceholder(manager, GAME_MODE_TYPE_INFO_TOWNMAP, 0) {}
};

class GameModeDelivery : public CancelPlaceholder {
public:
    GameModeDelivery(GameModeManager* manager, GameModeBase* requester, std::intptr_t value)
        : CancelPlaceholder(manager, GAME_MODE_TYPE_INFO_DELIVERY, 0),
          caller(manager, requester),
          subject(value) {}
    RequesterLink caller;
    std::intptr_t subject;
};

class GameModeMix : public CancelPlaceholder {
public:
    GameModeMix(GameModeManager* manager, std::int32_t a, std::int32_t c, bool b, std::int32_t d)
        : CancelPlaceholder(manager, GAME_MODE_TYPE_INFO_MIX, 0),
          valueA(a),
          valueC(c),
          valueB(b),
          valueD(d) {}
    std::int32_t valueA;
    std::int32_t valueC;
    bool valueB;
    std::int32_t valueD;
};

class ExtraCore;

// The extras mode's singleton registration, its first base.
class ExtraCoreRegistration {
public:
    explicit ExtraCoreRegistration(ExtraCore* self);
    virtual ~ExtraCoreRegistration();
    static ExtraCore* instance();

private:
    ExtraCore* m_self;
};

class ExtraCore : public ExtraCoreRegistration, public PlainPlaceholder {
public:
    explicit ExtraCore(GameModeManager* manager)
        : ExtraCoreRegistration(this), PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_EXTRA, 0) {}
};

class DLCBgmMenu : public PlainPlaceholder {
public:
    DLCBgmMenu(GameModeManager* manager, std::int32_t value)
        : PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_DLCBGM, 0), param(value) {}
    std::int32_t param;
};

class GameModeMasterSelect : public PlainPlaceholder {
public:
    explicit GameModeMasterSelect(GameModeManager* manager)
        : PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_MASTER_SELECT, 0) {}
};

class GameModeQuest : public CancelPlaceholder {
public:
    GameModeQuest(GameModeManager* manager, std::intptr_t value)
        : CancelPlaceholder(manager, GAME_MODE_TYPE_INFO_QUEST, 0), subject(value) {}
    std::intptr_t subject;
};

class GameModeRecipeIdeaResult : public PlainPlaceholder {
public:
    explicit GameModeRecipeIdeaResult(GameModeManager* manager)
        : PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_RECIPE_IDEA_RESULT, 0) {}
};

class GameModeCostume : public PlainPlaceholder {
public:
    GameModeCostume(GameModeManager* manager, std::int32_t value)
        : PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_COSTUME, 0), param(value) {}
    std::int32_t param;
};

class GameModeDollMake : public CancelPlaceholder {
public:
    explicit GameModeDollMake(GameModeManager* manager)
        : CancelPlaceholder(manager, GAME_MODE_TYPE_INFO_DOLLMAKE, 0) {}
};
