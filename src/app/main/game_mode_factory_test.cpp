// The factory: which class each type builds, what it receives, and the types that build nothing.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/battle_return.h"
#include "app/main/game_mode_factory.h"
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
#include "testing/engine_heaps.h"
#include "widgets/balloon/b3_balloon.h"
#include "widgets/modes/balloon_buc_mode.h"
#include "widgets/modes/message_item_gp_mode.h"
#include "widgets/modes/money_gp_mode.h"
#include "widgets/modes/skip_icon_gp_mode.h"
#include "widgets/modes/balloon_select_mode.h"

namespace {

// Modes come from newObject on the engine heap, so they must go back through vantor::deleteObject;
// the default delete of unique_ptr would hand the memory to the wrong allocator.
struct ModeDeleter {
    void operator()(IGameMode* mode) const { vantor::deleteObject(mode); }
};
using ModePtr = std::unique_ptr<IGameMode, ModeDeleter>;

// Member order matters here: the heaps are declared first and so destroyed last, after the
// manager. Modes held by a test body are gone before either, because the body's locals end before
// the fixture does.
class GameModeFactoryTest : public ::testing::Test {
protected:
    // The factory is static state of GameModeManager, so it is set for every manager at once.
    // Doing it in the constructor puts it ahead of the first mode any test builds.
    GameModeFactoryTest() { GameModeManager::setFactory(createGameMode); }

    // Goes through the manager instead of calling createGameMode directly, so the installed
    // factory is what runs. The returned pointer owns the mode, and it is null when nothing was
    // built.
    ModePtr create(const GAMEMODE_CREATE_DATA& data) { return ModePtr(manager.createMode(data)); }

