// The request record: construction and reset, the setters, copying and map-link destinations.
#include "app/modes/create_data.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/framework/battle_return.h"
#include "app/modes/game_mode.h"

namespace {

TEST(CreateDataTest, ConstructionThenReset) {
    GAMEMODE_CREATE_DATA data;
    EXPECT_EQ(data.type, -1);
    EXPECT_EQ(data.param, -1);
    EXPECT_EQ(data.fieldEntry.mapIndex, -1);
    EXPECT_EQ(data.caller, nullptr);
    EXPECT_EQ(data.voiceBase, -1);
    EXPECT_EQ(data.movieId, -1);
    EXPECT_EQ(data.movieView.kind, 0);
    EXPECT_TRUE(data.movieView.flag);
    EXPECT_EQ(data.worldPoint, (IntPair{-1, -1}));
    EXPECT_EQ(data.worldValueA, -1);
    EXPECT_EQ(data.worldValueB, -1);
    EXPECT_EQ(data.spare, -1);
    EXPECT_EQ(data.shopId, -1);
    EXPECT_EQ(data.mixValueA, -1);
    EXPECT_EQ(data.mixValueC, -1);
    EXPECT_EQ(data.mixValueD, -1);
    EXPECT_EQ(data.optionParam, -1);
    EXPECT_EQ(data.libraryParam, 0);
    // reset differs from construction here
    EXPECT_EQ(data.calendarB, 1);
    EXPECT_TRUE(data.throwFlagA);

    EXPECT_EQ(GAMEMODE_CREATE_DATA(12).type, 12);
    GameModeBase* requester = reinterpret_cast<GameModeBase*>(0x1000);
    GAMEMODE_CREATE_DATA withCaller(16, requester);
    EXPECT_EQ(withCaller.type, 16);
    EXPECT_EQ(withCaller.caller, requester);
    EXPECT_EQ(withCaller.calendarB, 1);
}

TEST(CreateDataTest, ResetWritesItsColumnAndKeepsTheRest) {
    GAMEMODE_CREATE_DATA data(5, reinterpret_cast<GameModeBase*>(0x2000));
    BtlReturn kept;
    for (int i = 0; i < 5; ++i) data.fieldEntry.words[i] = 10 + i;
    data.fieldEntry.mapIndex = 7;
    data.fieldEntry.mode = 3;
    data.balloonLines.push_back(BalloonMessage{});
    data.voiceBase = 9;
    data.worldValueA = data.worldValueB = data.mixValueD = data.optionParam = 4;
    data.screenControlFlag = data.throwSpare = data.throwFlagB = data.saveFlag = true;
    data.throwFlagA = false;
    data.variant = 6;
    data.saveValueA = reinterpret_cast<ByteBuffer*>(0x3000);
    data.saveValueB = 6;
    data.calendarA = data.calendarB = data.calendarC = 8;
    // kept by reset
    data.param = 1;
    data.setBattle(&data, &kept, true, false, true);
    data.setMovie(12, true);
    data.movieView.kind = 1;
    data.worldPoint.set(3, 2);
    data.spare = data.shopId = data.mixValueA = data.mixValueC = data.libraryParam = 2;
    data.mixValueB = true;
    data.subject = 99;
    data.addLibraryPage(LibraryPageRequest{{1, 2, 3, 4}});
    data.type = 5;

    data.reset();

    EXPECT_EQ(data.fieldEntry.mapIndex, -1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(data.fieldEntry.words[i], 0);
    EXPECT_EQ(data.fieldEntry.words[4], 14);
    EXPECT_EQ(data.fieldEntry.mode, 0);
    EXPECT_TRUE(data.balloonLines.empty());
    EXPECT_EQ(data.voiceBase, -1);
    EXPECT_EQ(data.worldValueA, -1);
    EXPECT_EQ(data.worldValueB, -1);
    EXPECT_EQ(data.mixValueD, -1);
    EXPECT_EQ(data.optionParam, -1);
    EXPECT_FALSE(data.screenControlFlag);
    EXPECT_EQ(data.variant, 0);
    EXPECT_TRUE(data.throwFlagA);
    EXPECT_FALSE(data.throwSpare);
    EXPECT_FALSE(data.throwFlagB);
    EXPECT_FALSE(data.saveFlag);
    EXPECT_EQ(data.saveValueA, nullptr);
    EXPECT_EQ(data.saveValueB, 0);
    EXPECT_EQ(data.calendarA, 0);
    EXPECT_EQ(data.calendarB, 1);
    EXPECT_EQ(data.calendarC, 0);

    EXPECT_EQ(data.type, 5);
    EXPECT_EQ(data.param, 1);
    EXPECT_EQ(data.caller, reinterpret_cast<GameModeBase*>(0x2000));
    EXPECT_EQ(data.encountData, &data);
    EXPECT_EQ(data.battleReturn, &kept);
    EXPECT_TRUE(data.battleFlags[0] && !data.battleFlags[1] && data.battleFlags[2]);
    EXPECT_EQ(data.movieId, 12);
    EXPECT_TRUE(data.movieFlag);
    EXPECT_EQ(data.movieView.kind, 1);
    EXPECT_EQ(data.worldPoint, (IntPair{3, 2}));
    EXPECT_EQ(data.spare, 2);
    EXPECT_EQ(data.shopId, 2);
    EXPECT_EQ(data.mixValueA, 2);
    EXPECT_EQ(data.mixValueC, 2);
    EXPECT_TRUE(data.mixValueB);
    EXPECT_EQ(data.libraryParam, 2);
    EXPECT_EQ(data.subject, 99);
    EXPECT_EQ(data.libraryPages.size(), 1u);
}

TEST(CreateDataTest, SettersStoreTheirTypeAndFields) {
    GameModeBase* requester = reinterpret_cast<GameModeBase*>(0x3000);
    BtlReturn result;
    const GameModeFieldPlace place{5, {1, 2, 3, 4, 5}};
    const struct {
        std::int32_t type;
        std::function<void(GAMEMODE_CREATE_DATA&)> set;
        std::function<bool(const GAMEMODE_CREATE_DATA&)> check;
    } cases[] = {
        {0, [&](auto& d) { d.setFieldMapAt(place, 9); },
         [](const auto& d) {
             return d.fieldEntry.mapIndex == 5 && d.fieldEntry.words[0] == 1 &&
                    d.fieldEntry.words[4] == 5 && d.fieldEntry.mode == 9;
         }},
        {12, [&](auto& d) { d.setWorldMapAt(place, 2); },
         [](const auto& d) {
             return d.fieldEntry.mapIndex == 5 && d.fieldEntry.words[2] == 3 &&
                    d.fieldEntry.mode == 2 && d.worldPoint == IntPair{-1, -1};
         }},
        {1, [&](auto& d) { d.setBattle(nullptr, &result, false, true, false); },
         [&](const auto& d) {
             return d.battleReturn == &result && !d.battleFlags[0] && d.battleFlags[1] &&
                    !d.battleFlags[2];
         }},
        {17, [](auto& d) { d.setCalendarMenu(2, 4, 5, 6); },
         [](const auto& d) {
             return d.variant == 2 && d.calendarA == 4 && d.calendarB == 5 && d.calendarC == 6;
         }},
        {21, [](auto& d) { d.setMix(1, true, 3, 4); },
         [](const auto& d) {
             return d.mixValueA == 1 && d.mixValueB && d.mixValueC == 3 && d.mixValueD == 4;
         }},
        {11, [](auto& d) { d.setMovie(8, true); },
         [](const auto& d) { return d.movieId == 8 && d.movieFlag; }},
        {20, [](auto& d) { d.setDelivery(1234); }, [](const auto& d) { return d.subject == 1234; }},
        {6, [](auto& d) { d.setOption(3); }, [](const auto& d) { return d.optionParam == 3; }},
        {22, [&](auto& d) { d.setSaveLoad(requester); },
         [&](const auto& d) { return d.caller == requester; }},
        {18, [](auto& d) { d.setShop(44); }, [](const auto& d) { return d.shopId == 44; }},
        {7,
         [](auto& d) {
             d.addLibraryPage({{1, 0, 0, 0}}), d.addLibraryPage({{2, 0, 0, 0}});
         },
         [](const auto& d) {
             return d.libraryPages.size() == 2 && d.libraryPages[0].words[0] == 1 &&
                    d.libraryPages[1].words[0] == 2;
         }},
    };
    for (const auto& c : cases) {
        GAMEMODE_CREATE_DATA data(40);
        c.set(data);
        EXPECT_EQ(data.type, c.type);
        EXPECT_TRUE(c.check(data)) << "type " << c.type;
    }
}

bool lookupMaps(std::int32_t mapIndex, std::int32_t placement[3]) {
    if (mapIndex != 4) return false;
    placement[0] = 100;
    placement[1] = -7;
    placement[2] = 300;
    return true;
}

TEST(CreateDataTest, SetFieldMapTakesTheMapsDefaultPlacement) {
    setFieldMapLookup(lookupMaps);
    GAMEMODE_CREATE_DATA data;
    for (int i = 0; i < 5; ++i) data.fieldEntry.words[i] = 50 + i;
    data.fieldEntry.mode = 5;

    data.setFieldMap(-1);  // stops after the index
    EXPECT_EQ(data.type, 0);
    EXPECT_EQ(data.fieldEntry.mapIndex, -1);
    EXPECT_EQ(data.fieldEntry.words[1], 51);
    EXPECT_EQ(data.fieldEntry.mode, 5);

    data.setFieldMap(9);  // no such map: the entry is kept
    EXPECT_EQ(data.fieldEntry.mapIndex, 9);
    EXPECT_EQ(data.fieldEntry.words[1], 51);

    data.setFieldMap(4);
    const std::int32_t expected[5] = {0, 100, -7, 300, 0};
    EXPECT_EQ(data.fieldEntry.mapIndex, 4);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(data.fieldEntry.words[i], expected[i]);
    EXPECT_EQ(data.fieldEntry.mode, 0);
    setFieldMapLookup(nullptr);
}

TEST(CreateDataTest, CopyIsDeepAndWhole) {
    GAMEMODE_CREATE_DATA original(2);
    BalloonMessage page;
    page.text = "a page long enough to live on the heap, not in the string itself";
    page.voice = 12;
    original.balloonLines.push_back(page);
    original.addLibraryPage({{9, 8, 7, 6}});
    original.subject = 5;
    original.movieView.values[3] = 4;

    GAMEMODE_CREATE_DATA copy(original);
    original.balloonLines[0].text = "changed";
    original.reset();
    original.libraryPages.clear();

    EXPECT_EQ(copy.type, 7);  // addLibraryPage set it
    ASSERT_EQ(copy.balloonLines.size(), 1u);
    EXPECT_EQ(copy.balloonLines[0].text, page.text);
    EXPECT_EQ(copy.balloonLines[0].voice, 12);
    ASSERT_EQ(copy.libraryPages.size(), 1u);
    EXPECT_EQ(copy.libraryPages[0].words[3], 6);
    EXPECT_EQ(copy.subject, 5);
    EXPECT_EQ(copy.movieView.values[3], 4);
}

MapLinkPlace g_place;
MapLinkDestination g_asked;
std::int32_t g_extra[2];
void resolveFromTable(MapLinkPlace& place, const MapLinkDestination& destination, std::int32_t a,
                      std::int32_t b) {
    place = g_place;
    g_asked = destination;
    g_extra[0] = a;
    g_extra[1] = b;
}

TEST(CreateDataTest, DestinationKinds) {
    setMapLinkResolver(resolveFromTable);
    GameModeFieldEntry entry{6, {1, 2, 3, 4, 5}, 3};
    const struct {
        std::int32_t kind;
        std::int32_t type;
        std::int32_t mapIndex;  // of the request's field entry
        IntPair point;
    } cases[] = {
        {0, 0, 6, {-1, -1}},
        {1, 12, 6, {6, 3}},
        {2, -1, -1, {-1, -1}},
        {-5, -1, -1, {-1, -1}},
    };
    for (const auto& c : cases) {
        g_place = MapLinkPlace{c.kind, entry};
        GAMEMODE_CREATE_DATA data(MapLinkDestination{{11, 22, 33}});
        EXPECT_EQ(data.type, c.type) << c.kind;
        EXPECT_EQ(data.fieldEntry.mapIndex, c.mapIndex) << c.kind;
        EXPECT_EQ(data.fieldEntry.words[4], c.mapIndex == -1 ? 0 : 5) << c.kind;
        EXPECT_EQ(data.worldPoint, c.point) << c.kind;
        EXPECT_EQ(data.calendarB, 1);  // the default record underneath
        EXPECT_EQ(g_asked.words[2], 33);
        EXPECT_EQ(g_extra[0], 1);
        EXPECT_EQ(g_extra[1], 0);
    }
    setMapLinkResolver(nullptr);
    GAMEMODE_CREATE_DATA unresolved(MapLinkDestination{{1, 2, 3}});
    EXPECT_EQ(unresolved.type, -1);
    EXPECT_EQ(unresolved.worldPoint, (IntPair{-1, -1}));
}

}  // namespace
