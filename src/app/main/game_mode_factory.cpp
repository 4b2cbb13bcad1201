// The factory: which class implements which game-mode type, and what each takes from the request.
#include "app/main/game_mode_factory.h"

#include <vector>

#include "app/modes/container_transfer.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/placeholder_modes.h"
#include "app/modes/screen_control.h"
#include "battle/damage/encounter.h"
#include "battle/modes/game_mode_battle.h"
#include "event/modes/event_item_select_mode.h"
#include "event/modes/event_telop_mode.h"
#include "field/modes/fm_core.h"
#include "app/screens/end_game.h"
#include "app/screens/game_over.h"
#include "app/screens/title.h"
#include "save/modes/clear_save_mode.h"
#include "save/modes/save_menu_mode.h"
#include "save/modes/std_save_load.h"
#include "sound/modes/movie_mode.h"
#include "widgets/balloon/b3_balloon.h"
#include "widgets/modes/balloon_buc_mode.h"
#include "widgets/modes/message_item_gp_mode.h"
#include "widgets/modes/money_gp_mode.h"
#include "widgets/modes/skip_icon_gp_mode.h"
#include "widgets/modes/balloon_select_mode.h"

using vantor::newObject;

// Dispatches on data.type alone and hands each class only the fields its constructor takes, with
// the manager first. A null result has three sources: a type without a case, an end-game request
// while one is already open, and a failed allocation, which newObject reports as null. The caller
// therefore has to check the result for every type, and a new case must keep passing that null
// through.
IGameMode* createGameMode(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    GameModeManager* const m = &manager;
    switch (data.type) {
        case GAME_MODE_TYPE_INFO_FIELDMAP:
            return newObject<FMCore>(m, data.fieldEntry);
        case GAME_MODE_TYPE_INFO_BATTLE: {
            // The cast to Encounter* is unchecked, so a battle request must have stored an
            // Encounter in encountData.
            auto* battle = newObject<GameModeBattle>(m, static_cast<Encounter*>(data.encountData),
                                                     data.battleReturn);
            // The flags are set after construction, so the constructor cannot depend on them. A
            // request filled with true, false, true gives backgroundLoad true, musicFlag false and
            // introFlag true.
            if (battle) {
                battle->backgroundLoad = data.battleFlags[0];
                battle->musicFlag = data.battleFlags[1];
                battle->introFlag = data.battleFlags[2];
            }
            return battle;
        }
        case GAME_MODE_TYPE_INFO_BALLOON_BUC: {
            auto* mode = newObject<BalloonBucMode>(m);
            // One null balloon covers both a failed allocation and a mode without a balloon, so
            // the block below needs a single check.
            B3Balloon* balloon = mode ? mode->getBalloon() : nullptr;
            // Without lines the balloon stays as its constructor left it, and the voice base is
            // dropped too: a request with voiceBase 300 and no lines still reads -1 afterwards.
            if (balloon && !data.balloonLines.empty()) {
                // Resetting comes before the list and the voice base are set, so neither can be
                // lost to it.
                balloon->reset();
                balloon->setMessageList(std::vector<BalloonMessage>(data.balloonLines.begin(),
                                                                    data.balloonLines.end()));
                balloon->setVoiceBase(data.voiceBase);
            }
            return mode;
        }
        case GAME_MODE_TYPE_INFO_TITLE:
            return newObject<Title>(m);
        case GAME_MODE_TYPE_INFO_BALLOON_SELECT:
            return newObject<BalloonSelectMode>(m);
        case GAME_MODE_TYPE_INFO_MONEY_GP:
            return newObject<MoneyGpGameMode>(m);
        case GAME_MODE_TYPE_INFO_OPTION:
            return newObject<Option>(m, data.optionParam);
        case GAME_MODE_TYPE_INFO_LIBRARY:
            // Calling front() on an empty container is undefined, hence the null for a request
            // without pages. Otherwise the class gets the address of the first page inside the
            // request, not a page of its own.
            return newObject<GameModeLibrary>(
                m, data.libraryParam,
                data.libraryPages.empty() ? nullptr : &data.libraryPages.front());
        case GAME_MODE_TYPE_INFO_EVENT_TELOP:
            return newObject<EventTelopGameMode>(m);
        case GAME_MODE_TYPE_INFO_SKIP_ICON:
            return newObject<SkipIconGpGameMode>(m);
        case GAME_MODE_TYPE_INFO_CLEAR_SAVE:
            return newObject<ClearSaveGameMode>(m);
        case GAME_MODE_TYPE_INFO_MOVIE:
            // The view goes by address, but Movie keeps its own copy, so the request may change or
            // end once the mode is built.
            return newObject<Movie>(m, data.movieId, data.movieFlag, &data.movieView);
        case GAME_MODE_TYPE_INFO_WORLDMAP:
            // Value B comes before value A here: worldValueA 50 and worldValueB 40 arrive as 40 in
            // the fourth argument and 50 in the fifth, counting the manager as the first.
            return newObject<WMGameMode>(m, data.worldPoint.first, data.worldPoint.second,
                                         data.worldValueB, data.worldValueA);
        case GAME_MODE_TYPE_INFO_MESSAGE_ITEM_GP:
            return newObject<MessageItemGpGameMode>(m);
        case GAME_MODE_TYPE_INFO_GAMEOVER:
            return newObject<GameModeGameOver>(m);
        case GAME_MODE_TYPE_INFO_SCREEN_CONTROLLER:
            return newObject<ScreenControl>(m, data.screenControlFlag);
        case GAME_MODE_TYPE_INFO_MENU:
            return newObject<MainMenu>(m, data.caller, data.variant);
        case GAME_MODE_TYPE_INFO_CALENDAR_MENU:
            // The first number is the menu's mode. Variants 1 and 2 both give mode 0, and variant
            // 2 alone passes the three calendar values; every other variant, 0 and 3 included,
            // ends in mode 1 with zeros.
            if (data.variant == 1) return newObject<CalendarMenu>(m, 0, 0, 0, 0);
            if (data.variant == 2)
                return newObject<CalendarMenu>(m, 0, data.calendarA, data.calendarB,
                                               data.calendarC);
            return newObject<CalendarMenu>(m, 1, 0, 0, 0);
        case GAME_MODE_TYPE_INFO_SHOP:
            // The subject field is shared: shop, delivery and quest requests all read it, so its
            // meaning depends on the type.
            return newObject<GameModeShop>(m, data.shopId, data.subject);
        case GAME_MODE_TYPE_INFO_TOWNMAP:
            return newObject<GameModeTownMap>(m);
        case GAME_MODE_TYPE_INFO_DELIVERY:
            return newObject<GameModeDelivery>(m, data.caller, data.subject);
        case GAME_MODE_TYPE_INFO_MIX:
            // C is passed ahead of B, unlike the order of the names. Sorting these arguments would
            // swap the two values in the mode.
            return newObject<GameModeMix>(m, data.mixValueA, data.mixValueC, data.mixValueB,
                                          data.mixValueD);
        case GAME_MODE_TYPE_INFO_SAVELOAD:
            // The last argument is fixed at 0, so a variant set in the request has no effect on
            // this type.
            return newObject<GameModeSaveLoad>(m, data.caller, 0);
        case GAME_MODE_TYPE_INFO_EVENT_ITEM_SELECT:
            return newObject<EventItemSelectGameMode>(m);
        // The conversion moves the address to the IGameMode part, so the result differs from the
        // object's start; a null from a failed allocation stays null.
        case GAME_MODE_TYPE_INFO_EXTRA:
            // Its game-mode part is not at the start of the object.
            return static_cast<IGameMode*>(newObject<ExtraCore>(m));
        case GAME_MODE_TYPE_INFO_THROW_CONTAINER:
            return newObject<ThrowContainer>(m, data.caller, data.throwFlagA, data.throwFlagB);
        case GAME_MODE_TYPE_INFO_DLCBGM:
            return newObject<DLCBgmMenu>(m, data.param);
        case GAME_MODE_TYPE_INFO_MASTER_SELECT:
            return newObject<GameModeMasterSelect>(m);
        case GAME_MODE_TYPE_INFO_QUEST:
            return newObject<GameModeQuest>(m, data.subject);
        case GAME_MODE_TYPE_INFO_STDSAVELOAD:
            return newObject<StdSaveLoad>(m, data.saveFlag, data.saveValueA, data.saveValueB);
        case GAME_MODE_TYPE_INFO_RECIPE_IDEA_RESULT:
            return newObject<GameModeRecipeIdeaResult>(m);
        case GAME_MODE_TYPE_INFO_COSTUME:
            // The value is inverted on the way: variant 0 becomes 1, and any other variant, such
            // as 2, becomes 0.
            return newObject<GameModeCostume>(m, data.variant == 0 ? 1 : 0);
        case GAME_MODE_TYPE_INFO_DOLLMAKE:
            return newObject<GameModeDollMake>(m);
        case GAME_MODE_TYPE_INFO_EVENT_INFOMATION:
            // Checked before allocating, so a second request builds nothing while the first
            // EndGame lives. Once that one is destroyed, the next request succeeds.
            if (isEndGameOpen()) return nullptr;
            return newObject<EndGame>(m);
        // The type numbers have gaps, such as 25 to 28, 32, 35 and 39. These land here along with
        // negative and too large values.
        default:
            return nullptr;
    }
}