    z64test::ScopedEngineHeaps heaps;
    GameModeManager manager;
    // A made-up address that stands for the requesting mode. The checks compare it for identity,
    // and nothing may dereference it.
    GameModeBase* const requester = reinterpret_cast<GameModeBase*>(0x5000);
    BtlReturn battleResult;
    // Filled by the battle case and compared in its check. The battle owns the object, so the
    // fixture does not free it, and the pointer is stale once that case's mode is gone.
    Encounter* encounter = nullptr;
};

template <class T>
T* as(IGameMode* mode) {
    // Yields null for a mode of another class, so a check that tests the result first reports a
    // wrong class as a failed expectation and not as a crash. It also finds the start of
    // ExtraCore, whose IGameMode part lies further in.
    return dynamic_cast<T*>(mode);
}

// Table-driven: each row fills a request, the mode is built through the manager, and the row's
// check looks at the class and at the arguments it received. The loop below then tests what all
// modes share: type, priority, layer, manager and heap. A new type in the factory needs a row
// here, and a type with several variants needs one row for each.
TEST_F(GameModeFactoryTest, EachTypeBuildsItsClassWithItsArguments) {
    using Fill = std::function<void(GAMEMODE_CREATE_DATA&)>;
    using Check = std::function<bool(IGameMode*)>;
    // For types that take nothing from the request beyond the type itself.
    const auto none = [](GAMEMODE_CREATE_DATA&) {};
    const struct Case {
        // Written as a plain number, not as the GAME_MODE_TYPE_INFO constant, so a change in the
        // numbering makes the row fail.
        std::int32_t type;
        // The draw priority that the built mode must report, compared after the check.
        std::int32_t priority;
        Fill fill;
        Check check;  // the class and what it received
    } cases[] = {
        {0, 0,
         [](auto& d) {
             // Map index 3, place words 1 to 5, and a separate 2 that must arrive as word6. The
             // values differ within the place, so a shifted word shows.
             d.setFieldMapAt(GameModeFieldPlace{3, {1, 2, 3, 4, 5}}, 2);
         },
         [](IGameMode* m) {
             // The place words carry the facing and the position as float bits.
             auto* f = as<FMCore>(m);
             // Facing and z are compared as integers through bit_cast. A word of 1 read as a float
             // is a tiny denormal, not 1.0, so comparing with a float literal would fail although
             // the bits arrived intact.
             return f && f->entryRecord().mapIndex == 3 &&
                    std::bit_cast<std::int32_t>(f->entryRecord().facing) == 1 &&
                    std::bit_cast<std::int32_t>(f->entryRecord().z) == 4 &&
                    f->entryRecord().word5 == 5 && f->entryRecord().word6 == 2;
         }},
        {1, 0,
         [this](auto& d) {
             // The battle owns the encounter from its construction on.
             encounter = Encounter::create(-1);
             d.setBattle(encounter, &battleResult, true, false, true);
         },
         [this](IGameMode* m) {
             auto* b = as<GameModeBattle>(m);
             // Encounter and result are compared by address: the battle must hold the very objects
             // of the request.
             return b && b->encounter() == encounter && b->battleReturn() == &battleResult &&
                    b->backgroundLoad && !b->musicFlag && b->introFlag;
         }},
        {2, 200, none, [](IGameMode* m) { return as<BalloonBucMode>(m) != nullptr; }},
        {3, 0, none, [](IGameMode* m) { return as<Title>(m) != nullptr; }},
        {4, 200, none, [](IGameMode* m) { return as<BalloonSelectMode>(m) != nullptr; }},
        {5, 200, none, [](IGameMode* m) { return as<MoneyGpGameMode>(m) != nullptr; }},
        {6, 0, [](auto& d) { d.setOption(4); },
         [](IGameMode* m) { return as<Option>(m) && as<Option>(m)->optionParam == 4; }},
        {7, 0,
         [](auto& d) { d.libraryParam = 3, d.addLibraryPage({{5}}), d.addLibraryPage({{6}}); },
         [](IGameMode* m) {
             auto* l = as<GameModeLibrary>(m);
             // Two pages were added, 5 and then 6, and the pointer must lead to the first one. It
             // is tested for null before its words are read.
             return l && l->libraryParam == 3 && l->firstPage && l->firstPage->words[0] == 5;
         }},
        {8, 1000, none, [](IGameMode* m) { return as<EventTelopGameMode>(m) != nullptr; }},
        {9, 200, none, [](IGameMode* m) { return as<SkipIconGpGameMode>(m) != nullptr; }},
        {10, 1000, none, [](IGameMode* m) { return as<ClearSaveGameMode>(m) != nullptr; }},
        {11, 100, [](auto& d) { d.setMovie(21, true), d.movieView.kind = 1; },
         [](IGameMode* m) {
             auto* v = as<Movie>(m);
             // The second argument of setMovie comes back as isSkippable, and the kind set
             // directly on the view shows that the view was passed too.
             return v && v->getMovieNumber() == 21 && v->isSkippable() &&
                    v->getMovieView().kind == 1;
         }},
        {12, 0, [](auto& d) { d.worldPoint.set(7, 2), d.worldValueA = 50, d.worldValueB = 40; },
         [](IGameMode* m) {
             auto* w = as<WMGameMode>(m);
             // The fill sets A to 50 and B to 40, yet the fourth value must be 40 and the fifth
             // 50, which pins the crossed order in the factory.
             return w && w->point == IntPair{7, 2} && w->valueFourth == 40 && w->valueFifth == 50;
         }},
        {13, 1000, none, [](IGameMode* m) { return as<MessageItemGpGameMode>(m) != nullptr; }},
        {14, 100, none, [](IGameMode* m) { return as<GameModeGameOver>(m) != nullptr; }},
        {15, 0, [](auto& d) { d.screenControlFlag = true; },
         [](IGameMode* m) { return as<ScreenControl>(m) && as<ScreenControl>(m)->saveOnExit(); }},
        {16, 0, [this](auto& d) { d.caller = requester, d.variant = 5; },
         [this](IGameMode* m) {
             auto* u = as<MainMenu>(m);
             // The request's variant arrives as the menu's param.
             return u && u->caller == requester && u->param == 5;
         }},
        {17, 0, [](auto& d) { d.setCalendarMenu(0, 4, 5, 6); },
         [](IGameMode* m) {
             auto* c = as<CalendarMenu>(m);
             // Variant 0 falls through to mode 1. The fill supplies 4, 5 and 6 all the same, so
             // the zeros prove that the factory drops them and does not merely pass on an empty
             // request.
             return c && c->mode == 1 && c->values[0] == 0 && c->values[1] == 0 &&
                    c->values[2] == 0;
         }},
        {17, 0, [](auto& d) { d.setCalendarMenu(1, 4, 5, 6); },
         [](IGameMode* m) {
             auto* c = as<CalendarMenu>(m);
             // Variant 1 differs from variant 0 in the mode alone: 0 in place of 1, with the
             // calendar values still dropped.
             return c && c->mode == 0 && c->values[0] == 0 && c->values[1] == 0 &&
                    c->values[2] == 0;
         }},
        {17, 0, [](auto& d) { d.setCalendarMenu(2, 4, 5, 6); },
         [](IGameMode* m) {
             auto* c = as<CalendarMenu>(m);
             // Variant 2 is the one case in which 4, 5 and 6 get through.
             return c && c->mode == 0 && c->values[0] == 4 && c->values[1] == 5 &&
                    c->values[2] == 6;
         }},
        {17, 0, [](auto& d) { d.setCalendarMenu(3, 4, 5, 6); },
         [](IGameMode* m) { return as<CalendarMenu>(m) && as<CalendarMenu>(m)->mode == 1; }},
        {18, 0, [](auto& d) { d.setShop(8), d.subject = 77; },
         [](IGameMode* m) {
             auto* s = as<GameModeShop>(m);
             // Shop id and subject hold different numbers, so an exchange of the two would be
             // noticed.
             return s && s->shopId == 8 && s->subject == 77;
         }},
        {19, 0, none, [](IGameMode* m) { return as<GameModeTownMap>(m) != nullptr; }},
        {20, 0, [this](auto& d) { d.setDelivery(66), d.caller = requester; },
         [this](IGameMode* m) {
             auto* e = as<GameModeDelivery>(m);
             // setDelivery put 66 into the shared subject field, while the caller was set by hand
             // after it.
             return e && e->caller == requester && e->subject == 66;
         }},
        {21, 0, [](auto& d) { d.setMix(1, true, 3, 4); },
         [](IGameMode* m) {
             auto* x = as<GameModeMix>(m);
             // Each value must come out under its own letter, although the factory passes C before
             // B.
             return x && x->valueA == 1 && x->valueB && x->valueC == 3 && x->valueD == 4;
         }},
        {22, 0, [this](auto& d) { d.setSaveLoad(requester), d.variant = 9; },
         [this](IGameMode* m) {
             auto* s = as<GameModeSaveLoad>(m);
             // Variant 9 was set on purpose: param must still be 0, because the factory does not
             // read the variant for this type.
             return s && s->caller == requester && s->param == 0;
         }},
        {23, 200, none, [](IGameMode* m) { return as<EventItemSelectGameMode>(m) != nullptr; }},
        {24, 0, none,
         [](IGameMode* m) {
             auto* x = as<ExtraCore>(m);
             // Comparing the object's start with m as plain addresses proves that the IGameMode
             // part is not at the front. The registration must name this object while it lives.
             return x && static_cast<IGameMode*>(x) == m && static_cast<void*>(x) != m &&
                    ExtraCoreRegistration::instance() == x;
         }},
        {29, 0,
         [this](auto& d) { d.caller = requester, d.throwFlagA = false, d.throwFlagB = true; },
         [this](IGameMode* m) {
             auto* t = as<ThrowContainer>(m);
             // The flags are set to opposite values, so exchanging them would fail both
             // conditions.
             return t && t->caller == requester && !t->browseSends() && t->endByType();
         }},
        {30, 0, [](auto& d) { d.param = 12; },
         [](IGameMode* m) { return as<DLCBgmMenu>(m) && as<DLCBgmMenu>(m)->param == 12; }},
        {31, 0, none, [](IGameMode* m) { return as<GameModeMasterSelect>(m) != nullptr; }},
        {33, 0, [](auto& d) { d.subject = 123; },
         [](IGameMode* m) { return as<GameModeQuest>(m) && as<GameModeQuest>(m)->subject == 123; }},
        {34, 0,
         [](auto& d) {
             // The buffer address is made up and serves as a marker to compare; it must not be
             // read through.
             d.saveFlag = true, d.saveValueA = reinterpret_cast<ByteBuffer*>(0x20),
             d.saveValueB = 3;
         },
         [](IGameMode* m) {
             auto* s = as<StdSaveLoad>(m);
             return s && s->isLoad() && s->image() == reinterpret_cast<ByteBuffer*>(0x20) &&
                    s->requester() == 3;
         }},
        {36, 0, none, [](IGameMode* m) { return as<GameModeRecipeIdeaResult>(m) != nullptr; }},
        {37, 0, [](auto& d) { d.variant = 0; },
         [](IGameMode* m) { return as<GameModeCostume>(m) && as<GameModeCostume>(m)->param == 1; }},
        {37, 0, [](auto& d) { d.variant = 2; },
         [](IGameMode* m) { return as<GameModeCostume>(m) && as<GameModeCostume>(m)->param == 0; }},
        {38, 0, none, [](IGameMode* m) { return as<GameModeDollMake>(m) != nullptr; }},
        {40, 0, none, [](IGameMode* m) { return as<EndGame>(m) != nullptr; }},
    };
    for (const Case& c : cases) {
        // Declared ahead of the mode and so destroyed after it. The library row needs this, since
        // the address it was given lies inside the request.
        GAMEMODE_CREATE_DATA data(c.type);
        c.fill(data);
        // Some setters choose the type themselves, as setMovie does. Writing it again after the
        // fill makes the row's number the one that is tested.
        data.type = c.type;
        ModePtr mode = create(data);
        // An assertion that ends the test, because the lines after it dereference the mode.
        ASSERT_NE(mode, nullptr) << "type " << c.type;
        EXPECT_TRUE(c.check(mode.get())) << "type " << c.type;
        EXPECT_EQ(mode->getType(), c.type);
        EXPECT_EQ(mode->drawPriority(), c.priority) << "type " << c.type;
        EXPECT_EQ(mode->getLayer(), -1);
        // The manager is read through GameModeBase, so the cast also proves that every built mode
        // derives from it.
        auto* base = dynamic_cast<GameModeBase*>(mode.get());
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->getManager(), &manager);
        // dynamic_cast to void* gives the start of the complete object. The heap must be asked
        // about that address, since for ExtraCore the IGameMode pointer lies inside the block.
        EXPECT_TRUE(heaps.defaultHeap().owns(dynamic_cast<void*>(mode.get())));
    }
    // The mode is released at the end of its pass through the loop, so the ExtraCore of row 24
    // must have cleared its registration by now.
    EXPECT_EQ(ExtraCoreRegistration::instance(), nullptr);
}

TEST_F(GameModeFactoryTest, TypesWithoutACaseBuildNothing) {
    // Covers the gaps between the known numbers, values past the last one, 40, and negative ones,
    // all of which must reach the default branch.
    for (std::int32_t type : {25, 26, 27, 28, 32, 35, 39, 41, 53, 54, 55, -1, -100}) {
        EXPECT_EQ(create(GAMEMODE_CREATE_DATA(type)), nullptr) << type;
    }
}

TEST_F(GameModeFactoryTest, OneEndGameConfirmationAtATime) {
    EXPECT_FALSE(isEndGameOpen());
    ModePtr first = create(GAMEMODE_CREATE_DATA(40));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(isEndGameOpen());
    // The first confirmation is still held, so this request is refused before anything is
    // allocated.
    EXPECT_EQ(create(GAMEMODE_CREATE_DATA(40)), nullptr);
    // Destroying the mode is what closes the confirmation; no other call is needed.
    first.reset();
    EXPECT_FALSE(isEndGameOpen());
    // The mode made here is a temporary that dies with the statement, which is why the next line
    // finds the confirmation closed again.
    EXPECT_NE(create(GAMEMODE_CREATE_DATA(40)), nullptr);
    EXPECT_FALSE(isEndGameOpen());
}

TEST_F(GameModeFactoryTest, EmptyLibraryPagesPassNull) {
    GAMEMODE_CREATE_DATA data(7);
    // The parameter is set but no page is added, so a null page must not keep the mode from being
    // built or the parameter from arriving.
    data.libraryParam = 2;
    ModePtr mode = create(data);
    auto* library = as<GameModeLibrary>(mode.get());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->firstPage, nullptr);
    EXPECT_EQ(library->libraryParam, 2);
}

TEST_F(GameModeFactoryTest, BalloonGetsTheLinesOnlyWhenThereAreAny) {
    GAMEMODE_CREATE_DATA data(2);
    // Set without any line, to show that the voice base is ignored in that case: the balloon must
    // still report -1.
    data.voiceBase = 300;
    ModePtr empty = create(data);
    ASSERT_NE(as<BalloonBucMode>(empty.get()), nullptr);
    EXPECT_EQ(as<BalloonBucMode>(empty.get())->getBalloon()->pageCount(), 0);
    EXPECT_EQ(as<BalloonBucMode>(empty.get())->getBalloon()->voiceBase(), -1);
    EXPECT_TRUE(as<BalloonBucMode>(empty.get())->coSpeakers().empty());

    BalloonMessage page;
    page.text = "first";
    data.balloonLines.push_back(page);
    // The same object serves for both lines. push_back stored a copy, so changing the text here
    // leaves the first line as it was.
    page.text = "second";
    data.balloonLines.push_back(page);
    ModePtr filled = create(data);
    ASSERT_NE(as<BalloonBucMode>(filled.get())->getBalloon(), nullptr);
    Balloon& balloon = *as<BalloonBucMode>(filled.get())->getBalloon();
    EXPECT_EQ(balloon.getState(), Balloon::STATE_IDLE);
    // Handing over the lines does not open the balloon: it is idle, and -1 means that no page is
    // current yet.
    EXPECT_EQ(balloon.getCurrentPageIndex(), -1);
    ASSERT_EQ(balloon.pages().size(), 2u);
    EXPECT_EQ(balloon.pages()[1].text, "second");
    EXPECT_EQ(balloon.voiceBase(), 300);

    // The characters who speak along, in the order they were added.
    auto* mode = as<BalloonBucMode>(filled.get());
    mode->addCoSpeaker(4);
    // Neither -1 nor a repeated 4 is filtered out, so the list has to come back as 4, -1, 4.
    mode->addCoSpeaker(-1);
    mode->addCoSpeaker(4);
    EXPECT_EQ(mode->coSpeakers(), (std::vector<std::int32_t>{4, -1, 4}));
}

TEST_F(GameModeFactoryTest, MovieKeepsItsOwnCopyOfTheRequestsView) {
    GAMEMODE_CREATE_DATA data;
    // The record was made without a type, so it is this setter that turns it into a movie request.
    data.setMovie(4, false);
    data.movieView.kind = 1;
    data.movieView.values[2] = 640;
    ModePtr mode = create(data);
    auto* movie = as<Movie>(mode.get());
    ASSERT_NE(movie, nullptr);
    // The request record lives no longer than the request.
    data.movieView.values[2] = 0;
    // The request now holds 0, so reading 640 proves that the mode does not look back into it.
    EXPECT_EQ(movie->getMovieView().values[2], 640);
    EXPECT_FALSE(movie->isSkippable());
}

TEST_F(GameModeFactoryTest, FailedAllocationBuildsNothing) {
    std::vector<void*> taken;
    const mgfx::S_ALLOCATION_INFO info{45, 0};
    // Fills the heap from large to small: each size is taken until it fails, then halved, from 1
    // MiB down to 16 bytes. Afterwards not even a 16-byte block is left, so no mode can be
    // allocated.
    for (std::size_t size = 1u << 20; size >= 16; size /= 2)
        while (void* p = heaps.defaultHeap().allocate(size, &info)) taken.push_back(p);
    std::vector<std::string> log;
    // Records calls on balloons. The request below carries a line, so a factory that went on after
    // the failed allocation would have something to hand over.
    setBalloonCallLog(&log);
    GAMEMODE_CREATE_DATA data(2);
    data.balloonLines.push_back(BalloonMessage{});
    EXPECT_EQ(create(data), nullptr);
    EXPECT_EQ(create(GAMEMODE_CREATE_DATA(40)), nullptr);
    // A failed EndGame must not count as open, or later requests would be refused although no
    // confirmation exists.
    EXPECT_FALSE(isEndGameOpen());
    // The log is a local, so the hook has to let go of it before the test ends.
    setBalloonCallLog(nullptr);
    EXPECT_TRUE(log.empty());
    // Returns every block taken above while the fixture's heaps still exist.
    for (void* p : taken) heaps.defaultHeap().free(p);
}

}  // namespace
