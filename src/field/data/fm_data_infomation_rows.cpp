// Our field-map content: the entry and information rows of maps 0..335 and the gimmick
// placement lists of a few maps. A content set replaces this file.
#include "field/data/fm_data_infomation.h"

// clang-format off
namespace fm_data_infomation_rows {

// The sky sets: outdoors clear, cloudy, night and distant hills; indoors one dark room.
constexpr const char* kClear = "sky_day_clear.vantor.gz";
// Fills the second of the four sky slots in an entry row, always between kClear and kNight. Slots
// go by position, so two names swapped in a row still compile and simply change which sky sits in
// which place. Rows with the indoor flag set hold nullptr here. The outdoor rows all share this
// one constant, so a new file name here changes the cloudy sky of every outdoor map at once; to
// change a single map, give its row another name instead.
constexpr const char* kCloudy = "sky_day_cloudy.vantor.gz";
// Stands third in the sky slots of the outdoor rows, after kClear and kCloudy. The battle stages,
// the world map and the DLC maps use it as well as the towns and plains, so it is not tied to maps
// that have separate day and night music: map 100 has this sky but 0 for both of its music numbers
// in the information rows.
constexpr const char* kNight = "sky_night.vantor.gz";
// Takes the fourth sky slot, and is the one outdoor sky that may be left out: maps 1 and 2 end
// their sky list with nullptr, while map 3 and the other outdoor maps name it. Whatever walks the
// four slots therefore has to accept a null last slot outdoors and three null slots indoors, and
// cannot take a filled first slot as a sign that the rest are filled.
constexpr const char* kHills = "sky_far_hills.vantor.gz";
// Goes in the first slot, with the other three null, and is paired with the indoor flag 1 in the
// same entry row; rows that start with kClear carry 0. The two are written separately, so turning
// a map from outdoor to indoor means changing both. Map 0 is an example: {kRoom, nullptr, nullptr,
// nullptr} with flag 1. Map 97 shows that the choice is made per row and not per name group, since
// maps 93 to 96 of the same group are outdoor.
constexpr const char* kRoom = "sky_room_dark.vantor.gz";

// Placement fields: kind, facing, rotation, chance, position, size, window start and end,
// character, sound, reserved, keep state, revive, reserved, parameters A and B, target, texts,
// event, shape.

constexpr FMGimmickPlacement kEndOfList = {-1, -1, 0.0f, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
                                           -1, -1, -1, -1, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                           nullptr, -1, 0};

// The workshop (map 0): cauldron, calendar, save point, container, the door out to the first
// plains (a map change walked into, arriving a few steps from their way to the world map), the
// training desk, a sign and a barrel (its message the barrels' default). The room
// spans x -6..6 m and z -7..5 m; the door stands before its south wall. Each piece of furniture
// has a prop of the map's stage, so the sizes reach beyond the props' collision boxes.
constexpr FMMapChangeTarget kWorkshopDoor = {20, 270.0f, {-45.0f, 0.0f, 0.0f}, 0, 0};
// The texts of a placement are an array of line pointers closed by nullptr; no line count is
// stored anywhere, so the closing null is what marks the end and has to stay last when lines are
// added. Here that gives two lines of text from three elements. The second line describes the
// room: the desk stands at z -6, one metre from the wall at z -7, so moving the desk in
// kWorkshopGimmicks makes this text out of date.
constexpr const char* kWorkshopSign[] = {"The workshop. Knock twice; the cauldron answers.",
                                         "Lessons at the desk by the north wall, any hour.",
                                         nullptr};

// Row 0 of kFMMapInfoRows holds just a pointer to this array and no length, so the list is ended
// by kEndOfList with its kind of -1, and an entry written after that would not count. The door at
// z 4 lies 1.5 m from the map's entry position at z 2.5, with a depth of 1 m; moving either one
// closer risks the party standing in the door as it arrives. A piece of furniture moved here also
// needs its prop moved in the stage, since the two positions are kept apart.
constexpr FMGimmickPlacement kWorkshopGimmicks[] = {
    {9, 0, 0.0f, 100, {1.5f, 0.0f, -2.0f}, {1.6f, 2.0f, 1.6f}, -1, -1, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, nullptr, nullptr, -1, 0},
    {21, 0, 90.0f, 100, {-2.5f, 0.0f, -1.0f}, {1.4f, 2.0f, 1.4f}, -1, -1, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, nullptr, nullptr, -1, 0},
    {11, -1, 0.0f, 100, {0.0f, 0.0f, -3.5f}, {1.8f, 2.0f, 1.8f}, -1, -1, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, nullptr, nullptr, -1, 0},
    {36, 0, 270.0f, 100, {3.0f, 0.0f, 0.5f}, {1.8f, 2.0f, 1.8f}, -1, -1, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, nullptr, nullptr, -1, 0},
    {3, -1, 0.0f, 100, {0.0f, 0.0f, 4.0f}, {2.0f, 2.0f, 1.0f}, -1, -1, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, &kWorkshopDoor, nullptr, -1, 0},
    {40, 0, 0.0f, 100, {-3.5f, 0.0f, -6.0f}, {2.0f, 2.0f, 1.6f}, -1, -1, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, nullptr, nullptr, -1, 0},
    {5, 0, 90.0f, 100, {-4.5f, 0.0f, 2.5f}, {1.2f, 2.0f, 1.2f}, -1, -1, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, nullptr, kWorkshopSign, -1, 0},
    {22, 0, 0.0f, 100, {4.5f, 0.0f, 3.5f}, {1.2f, 2.0f, 1.2f}, -1, -1, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, nullptr, nullptr, -1, 0},
    kEndOfList,
};

// The town square (map 3): the road to the market, the town gate, a sign and the well.
constexpr FMMapChangeTarget kSquareToMarket = {2, 90.0f, {-8.5f, 0.25f, 16.0f}, 0, 0};
// Map number -1 does not by itself mean the world map: kPlainWarpSpot and kPlainGuardianReturn
// also use -1, for a spot on the map the party is already on. What sets this target apart is the
// last field, 1 here and 2 in kPlainToWorld, where the targets that lead to a place on a field map
// have 0. The zero position and facing are therefore fillers and not a spot in the square. Setting
// the last field to 0 would turn this into the form of a move within the same map.
constexpr FMMapChangeTarget kSquareToWorld = {-1, 0.0f, {0.0f, 0.0f, 0.0f}, 0, 1};
// Uses the same null-ended form as kWorkshopSign, and the same placement kind, 5. The placement
// that shows it differs in its size, which is -1 on all three axes, a value no real extent can
// have, where the workshop's sign spells out 1.2 by 2 by 1.2 m to reach past its prop. The text
// names the well, so it has to be read again whenever the well in kTownSquareGimmicks is moved.
constexpr const char* kSquareSign[] = {"Tarnholm town square.", "The well is to the north.",
                                       nullptr};
// Parameters for a placement of kind 26, the same kind as the well on the plains, so the slots
// read as they do in kPlainWell: gathering group, number of items, days. Only the group, 1, is
// filled in; the count and days are 0. The placement keeps its state but has its revive field at
// 0, where the plains' well has 1 in both. The array has five elements because each kind gets the
// same five-number block, whether or not it uses all of them.
constexpr std::int32_t kSquareWell[5] = {1, 0, 0, 0, 0};

// Belongs to map 3 through its information row. Two kinds of exit are used: the road is kind 3, an
// area 1 m by 6 m at its base with its size given, and the gate is kind 4, with size -1 and sound
// 14, as for the world-map exit on the plains. The road's target is the same spot as map 2's own
// entry position, (-8.5, 0.25, 16), but it is a separate copy, so a change to that entry row does
// not carry over. The party's entry at (42.5, 53.4) is about 3.7 m from the sign and 14 m from the
// road.
constexpr FMGimmickPlacement kTownSquareGimmicks[] = {
    {3, -1, 90.0f, 100, {30.0f, 0.0f, 60.0f}, {1.0f, 3.0f, 6.0f}, -1, -1, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, &kSquareToMarket, nullptr, -1, 0},
    {4, 0, 0.0f, 100, {55.0f, 0.0f, 40.0f}, {-1.0f, -1.0f, -1.0f}, 0, -1, -1, 14, 0, 0, 0, 0,
     nullptr, nullptr, &kSquareToWorld, nullptr, -1, 0},
    {5, 0, 180.0f, 100, {44.0f, 0.0f, 50.0f}, {-1.0f, -1.0f, -1.0f}, -1, -1, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, nullptr, kSquareSign, -1, 0},
    {26, 0, 0.0f, 100, {40.0f, 0.0f, 58.0f}, {1.5f, 2.0f, 1.5f}, -1, -1, -1, -1, 0, 1, 0, 0,
     kSquareWell, nullptr, nullptr, nullptr, -1, 1},
    kEndOfList,
};

// The first plains (map 20): a chest with its model about 8 m from the entry, the guardian,
// the way back to the world map, the road on with its notice, a breakable rock, an event
// trigger, 6 m east of the entry off the paths the field run walks, the portal to the
// workshop, and the item gimmicks beyond it.
constexpr FMMapChangeTarget kPlainToWorld = {-1, 0.0f, {0.0f, 0.0f, 0.0f}, 0, 2};
// The way to the world map takes an hour.
constexpr std::int32_t kPlainWorldExit[5] = {1, 0, 0, 0, 0};
// Into the workshop at its entry, facing away from its door; the trip takes 0 h 30 min.
constexpr FMMapChangeTarget kPlainToWorkshop = {0, 180.0f, {0.0f, 0.0f, 2.5f}, 0, 0};
// Trip time as hours, then minutes: {0, 30} is 0 * 60 + 30 = 30 minutes, while kPlainWorldExit
// with {1, 0} is 60. The time lives in parameter block A and the destination in the separate
// target kPlainToWorkshop, so the two can be changed independently, but both have to be named in
// the placement. The workshop's door back out has no block A, so no trip time is written for that
// direction.
constexpr std::int32_t kPlainPortal[5] = {0, 30, 0, 0, 0};
// Lands on map 21 at z -45, 3 m inside the road back, which is centred on z -48 and 1 m deep. That
// gap matters: the road is a map change that is walked into, so an arrival inside it could send
// the party straight back. The other direction mirrors it, with kPlainTwoBack landing at z 45 and
// the road on this map at z 48. If either road is moved, the arrival spot held in the other map's
// target has to move with it.
constexpr FMMapChangeTarget kPlainToNext = {21, 180.0f, {0.0f, 0.0f, -45.0f}, 0, 0};
// The chest: animation record 0 (no part of the map has it), one roll of treasure group 1 (its
// one entry always gives an item), no days to wait: full again on the next visit.
constexpr std::int32_t kPlainChest[5] = {0, 1, 1, 0, 0};
// A single line and the closing nullptr. It belongs to a placement of kind 19 and not to a sign of
// kind 5: an area with the same 6 by 3 by 1 m size as the road on, but centred on z 44 where the
// road is at z 48. Someone walking up the path from smaller z thus meets the notice 4 m before the
// map changes. The return from map 21 lands at z 45, between the two centres, so the notice, the
// arrival and the road have to be kept in that order along z.
constexpr const char* kPlainNotice[] = {"The path ahead leads deeper into the plains.", nullptr};
// The item gimmicks east and south of the entry, beside the plains flow's path: a loose item
// (one item of gathering point 18), a well (two items of gathering group 20, again the next
// day), an item-use spot (two items of point 18), the rock's one item (point 18, always), a
// message stone (message 32, then an item of template 2) and a warp stone to a spot of the
// same map by the southern gathering point.
constexpr std::int32_t kPlainLoose[5] = {18, 1, 0, 0, 0};
// Gathering group, number of items, days until it gives again: group 20, two items, one day. Group
// numbers are not the gathering point numbers used by the loose item, the item-use spot and the
// rock, so 20 here and 18 there do not index the same thing. The day count goes with the
// placement, which has both keep state and revive set to 1; the loose item beside it has 0 in both
// and no day count.
constexpr std::int32_t kPlainWell[5] = {20, 2, 1, 0, 0};
// Gathering point, then number of items. It draws on point 18 just as kPlainLoose and kPlainRock
// do, so a change to what that point holds shows up at three places on this map. Against the loose
// item only the count differs, 2 instead of 1; what makes it an item-use spot is the kind of its
// placement, 34 instead of 1. These numbers carry no kind of their own, so handing the array to a
// placement of another kind would compile and be read differently.
constexpr std::int32_t kPlainUni[5] = {18, 2, 0, 0, 0};
// Gathering point 18, one item, and a chance of 100, which is why the rock always gives its item.
// The third slot has no fixed meaning across kinds: here it is a percentage, while in kPlainWell
// it is a number of days, so copying a block from one kind to another can turn a 100 percent
// chance into a 100 day wait. The placement of kind 39 adds sound 20 and has keep state and revive
// both set.
constexpr std::int32_t kPlainRock[5] = {18, 1, 100, 0, 0};
// Message number, then item template: message 32, followed by an item of template 2. The message
// is found by number, so the placement leaves its texts field null, unlike the signs, which carry
// their lines directly. The placement's kind also happens to be 32, but the two are separate
// fields, and a different message is chosen by changing the number here and leaving the kind
// alone.
constexpr std::int32_t kPlainStone[5] = {32, 2, 0, 0, 0};
// With map -1 and a last field of 0 this stays on the current map and only moves the party, to
// (24, 0, -2). The stone itself is at (36, 0, -9), so the jump is 12 m along x and 7 m along z,
// about 14 m, and the landing spot is well outside the stone's 3 m area. Facing 90 looks along
// positive x, the same convention the guardian's return spot uses. The placement has no parameter
// block, so no trip time goes with the warp.
constexpr FMMapChangeTarget kPlainWarpSpot = {-1, 90.0f, {24.0f, 0.0f, -2.0f}, 0, 0};
// The guardian 6 m east of the workshop door's arrival, there from evening to morning (in the
// slot of a treasure box that drew the same one chance): its forced battle fires on contact, and
// a draw sets the party back 4 m west of it, facing it.
constexpr std::int32_t kPlainGuardian[5] = {25, 0, 0, 0, 0};
// Three x positions depend on one another here. The workshop door lands the party at -45, the
// guardian stands 6 m on at -39, and this spot is -39 - 4 = -43, facing 90, which is along
// positive x and so towards the guardian. Because the battle fires on contact, the spot has to lie
// outside the guardian's 2 m area, or a draw would lead straight into the next fight. It also
// stays 5 m short of the world-map exit at -48. Moving the guardian means working out this spot
// again.
constexpr FMMapChangeTarget kPlainGuardianReturn = {-1, 90.0f, {-43.0f, 0.0f, 0.0f}, 0, 0};

// Parameter block A is read according to the kind in the first field, so each entry's kind and its
// array have to be changed together. Every entry has a chance of 100. The guardian sits second
// because it took over a slot that made one chance draw; adding, removing or reordering entries
// may therefore shift the draws of those after them. The chest at (12, 8) is 8 m in x and 2 m in z
// from the entry at (20, 10), about 8.2 m. In the event trigger, event 12 and the window end of 12
// are separate fields that happen to match.
constexpr FMGimmickPlacement kPlainGimmicks[] = {
    {44, 0, 45.0f, 100, {12.0f, 0.0f, 8.0f}, {-1.0f, -1.0f, -1.0f}, -1, -1, -1, -1, 0, 1, 0, 0,
     kPlainChest, nullptr, nullptr, nullptr, -1, 0},
    {31, -1, 0.0f, 100, {-39.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, -1, -1, -1, -1, 0, 0, 0, 0,
     kPlainGuardian, nullptr, &kPlainGuardianReturn, nullptr, -1, 1},
    {4, 0, 0.0f, 100, {-48.0f, 0.0f, 0.0f}, {-1.0f, -1.0f, -1.0f}, -1, -1, -1, 14, 0, 0, 0, 0,
     kPlainWorldExit, nullptr, &kPlainToWorld, nullptr, -1, 0},
    {3, -1, 0.0f, 100, {0.0f, 0.0f, 48.0f}, {6.0f, 3.0f, 1.0f}, -1, -1, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, &kPlainToNext, nullptr, -1, 0},
    {19, -1, 0.0f, 100, {0.0f, 0.0f, 44.0f}, {6.0f, 3.0f, 1.0f}, -1, 12, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, nullptr, kPlainNotice, -1, 0},
    {39, -1, 0.0f, 100, {25.0f, 0.0f, -10.0f}, {1.5f, 3.0f, 1.5f}, -1, -1, -1, 20, 0, 1, 1, 0,
     kPlainRock, nullptr, nullptr, nullptr, -1, 1},
    {8, -1, 0.0f, 100, {5.0f, 0.0f, 20.0f}, {4.0f, 2.0f, 4.0f}, 10, 12, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, nullptr, nullptr, 12, 0},
    {29, 0, 90.0f, 100, {26.0f, 0.0f, 8.0f}, {1.5f, 2.0f, 1.5f}, -1, -1, -1, -1, 0, 0, 0, 0,
     kPlainPortal, nullptr, &kPlainToWorkshop, nullptr, -1, 0},
    {1, 0, 0.0f, 100, {33.0f, 0.0f, 14.0f}, {3.0f, 2.0f, 3.0f}, -1, -1, -1, -1, 0, 0, 0, 0,
     kPlainLoose, nullptr, nullptr, nullptr, -1, 1},
    {26, 0, 0.0f, 100, {37.0f, 0.0f, 7.0f}, {3.0f, 2.0f, 3.0f}, -1, -1, -1, -1, 0, 1, 1, 0,
     kPlainWell, nullptr, nullptr, nullptr, -1, 1},
    {34, 0, 0.0f, 100, {36.0f, 0.0f, 0.0f}, {3.0f, 2.0f, 3.0f}, -1, -1, -1, -1, 0, 0, 0, 0,
     kPlainUni, nullptr, nullptr, nullptr, -1, 1},
    {32, 0, 0.0f, 100, {31.0f, 0.0f, -6.0f}, {3.0f, 2.0f, 3.0f}, -1, -1, -1, -1, 0, 0, 0, 0,
     kPlainStone, nullptr, nullptr, nullptr, -1, 1},
    {18, 0, 0.0f, 100, {36.0f, 0.0f, -9.0f}, {3.0f, 2.0f, 3.0f}, -1, -1, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, &kPlainWarpSpot, nullptr, -1, 1},
    kEndOfList,
};

// The second plains (map 21): a box and the road back.
constexpr FMMapChangeTarget kPlainTwoBack = {20, 0.0f, {0.0f, 0.0f, 45.0f}, 0, 0};
// Parameters for a placement of kind 0. The chest on the first plains is kind 44 and puts an
// animation record in its first slot, so its layout must not be carried over to this array just
// because both hold things to find; the slots belong to the kind. The placement that uses it keeps
// its state and has revive at 0, the same pair of settings as that chest.
constexpr std::int32_t kPlainTwoBox[5] = {2, 1, 0, 0, 0};

// Reached through row 21 of kFMMapInfoRows. The road back has the same 6 by 3 by 1 m size as the
// road that leads here and lies at z -48, 3 m behind the arrival at z -45 set by kPlainToNext.
// That arrival comes from the target and not from map 21's own entry position, (38.5, 0.5, 36.5),
// so editing the entry row does not move where the road leads. Maps 0, 3, 20 and 21 have such
// lists; the other information rows hold nullptr, so a list written for another map has no effect
// until its row points to it.
constexpr FMGimmickPlacement kPlainTwoGimmicks[] = {
    {3, -1, 180.0f, 100, {0.0f, 0.0f, -48.0f}, {6.0f, 3.0f, 1.0f}, -1, -1, -1, -1, 0, 0, 0, 0,
     nullptr, nullptr, &kPlainTwoBack, nullptr, -1, 0},
    {0, 0, 90.0f, 100, {18.0f, 0.0f, 5.0f}, {-1.0f, -1.0f, -1.0f}, -1, -1, -1, -1, 0, 1, 0, 0,
     kPlainTwoBox, nullptr, nullptr, nullptr, -1, 0},
    kEndOfList,
};

// name, sky sets, slope limit, entry position, indoor, minimap offset, scale, rotation. The
// plains' minimap pictures (maps 20 and 21) show -64..448 m on both axes in 192 pixels.
constexpr FMMapEntryRow kFMMapEntryRows[kFieldMapCount] = {
    {"T01_TOWN_01", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {0.0f, 0.0f, 2.5f}, 1, {-100.0f, -100.0f}, 50.0f, 0.0f},  // 0
    {"T01_TOWN_02", {kClear, kCloudy, kNight, nullptr}, 75.0f, {12.0f, 0.0f, -4.0f}, 0, {-85.5f, -84.5f}, 60.0f, 90.0f},  // 1
    {"T01_TOWN_03", {kClear, kCloudy, kNight, nullptr}, 75.0f, {-8.5f, 0.25f, 16.0f}, 0, {-71.0f, -69.0f}, 70.0f, 180.0f},  // 2
    {"T01_TOWN_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {42.5f, 0.06f, 53.4f}, 0, {-56.5f, -53.5f}, 80.0f, 270.0f},  // 3
    {"T01_TOWN_05", {kClear, kCloudy, kNight, kHills}, 75.0f, {24.0f, 0.75f, -14.0f}, 0, {-42.0f, -38.0f}, 90.0f, 0.0f},  // 4
    {"T01_TOWN_06", {kClear, kCloudy, kNight, kHills}, 75.0f, {42.5f, 0.0f, 12.5f}, 0, {-27.5f, -22.5f}, 100.0f, 90.0f},  // 5
    {"T01_TOWN_07", {kClear, kCloudy, kNight, kHills}, 75.0f, {-39.0f, 0.5f, 39.0f}, 0, {-13.0f, -7.0f}, 50.0f, 180.0f},  // 6
    {"T01_TOWN_08", {kClear, kCloudy, kNight, kHills}, 75.0f, {-20.5f, 1.0f, -14.5f}, 0, {1.5f, 8.5f}, 60.0f, 270.0f},  // 7
    {"T01_TOWN_09", {kClear, kCloudy, kNight, kHills}, 75.0f, {-2.0f, 0.25f, 12.0f}, 0, {16.0f, 24.0f}, 70.0f, 0.0f},  // 8
    {"T01_TOWN_10", {kClear, kCloudy, kNight, kHills}, 75.0f, {16.5f, 0.75f, 38.5f}, 0, {30.5f, 39.5f}, 80.0f, 90.0f},  // 9
    {"T02_TOWN_01", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {35.0f, 0.0f, -15.0f}, 1, {45.0f, 55.0f}, 90.0f, 180.0f},  // 10
    {"T02_TOWN_02", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-46.5f, 0.5f, 11.5f}, 1, {59.5f, 70.5f}, 100.0f, 270.0f},  // 11
    {"T02_TOWN_03", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-28.0f, 1.0f, 38.0f}, 1, {74.0f, 86.0f}, 50.0f, 0.0f},  // 12
    {"T02_TOWN_04", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-9.5f, 0.25f, -15.5f}, 1, {88.5f, -98.5f}, 60.0f, 90.0f},  // 13
    {"T02_TOWN_05", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {9.0f, 0.75f, 11.0f}, 1, {-97.0f, -83.0f}, 70.0f, 180.0f},  // 14
    {"T02_TOWN_06", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {27.5f, 0.0f, 37.5f}, 1, {-82.5f, -67.5f}, 80.0f, 270.0f},  // 15
    {"T02_TOWN_07", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {46.0f, 0.5f, -16.0f}, 1, {-68.0f, -52.0f}, 90.0f, 0.0f},  // 16
    {"T02_TOWN_08", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-35.5f, 1.0f, 10.5f}, 1, {-53.5f, -36.5f}, 100.0f, 90.0f},  // 17
    {"T02_TOWN_09", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-17.0f, 0.25f, 37.0f}, 1, {-39.0f, -21.0f}, 50.0f, 180.0f},  // 18
    {"T02_TOWN_10", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {1.5f, 0.75f, -16.5f}, 1, {-24.5f, -5.5f}, 60.0f, 270.0f},  // 19
    {"S01_PLAIN_01", {kClear, kCloudy, kNight, kHills}, 75.0f, {20.0f, 0.0f, 10.0f}, 0, {-36.0f, -36.0f}, 0.5625f, 0.0f},  // 20
    {"S01_PLAIN_02", {kClear, kCloudy, kNight, kHills}, 75.0f, {38.5f, 0.5f, 36.5f}, 0, {-36.0f, -36.0f}, 0.5625f, 90.0f},  // 21
    {"S01_PLAIN_03", {kClear, kCloudy, kNight, kHills}, 75.0f, {-43.0f, 1.0f, -17.0f}, 0, {19.0f, 41.0f}, 90.0f, 180.0f},  // 22
    {"S01_PLAIN_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {-24.5f, 0.25f, 9.5f}, 0, {33.5f, 56.5f}, 100.0f, 270.0f},  // 23
    {"S01_PLAIN_05", {kClear, kCloudy, kNight, kHills}, 75.0f, {-6.0f, 0.75f, 36.0f}, 0, {48.0f, 72.0f}, 50.0f, 0.0f},  // 24
    {"S02_FAIRYWOOD_01", {kClear, kCloudy, kNight, kHills}, 75.0f, {12.5f, 0.0f, -17.5f}, 0, {62.5f, 87.5f}, 60.0f, 90.0f},  // 25
    {"S02_FAIRYWOOD_02", {kClear, kCloudy, kNight, kHills}, 75.0f, {31.0f, 0.5f, 9.0f}, 0, {77.0f, -97.0f}, 70.0f, 180.0f},  // 26
    {"S02_FAIRYWOOD_03", {kClear, kCloudy, kNight, kHills}, 75.0f, {49.5f, 1.0f, 35.5f}, 0, {91.5f, -81.5f}, 80.0f, 270.0f},  // 27
    {"S02_FAIRYWOOD_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {-32.0f, 0.25f, -18.0f}, 0, {-94.0f, -66.0f}, 90.0f, 0.0f},  // 28
    {"S02_FAIRYWOOD_05", {kClear, kCloudy, kNight, kHills}, 75.0f, {-13.5f, 0.75f, 8.5f}, 0, {-79.5f, -50.5f}, 100.0f, 90.0f},  // 29
    {"S02_FAIRYWOOD_06", {kClear, kCloudy, kNight, kHills}, 75.0f, {5.0f, 0.0f, 35.0f}, 0, {-65.0f, -35.0f}, 50.0f, 180.0f},  // 30
    {"S02_FAIRYWOOD_07", {kClear, kCloudy, kNight, kHills}, 75.0f, {23.5f, 0.5f, -18.5f}, 0, {-50.5f, -19.5f}, 60.0f, 270.0f},  // 31
    {"S02_FAIRYWOOD_08", {kClear, kCloudy, kNight, kHills}, 75.0f, {42.0f, 1.0f, 8.0f}, 0, {-36.0f, -4.0f}, 70.0f, 0.0f},  // 32
    {"S02_FAIRYWOOD_09", {kClear, kCloudy, kNight, kHills}, 75.0f, {-39.5f, 0.25f, 34.5f}, 0, {-21.5f, 11.5f}, 80.0f, 90.0f},  // 33
    {"S02_FAIRYWOOD_10", {kClear, kCloudy, kNight, kHills}, 75.0f, {-21.0f, 0.75f, -19.0f}, 0, {-7.0f, 27.0f}, 90.0f, 180.0f},  // 34
    {"S02_FAIRYWOOD_11", {kClear, kCloudy, kNight, kHills}, 75.0f, {-2.5f, 0.0f, 7.5f}, 0, {7.5f, 42.5f}, 100.0f, 270.0f},  // 35
    {"S02_FAIRYWOOD_12", {kClear, kCloudy, kNight, kHills}, 75.0f, {16.0f, 0.5f, 34.0f}, 0, {22.0f, 58.0f}, 50.0f, 0.0f},  // 36
    {"S03_NURSERY_01", {kClear, kCloudy, kNight, kHills}, 75.0f, {34.5f, 1.0f, -19.5f}, 0, {36.5f, 73.5f}, 60.0f, 90.0f},  // 37
    {"S03_NURSERY_02", {kClear, kCloudy, kNight, kHills}, 75.0f, {-47.0f, 0.25f, 7.0f}, 0, {51.0f, 89.0f}, 70.0f, 180.0f},  // 38
    {"S03_NURSERY_03", {kClear, kCloudy, kNight, kHills}, 75.0f, {-28.5f, 0.75f, 33.5f}, 0, {65.5f, -95.5f}, 80.0f, 270.0f},  // 39
    {"S03_NURSERY_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {-10.0f, 0.0f, -20.0f}, 0, {80.0f, -80.0f}, 90.0f, 0.0f},  // 40
    {"S03_NURSERY_05", {kClear, kCloudy, kNight, kHills}, 75.0f, {8.5f, 0.5f, 6.5f}, 0, {94.5f, -64.5f}, 100.0f, 90.0f},  // 41
    {"S03_NURSERY_06", {kClear, kCloudy, kNight, kHills}, 75.0f, {27.0f, 1.0f, 33.0f}, 0, {-91.0f, -49.0f}, 50.0f, 180.0f},  // 42
    {"S03_NURSERY_07", {kClear, kCloudy, kNight, kHills}, 75.0f, {45.5f, 0.25f, -20.5f}, 0, {-76.5f, -33.5f}, 60.0f, 270.0f},  // 43
    {"S03_NURSERY_08", {kClear, kCloudy, kNight, kHills}, 75.0f, {-36.0f, 0.75f, 6.0f}, 0, {-62.0f, -18.0f}, 70.0f, 0.0f},  // 44
    {"S03_NURSERY_09", {kClear, kCloudy, kNight, kHills}, 75.0f, {-17.5f, 0.0f, 32.5f}, 0, {-47.5f, -2.5f}, 80.0f, 90.0f},  // 45
    {"S03_NURSERY_10", {kClear, kCloudy, kNight, kHills}, 75.0f, {1.0f, 0.5f, -21.0f}, 0, {-33.0f, 13.0f}, 90.0f, 180.0f},  // 46
    {"S04_GUILTRIVER_01", {kClear, kCloudy, kNight, kHills}, 75.0f, {19.5f, 1.0f, 5.5f}, 0, {-18.5f, 28.5f}, 100.0f, 270.0f},  // 47
    {"S04_GUILTRIVER_02", {kClear, kCloudy, kNight, kHills}, 75.0f, {38.0f, 0.25f, 32.0f}, 0, {-4.0f, 44.0f}, 50.0f, 0.0f},  // 48
    {"S04_GUILTRIVER_03", {kClear, kCloudy, kNight, kHills}, 75.0f, {-43.5f, 0.75f, -21.5f}, 0, {10.5f, 59.5f}, 60.0f, 90.0f},  // 49
    {"S04_GUILTRIVER_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {-25.0f, 0.0f, 5.0f}, 0, {25.0f, 75.0f}, 70.0f, 180.0f},  // 50
    {"S04_GUILTRIVER_05", {kClear, kCloudy, kNight, kHills}, 75.0f, {-6.5f, 0.5f, 31.5f}, 0, {39.5f, 90.5f}, 80.0f, 270.0f},  // 51
    {"S04_GUILTRIVER_06", {kClear, kCloudy, kNight, kHills}, 75.0f, {12.0f, 1.0f, -22.0f}, 0, {54.0f, -94.0f}, 90.0f, 0.0f},  // 52
    {"S04_GUILTRIVER_07", {kClear, kCloudy, kNight, kHills}, 75.0f, {30.5f, 0.25f, 4.5f}, 0, {68.5f, -78.5f}, 100.0f, 90.0f},  // 53
    {"S04_GUILTRIVER_08", {kClear, kCloudy, kNight, kHills}, 75.0f, {49.0f, 0.75f, 31.0f}, 0, {83.0f, -63.0f}, 50.0f, 180.0f},  // 54
    {"S04_GUILTRIVER_09", {kClear, kCloudy, kNight, kHills}, 75.0f, {-32.5f, 0.0f, -22.5f}, 0, {97.5f, -47.5f}, 60.0f, 270.0f},  // 55
    {"S04_GUILTRIVER_10", {kClear, kCloudy, kNight, kHills}, 75.0f, {-14.0f, 0.5f, 4.0f}, 0, {-88.0f, -32.0f}, 70.0f, 0.0f},  // 56
    {"S04_GUILTRIVER_11", {kClear, kCloudy, kNight, kHills}, 75.0f, {4.5f, 1.0f, 30.5f}, 0, {-73.5f, -16.5f}, 80.0f, 90.0f},  // 57
    {"S04_GUILTRIVER_12", {kClear, kCloudy, kNight, kHills}, 75.0f, {23.0f, 0.25f, -23.0f}, 0, {-59.0f, -1.0f}, 90.0f, 180.0f},  // 58
    {"S05_WASTELAND_01", {kClear, kCloudy, kNight, kHills}, 75.0f, {41.5f, 0.75f, 3.5f}, 0, {-44.5f, 14.5f}, 100.0f, 270.0f},  // 59
    {"S05_WASTELAND_02", {kClear, kCloudy, kNight, kHills}, 75.0f, {-40.0f, 0.0f, 30.0f}, 0, {-30.0f, 30.0f}, 50.0f, 0.0f},  // 60
    {"S05_WASTELAND_03", {kClear, kCloudy, kNight, kHills}, 75.0f, {-21.5f, 0.5f, -23.5f}, 0, {-15.5f, 45.5f}, 60.0f, 90.0f},  // 61
    {"S05_WASTELAND_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {-3.0f, 1.0f, 3.0f}, 0, {-1.0f, 61.0f}, 70.0f, 180.0f},  // 62
    {"S05_WASTELAND_05", {kClear, kCloudy, kNight, kHills}, 75.0f, {15.5f, 0.25f, 29.5f}, 0, {13.5f, 76.5f}, 80.0f, 270.0f},  // 63
    {"S05_WASTELAND_06", {kClear, kCloudy, kNight, kHills}, 75.0f, {34.0f, 0.75f, -24.0f}, 0, {28.0f, 92.0f}, 90.0f, 0.0f},  // 64
    {"S05_WASTELAND_07", {kClear, kCloudy, kNight, kHills}, 75.0f, {-47.5f, 0.0f, 2.5f}, 0, {42.5f, -92.5f}, 100.0f, 90.0f},  // 65
    {"S05_WASTELAND_08", {kClear, kCloudy, kNight, kHills}, 75.0f, {-29.0f, 0.5f, 29.0f}, 0, {57.0f, -77.0f}, 50.0f, 180.0f},  // 66
    {"S05_WASTELAND_09", {kClear, kCloudy, kNight, kHills}, 75.0f, {-10.5f, 1.0f, -24.5f}, 0, {71.5f, -61.5f}, 60.0f, 270.0f},  // 67
    {"S05_WASTELAND_10", {kClear, kCloudy, kNight, kHills}, 75.0f, {8.0f, 0.25f, 2.0f}, 0, {86.0f, -46.0f}, 70.0f, 0.0f},  // 68
    {"S05_WASTELAND_11", {kClear, kCloudy, kNight, kHills}, 75.0f, {26.5f, 0.75f, 28.5f}, 0, {-99.5f, -30.5f}, 80.0f, 90.0f},  // 69
    {"S05_WASTELAND_12", {kClear, kCloudy, kNight, kHills}, 75.0f, {45.0f, 0.0f, -25.0f}, 0, {-85.0f, -15.0f}, 90.0f, 180.0f},  // 70
    {"S06_MASFIELD_01", {kClear, kCloudy, kNight, kHills}, 75.0f, {-36.5f, 0.5f, 1.5f}, 0, {-70.5f, 0.5f}, 100.0f, 270.0f},  // 71
    {"S06_MASFIELD_02", {kClear, kCloudy, kNight, kHills}, 75.0f, {-18.0f, 1.0f, 28.0f}, 0, {-56.0f, 16.0f}, 50.0f, 0.0f},  // 72
    {"S06_MASFIELD_03", {kClear, kCloudy, kNight, kHills}, 75.0f, {0.5f, 0.25f, -25.5f}, 0, {-41.5f, 31.5f}, 60.0f, 90.0f},  // 73
    {"S06_MASFIELD_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {19.0f, 0.75f, 1.0f}, 0, {-27.0f, 47.0f}, 70.0f, 180.0f},  // 74
    {"S06_MASFIELD_05", {kClear, kCloudy, kNight, kHills}, 75.0f, {37.5f, 0.0f, 27.5f}, 0, {-12.5f, 62.5f}, 80.0f, 270.0f},  // 75
    {"S06_MASFIELD_06", {kClear, kCloudy, kNight, kHills}, 75.0f, {-44.0f, 0.5f, -26.0f}, 0, {2.0f, 78.0f}, 90.0f, 0.0f},  // 76
    {"S06_MASFIELD_07", {kClear, kCloudy, kNight, kHills}, 75.0f, {-25.5f, 1.0f, 0.5f}, 0, {16.5f, 93.5f}, 100.0f, 90.0f},  // 77
    {"S06_MASFIELD_08", {kClear, kCloudy, kNight, kHills}, 75.0f, {-7.0f, 0.25f, 27.0f}, 0, {31.0f, -91.0f}, 50.0f, 180.0f},  // 78
    {"S06_MASFIELD_09", {kClear, kCloudy, kNight, kHills}, 75.0f, {11.5f, 0.75f, -26.5f}, 0, {45.5f, -75.5f}, 60.0f, 270.0f},  // 79
    {"S06_MASFIELD_10", {kClear, kCloudy, kNight, kHills}, 75.0f, {30.0f, 0.0f, 0.0f}, 0, {60.0f, -60.0f}, 70.0f, 0.0f},  // 80
    {"S06_MASFIELD_11", {kClear, kCloudy, kNight, kHills}, 75.0f, {48.5f, 0.5f, 26.5f}, 0, {74.5f, -44.5f}, 80.0f, 90.0f},  // 81
    {"S06_MASFIELD_12", {kClear, kCloudy, kNight, kHills}, 75.0f, {-33.0f, 1.0f, -27.0f}, 0, {89.0f, -29.0f}, 90.0f, 180.0f},  // 82
    {"S07_FALLENPALACE_01", {kClear, kCloudy, kNight, kHills}, 75.0f, {-14.5f, 0.25f, -0.5f}, 0, {-96.5f, -13.5f}, 100.0f, 270.0f},  // 83
    {"S07_FALLENPALACE_02", {kClear, kCloudy, kNight, kHills}, 75.0f, {4.0f, 0.75f, 26.0f}, 0, {-82.0f, 2.0f}, 50.0f, 0.0f},  // 84
    {"S07_FALLENPALACE_03", {kClear, kCloudy, kNight, kHills}, 75.0f, {22.5f, 0.0f, -27.5f}, 0, {-67.5f, 17.5f}, 60.0f, 90.0f},  // 85
    {"S07_FALLENPALACE_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {41.0f, 0.5f, -1.0f}, 0, {-53.0f, 33.0f}, 70.0f, 180.0f},  // 86
    {"S07_FALLENPALACE_05", {kClear, kCloudy, kNight, kHills}, 75.0f, {-40.5f, 1.0f, 25.5f}, 0, {-38.5f, 48.5f}, 80.0f, 270.0f},  // 87
    {"S07_FALLENPALACE_06", {kClear, kCloudy, kNight, kHills}, 75.0f, {-22.0f, 0.25f, -28.0f}, 0, {-24.0f, 64.0f}, 90.0f, 0.0f},  // 88
    {"S07_FALLENPALACE_07", {kClear, kCloudy, kNight, kHills}, 75.0f, {-3.5f, 0.75f, -1.5f}, 0, {-9.5f, 79.5f}, 100.0f, 90.0f},  // 89
    {"S07_FALLENPALACE_08", {kClear, kCloudy, kNight, kHills}, 75.0f, {15.0f, 0.0f, 25.0f}, 0, {5.0f, 95.0f}, 50.0f, 180.0f},  // 90
    {"S07_FALLENPALACE_09", {kClear, kCloudy, kNight, kHills}, 75.0f, {33.5f, 0.5f, -28.5f}, 0, {19.5f, -89.5f}, 60.0f, 270.0f},  // 91
    {"S07_FALLENPALACE_10", {kClear, kCloudy, kNight, kHills}, 75.0f, {-48.0f, 1.0f, -2.0f}, 0, {34.0f, -74.0f}, 70.0f, 0.0f},  // 92
    {"S08_LASTDUNGEON_01", {kClear, kCloudy, kNight, kHills}, 75.0f, {-29.5f, 0.25f, 24.5f}, 0, {48.5f, -58.5f}, 80.0f, 90.0f},  // 93
    {"S08_LASTDUNGEON_02", {kClear, kCloudy, kNight, kHills}, 75.0f, {-11.0f, 0.75f, -29.0f}, 0, {63.0f, -43.0f}, 90.0f, 180.0f},  // 94
    {"S08_LASTDUNGEON_03", {kClear, kCloudy, kNight, kHills}, 75.0f, {7.5f, 0.0f, -2.5f}, 0, {77.5f, -27.5f}, 100.0f, 270.0f},  // 95
    {"S08_LASTDUNGEON_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {26.0f, 0.5f, 24.0f}, 0, {92.0f, -12.0f}, 50.0f, 0.0f},  // 96
    {"S08_LASTDUNGEON_05", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {44.5f, 1.0f, -29.5f}, 1, {-93.5f, 3.5f}, 60.0f, 90.0f},  // 97
    {"S08_LASTDUNGEON_06", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-37.0f, 0.25f, -3.0f}, 1, {-79.0f, 19.0f}, 70.0f, 180.0f},  // 98
    {"S08_LASTDUNGEON_07", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-18.5f, 0.75f, 23.5f}, 1, {-64.5f, 34.5f}, 80.0f, 270.0f},  // 99
    {"BF_POINT00", {kClear, kCloudy, kNight, kHills}, 75.0f, {0.0f, 0.0f, -30.0f}, 0, {-50.0f, 50.0f}, 90.0f, 0.0f},  // 100
    {"BF_POINT01", {kClear, kCloudy, kNight, kHills}, 75.0f, {18.5f, 0.5f, -3.5f}, 0, {-35.5f, 65.5f}, 100.0f, 90.0f},  // 101
    {"BF_POINT02", {kClear, kCloudy, kNight, kHills}, 75.0f, {37.0f, 1.0f, 23.0f}, 0, {-21.0f, 81.0f}, 50.0f, 180.0f},  // 102
    {"BF_POINT03", {kClear, kCloudy, kNight, kHills}, 75.0f, {-44.5f, 0.25f, -30.5f}, 0, {-6.5f, 96.5f}, 60.0f, 270.0f},  // 103
    {"BF_POINT04", {kClear, kCloudy, kNight, kHills}, 75.0f, {-26.0f, 0.75f, -4.0f}, 0, {8.0f, -88.0f}, 70.0f, 0.0f},  // 104
    {"BF_POINT05", {kClear, kCloudy, kNight, kHills}, 75.0f, {-7.5f, 0.0f, 22.5f}, 0, {22.5f, -72.5f}, 80.0f, 90.0f},  // 105
    {"BF_POINT06", {kClear, kCloudy, kNight, kHills}, 75.0f, {11.0f, 0.5f, -31.0f}, 0, {37.0f, -57.0f}, 90.0f, 180.0f},  // 106
    {"BF_POINT07", {kClear, kCloudy, kNight, kHills}, 75.0f, {29.5f, 1.0f, -4.5f}, 0, {51.5f, -41.5f}, 100.0f, 270.0f},  // 107
    {"BF_POINT08", {kClear, kCloudy, kNight, kHills}, 75.0f, {48.0f, 0.25f, 22.0f}, 0, {66.0f, -26.0f}, 50.0f, 0.0f},  // 108
    {"BF_POINT09", {kClear, kCloudy, kNight, kHills}, 75.0f, {-33.5f, 0.75f, -31.5f}, 0, {80.5f, -10.5f}, 60.0f, 90.0f},  // 109
    {"BF_POINT10", {kClear, kCloudy, kNight, kHills}, 75.0f, {-15.0f, 0.0f, -5.0f}, 0, {95.0f, 5.0f}, 70.0f, 180.0f},  // 110
    {"BF_POINT11", {kClear, kCloudy, kNight, kHills}, 75.0f, {3.5f, 0.5f, 21.5f}, 0, {-90.5f, 20.5f}, 80.0f, 270.0f},  // 111
    {"BF_POINT12", {kClear, kCloudy, kNight, kHills}, 75.0f, {22.0f, 1.0f, -32.0f}, 0, {-76.0f, 36.0f}, 90.0f, 0.0f},  // 112
    {"BF_POINT13", {kClear, kCloudy, kNight, kHills}, 75.0f, {40.5f, 0.25f, -5.5f}, 0, {-61.5f, 51.5f}, 100.0f, 90.0f},  // 113
    {"BF_POINT14", {kClear, kCloudy, kNight, kHills}, 75.0f, {-41.0f, 0.75f, 21.0f}, 0, {-47.0f, 67.0f}, 50.0f, 180.0f},  // 114
    {"BF_POINT15", {kClear, kCloudy, kNight, kHills}, 75.0f, {-22.5f, 0.0f, -32.5f}, 0, {-32.5f, 82.5f}, 60.0f, 270.0f},  // 115
    {"BF_POINT16", {kClear, kCloudy, kNight, kHills}, 75.0f, {-4.0f, 0.5f, -6.0f}, 0, {-18.0f, 98.0f}, 70.0f, 0.0f},  // 116
    {"BF_POINT17", {kClear, kCloudy, kNight, kHills}, 75.0f, {14.5f, 1.0f, 20.5f}, 0, {-3.5f, -86.5f}, 80.0f, 90.0f},  // 117
    {"BF_POINT18", {kClear, kCloudy, kNight, kHills}, 75.0f, {33.0f, 0.25f, -33.0f}, 0, {11.0f, -71.0f}, 90.0f, 180.0f},  // 118
    {"BF_POINT19", {kClear, kCloudy, kNight, kHills}, 75.0f, {-48.5f, 0.75f, -6.5f}, 0, {25.5f, -55.5f}, 100.0f, 270.0f},  // 119
    {"BF_POINT20", {kClear, kCloudy, kNight, kHills}, 75.0f, {-30.0f, 0.0f, 20.0f}, 0, {40.0f, -40.0f}, 50.0f, 0.0f},  // 120
    {"BF_POINT21", {kClear, kCloudy, kNight, kHills}, 75.0f, {-11.5f, 0.5f, -33.5f}, 0, {54.5f, -24.5f}, 60.0f, 90.0f},  // 121
    {"BF_POINT22", {kClear, kCloudy, kNight, kHills}, 75.0f, {7.0f, 1.0f, -7.0f}, 0, {69.0f, -9.0f}, 70.0f, 180.0f},  // 122
    {"BF_POINT23", {kClear, kCloudy, kNight, kHills}, 75.0f, {25.5f, 0.25f, 19.5f}, 0, {83.5f, 6.5f}, 80.0f, 270.0f},  // 123
    {"BF_POINT24", {kClear, kCloudy, kNight, kHills}, 75.0f, {44.0f, 0.75f, -34.0f}, 0, {98.0f, 22.0f}, 90.0f, 0.0f},  // 124
    {"BF_POINT25", {kClear, kCloudy, kNight, kHills}, 75.0f, {-37.5f, 0.0f, -7.5f}, 0, {-87.5f, 37.5f}, 100.0f, 90.0f},  // 125
    {"BF_POINT26", {kClear, kCloudy, kNight, kHills}, 75.0f, {-19.0f, 0.5f, 19.0f}, 0, {-73.0f, 53.0f}, 50.0f, 180.0f},  // 126
    {"BF_POINT27", {kClear, kCloudy, kNight, kHills}, 75.0f, {-0.5f, 1.0f, -34.5f}, 0, {-58.5f, 68.5f}, 60.0f, 270.0f},  // 127
    {"BF_POINT28", {kClear, kCloudy, kNight, kHills}, 75.0f, {18.0f, 0.25f, -8.0f}, 0, {-44.0f, 84.0f}, 70.0f, 0.0f},  // 128
    {"BF_POINT29", {kClear, kCloudy, kNight, kHills}, 75.0f, {36.5f, 0.75f, 18.5f}, 0, {-29.5f, 99.5f}, 80.0f, 90.0f},  // 129
    {"BF_POINT30", {kClear, kCloudy, kNight, kHills}, 75.0f, {-45.0f, 0.0f, -35.0f}, 0, {-15.0f, -85.0f}, 90.0f, 180.0f},  // 130
    {"BF_POINT31", {kClear, kCloudy, kNight, kHills}, 75.0f, {-26.5f, 0.5f, -8.5f}, 0, {-0.5f, -69.5f}, 100.0f, 270.0f},  // 131
    {"BF_POINT32", {kClear, kCloudy, kNight, kHills}, 75.0f, {-8.0f, 1.0f, 18.0f}, 0, {14.0f, -54.0f}, 50.0f, 0.0f},  // 132
    {"BF_POINT33", {kClear, kCloudy, kNight, kHills}, 75.0f, {10.5f, 0.25f, -35.5f}, 0, {28.5f, -38.5f}, 60.0f, 90.0f},  // 133
    {"BF_POINT34", {kClear, kCloudy, kNight, kHills}, 75.0f, {29.0f, 0.75f, -9.0f}, 0, {43.0f, -23.0f}, 70.0f, 180.0f},  // 134
    {"BF_POINT35", {kClear, kCloudy, kNight, kHills}, 75.0f, {47.5f, 0.0f, 17.5f}, 0, {57.5f, -7.5f}, 80.0f, 270.0f},  // 135
    {"BF_POINT36", {kClear, kCloudy, kNight, kHills}, 75.0f, {-34.0f, 0.5f, -36.0f}, 0, {72.0f, 8.0f}, 90.0f, 0.0f},  // 136
    {"BF_POINT37", {kClear, kCloudy, kNight, kHills}, 75.0f, {-15.5f, 1.0f, -9.5f}, 0, {86.5f, 23.5f}, 100.0f, 90.0f},  // 137
    {"BF_POINT38", {kClear, kCloudy, kNight, kHills}, 75.0f, {3.0f, 0.25f, 17.0f}, 0, {-99.0f, 39.0f}, 50.0f, 180.0f},  // 138
    {"BF_POINT39", {kClear, kCloudy, kNight, kHills}, 75.0f, {21.5f, 0.75f, -36.5f}, 0, {-84.5f, 54.5f}, 60.0f, 270.0f},  // 139
    {"EV_MAP_001", {kClear, kCloudy, kNight, kHills}, 75.0f, {40.0f, 0.0f, -10.0f}, 0, {-70.0f, 70.0f}, 70.0f, 0.0f},  // 140
    {"EV_MAP_002", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-41.5f, 0.5f, 16.5f}, 1, {-55.5f, 85.5f}, 80.0f, 90.0f},  // 141
    {"EV_MAP_003", {kClear, kCloudy, kNight, kHills}, 75.0f, {-23.0f, 1.0f, -37.0f}, 0, {-41.0f, -99.0f}, 90.0f, 180.0f},  // 142
    {"EV_MAP_004", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-4.5f, 0.25f, -10.5f}, 1, {-26.5f, -83.5f}, 100.0f, 270.0f},  // 143
    {"EV_MAP_005", {kClear, kCloudy, kNight, kHills}, 75.0f, {14.0f, 0.75f, 16.0f}, 0, {-12.0f, -68.0f}, 50.0f, 0.0f},  // 144
    {"EV_MAP_006", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {32.5f, 0.0f, -37.5f}, 1, {2.5f, -52.5f}, 60.0f, 90.0f},  // 145
    {"EV_MAP_007", {kClear, kCloudy, kNight, kHills}, 75.0f, {-49.0f, 0.5f, -11.0f}, 0, {17.0f, -37.0f}, 70.0f, 180.0f},  // 146
    {"EV_MAP_008", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-30.5f, 1.0f, 15.5f}, 1, {31.5f, -21.5f}, 80.0f, 270.0f},  // 147
    {"EV_MAP_009", {kClear, kCloudy, kNight, kHills}, 75.0f, {-12.0f, 0.25f, -38.0f}, 0, {46.0f, -6.0f}, 90.0f, 0.0f},  // 148
    {"EV_MAP_010", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {6.5f, 0.75f, -11.5f}, 1, {60.5f, 9.5f}, 100.0f, 90.0f},  // 149
    {"EV_MAP_011", {kClear, kCloudy, kNight, kHills}, 75.0f, {25.0f, 0.0f, 15.0f}, 0, {75.0f, 25.0f}, 50.0f, 180.0f},  // 150
    {"EV_MAP_012", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {43.5f, 0.5f, -38.5f}, 1, {89.5f, 40.5f}, 60.0f, 270.0f},  // 151
    {"EV_MAP_013", {kClear, kCloudy, kNight, kHills}, 75.0f, {-38.0f, 1.0f, -12.0f}, 0, {-96.0f, 56.0f}, 70.0f, 0.0f},  // 152
    {"EV_MAP_014", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-19.5f, 0.25f, 14.5f}, 1, {-81.5f, 71.5f}, 80.0f, 90.0f},  // 153
    {"EV_MAP_015", {kClear, kCloudy, kNight, kHills}, 75.0f, {-1.0f, 0.75f, -39.0f}, 0, {-67.0f, 87.0f}, 90.0f, 180.0f},  // 154
    {"EV_MAP_016", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {17.5f, 0.0f, -12.5f}, 1, {-52.5f, -97.5f}, 100.0f, 270.0f},  // 155
    {"EV_MAP_017", {kClear, kCloudy, kNight, kHills}, 75.0f, {36.0f, 0.5f, 14.0f}, 0, {-38.0f, -82.0f}, 50.0f, 0.0f},  // 156
    {"EV_MAP_018", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-45.5f, 1.0f, -39.5f}, 1, {-23.5f, -66.5f}, 60.0f, 90.0f},  // 157
    {"EV_MAP_019", {kClear, kCloudy, kNight, kHills}, 75.0f, {-27.0f, 0.25f, -13.0f}, 0, {-9.0f, -51.0f}, 70.0f, 180.0f},  // 158
    {"EV_MAP_020", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-8.5f, 0.75f, 13.5f}, 1, {5.5f, -35.5f}, 80.0f, 270.0f},  // 159
    {"EV_MAP_021", {kClear, kCloudy, kNight, kHills}, 75.0f, {10.0f, 0.0f, -40.0f}, 0, {20.0f, -20.0f}, 90.0f, 0.0f},  // 160
    {"EV_MAP_022", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {28.5f, 0.5f, -13.5f}, 1, {34.5f, -4.5f}, 100.0f, 90.0f},  // 161
    {"EV_MAP_023", {kClear, kCloudy, kNight, kHills}, 75.0f, {47.0f, 1.0f, 13.0f}, 0, {49.0f, 11.0f}, 50.0f, 180.0f},  // 162
    {"EV_MAP_024", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-34.5f, 0.25f, 39.5f}, 1, {63.5f, 26.5f}, 60.0f, 270.0f},  // 163
    {"EV_MAP_025", {kClear, kCloudy, kNight, kHills}, 75.0f, {-16.0f, 0.75f, -14.0f}, 0, {78.0f, 42.0f}, 70.0f, 0.0f},  // 164
    {"EV_MAP_026", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {2.5f, 0.0f, 12.5f}, 1, {92.5f, 57.5f}, 80.0f, 90.0f},  // 165
    {"EV_MAP_027", {kClear, kCloudy, kNight, kHills}, 75.0f, {21.0f, 0.5f, 39.0f}, 0, {-93.0f, 73.0f}, 90.0f, 180.0f},  // 166
    {"EV_MAP_028", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {39.5f, 1.0f, -14.5f}, 1, {-78.5f, 88.5f}, 100.0f, 270.0f},  // 167
    {"EV_MAP_029", {kClear, kCloudy, kNight, kHills}, 75.0f, {-42.0f, 0.25f, 12.0f}, 0, {-64.0f, -96.0f}, 50.0f, 0.0f},  // 168
    {"EV_MAP_030", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-23.5f, 0.75f, 38.5f}, 1, {-49.5f, -80.5f}, 60.0f, 90.0f},  // 169
    {"EV_MAP_031", {kClear, kCloudy, kNight, kHills}, 75.0f, {-5.0f, 0.0f, -15.0f}, 0, {-35.0f, -65.0f}, 70.0f, 180.0f},  // 170
    {"EV_MAP_032", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {13.5f, 0.5f, 11.5f}, 1, {-20.5f, -49.5f}, 80.0f, 270.0f},  // 171
    {"EV_MAP_033", {kClear, kCloudy, kNight, kHills}, 75.0f, {32.0f, 1.0f, 38.0f}, 0, {-6.0f, -34.0f}, 90.0f, 0.0f},  // 172
    {"EV_MAP_034", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-49.5f, 0.25f, -15.5f}, 1, {8.5f, -18.5f}, 100.0f, 90.0f},  // 173
    {"EV_MAP_035", {kClear, kCloudy, kNight, kHills}, 75.0f, {-31.0f, 0.75f, 11.0f}, 0, {23.0f, -3.0f}, 50.0f, 180.0f},  // 174
    {"EV_MAP_036", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-12.5f, 0.0f, 37.5f}, 1, {37.5f, 12.5f}, 60.0f, 270.0f},  // 175
    {"EV_MAP_037", {kClear, kCloudy, kNight, kHills}, 75.0f, {6.0f, 0.5f, -16.0f}, 0, {52.0f, 28.0f}, 70.0f, 0.0f},  // 176
    {"EV_MAP_038", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {24.5f, 1.0f, 10.5f}, 1, {66.5f, 43.5f}, 80.0f, 90.0f},  // 177
    {"EV_MAP_039", {kClear, kCloudy, kNight, kHills}, 75.0f, {43.0f, 0.25f, 37.0f}, 0, {81.0f, 59.0f}, 90.0f, 180.0f},  // 178
    {"EV_MAP_040", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-38.5f, 0.75f, -16.5f}, 1, {95.5f, 74.5f}, 100.0f, 270.0f},  // 179
    {"EV_MAP_041", {kClear, kCloudy, kNight, kHills}, 75.0f, {-20.0f, 0.0f, 10.0f}, 0, {-90.0f, 90.0f}, 50.0f, 0.0f},  // 180
    {"EV_MAP_042", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-1.5f, 0.5f, 36.5f}, 1, {-75.5f, -94.5f}, 60.0f, 90.0f},  // 181
    {"EV_MAP_043", {kClear, kCloudy, kNight, kHills}, 75.0f, {17.0f, 1.0f, -17.0f}, 0, {-61.0f, -79.0f}, 70.0f, 180.0f},  // 182
    {"EV_MAP_044", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {35.5f, 0.25f, 9.5f}, 1, {-46.5f, -63.5f}, 80.0f, 270.0f},  // 183
    {"EV_MAP_045", {kClear, kCloudy, kNight, kHills}, 75.0f, {-46.0f, 0.75f, 36.0f}, 0, {-32.0f, -48.0f}, 90.0f, 0.0f},  // 184
    {"EV_MAP_046", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-27.5f, 0.0f, -17.5f}, 1, {-17.5f, -32.5f}, 100.0f, 90.0f},  // 185
    {"EV_MAP_047", {kClear, kCloudy, kNight, kHills}, 75.0f, {-9.0f, 0.5f, 9.0f}, 0, {-3.0f, -17.0f}, 50.0f, 180.0f},  // 186
    {"EV_MAP_048", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {9.5f, 1.0f, 35.5f}, 1, {11.5f, -1.5f}, 60.0f, 270.0f},  // 187
    {"EV_MAP_049", {kClear, kCloudy, kNight, kHills}, 75.0f, {28.0f, 0.25f, -18.0f}, 0, {26.0f, 14.0f}, 70.0f, 0.0f},  // 188
    {"EV_MAP_050", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {46.5f, 0.75f, 8.5f}, 1, {40.5f, 29.5f}, 80.0f, 90.0f},  // 189
    {"EV_MAP_051", {kClear, kCloudy, kNight, kHills}, 75.0f, {-35.0f, 0.0f, 35.0f}, 0, {55.0f, 45.0f}, 90.0f, 180.0f},  // 190
    {"EV_MAP_052", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-16.5f, 0.5f, -18.5f}, 1, {69.5f, 60.5f}, 100.0f, 270.0f},  // 191
    {"EV_MAP_053", {kClear, kCloudy, kNight, kHills}, 75.0f, {2.0f, 1.0f, 8.0f}, 0, {84.0f, 76.0f}, 50.0f, 0.0f},  // 192
    {"EV_MAP_054", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {20.5f, 0.25f, 34.5f}, 1, {98.5f, 91.5f}, 60.0f, 90.0f},  // 193
    {"EV_MAP_055", {kClear, kCloudy, kNight, kHills}, 75.0f, {39.0f, 0.75f, -19.0f}, 0, {-87.0f, -93.0f}, 70.0f, 180.0f},  // 194
    {"EV_MAP_056", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-42.5f, 0.0f, 7.5f}, 1, {-72.5f, -77.5f}, 80.0f, 270.0f},  // 195
    {"EV_MAP_057", {kClear, kCloudy, kNight, kHills}, 75.0f, {-24.0f, 0.5f, 34.0f}, 0, {-58.0f, -62.0f}, 90.0f, 0.0f},  // 196
    {"EV_MAP_058", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-5.5f, 1.0f, -19.5f}, 1, {-43.5f, -46.5f}, 100.0f, 90.0f},  // 197
    {"EV_MAP_059", {kClear, kCloudy, kNight, kHills}, 75.0f, {13.0f, 0.25f, 7.0f}, 0, {-29.0f, -31.0f}, 50.0f, 180.0f},  // 198
    {"T03_TOWN_01", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {31.5f, 0.75f, 33.5f}, 1, {-14.5f, -15.5f}, 60.0f, 270.0f},  // 199
    {"T03_TOWN_02", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-50.0f, 0.0f, -20.0f}, 1, {0.0f, 0.0f}, 70.0f, 0.0f},  // 200
    {"T03_TOWN_03", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-31.5f, 0.5f, 6.5f}, 1, {14.5f, 15.5f}, 80.0f, 90.0f},  // 201
    {"T03_TOWN_04", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-13.0f, 1.0f, 33.0f}, 1, {29.0f, 31.0f}, 90.0f, 180.0f},  // 202
    {"T03_TOWN_05", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {5.5f, 0.25f, -20.5f}, 1, {43.5f, 46.5f}, 100.0f, 270.0f},  // 203
    {"T03_TOWN_06", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {24.0f, 0.75f, 6.0f}, 1, {58.0f, 62.0f}, 50.0f, 0.0f},  // 204
    {"T03_TOWN_07", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {42.5f, 0.0f, 32.5f}, 1, {72.5f, 77.5f}, 60.0f, 90.0f},  // 205
    {"T03_TOWN_08", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-39.0f, 0.5f, -21.0f}, 1, {87.0f, 93.0f}, 70.0f, 180.0f},  // 206
    {"T03_TOWN_09", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-20.5f, 1.0f, 5.5f}, 1, {-98.5f, -91.5f}, 80.0f, 270.0f},  // 207
    {"T03_TOWN_10", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-2.0f, 0.25f, 32.0f}, 1, {-84.0f, -76.0f}, 90.0f, 0.0f},  // 208
    {"T03_TOWN_11", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {16.5f, 0.75f, -21.5f}, 1, {-69.5f, -60.5f}, 100.0f, 90.0f},  // 209
    {"T03_TOWN_12", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {35.0f, 0.0f, 5.0f}, 1, {-55.0f, -45.0f}, 50.0f, 180.0f},  // 210
    {"T03_TOWN_13", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-46.5f, 0.5f, 31.5f}, 1, {-40.5f, -29.5f}, 60.0f, 270.0f},  // 211
    {"T03_TOWN_14", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-28.0f, 1.0f, -22.0f}, 1, {-26.0f, -14.0f}, 70.0f, 0.0f},  // 212
    {"T03_TOWN_15", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-9.5f, 0.25f, 4.5f}, 1, {-11.5f, 1.5f}, 80.0f, 90.0f},  // 213
    {"T03_TOWN_16", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {9.0f, 0.75f, 31.0f}, 1, {3.0f, 17.0f}, 90.0f, 180.0f},  // 214
    {"T03_TOWN_17", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {27.5f, 0.0f, -22.5f}, 1, {17.5f, 32.5f}, 100.0f, 270.0f},  // 215
    {"T03_TOWN_18", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {46.0f, 0.5f, 4.0f}, 1, {32.0f, 48.0f}, 50.0f, 0.0f},  // 216
    {"T03_TOWN_19", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-35.5f, 1.0f, 30.5f}, 1, {46.5f, 63.5f}, 60.0f, 90.0f},  // 217
    {"T03_TOWN_20", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-17.0f, 0.25f, -23.0f}, 1, {61.0f, 79.0f}, 70.0f, 180.0f},  // 218
    {"T03_TOWN_21", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {1.5f, 0.75f, 3.5f}, 1, {75.5f, 94.5f}, 80.0f, 270.0f},  // 219
    {"T03_TOWN_22", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {20.0f, 0.0f, 30.0f}, 1, {90.0f, -90.0f}, 90.0f, 0.0f},  // 220
    {"T03_TOWN_23", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {38.5f, 0.5f, -23.5f}, 1, {-95.5f, -74.5f}, 100.0f, 90.0f},  // 221
    {"T03_TOWN_24", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-43.0f, 1.0f, 3.0f}, 1, {-81.0f, -59.0f}, 50.0f, 180.0f},  // 222
    {"T03_TOWN_25", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-24.5f, 0.25f, 29.5f}, 1, {-66.5f, -43.5f}, 60.0f, 270.0f},  // 223
    {"T03_TOWN_26", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-6.0f, 0.75f, -24.0f}, 1, {-52.0f, -28.0f}, 70.0f, 0.0f},  // 224
    {"T03_TOWN_27", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {12.5f, 0.0f, 2.5f}, 1, {-37.5f, -12.5f}, 80.0f, 90.0f},  // 225
    {"T03_TOWN_28", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {31.0f, 0.5f, 29.0f}, 1, {-23.0f, 3.0f}, 90.0f, 180.0f},  // 226
    {"T03_TOWN_29", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {49.5f, 1.0f, -24.5f}, 1, {-8.5f, 18.5f}, 100.0f, 270.0f},  // 227
    {"WORLD_MAP", {kClear, kCloudy, kNight, kHills}, 75.0f, {-32.0f, 0.25f, 2.0f}, 0, {6.0f, 34.0f}, 50.0f, 0.0f},  // 228
    {"EV_MAP_060", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-13.5f, 0.75f, 28.5f}, 1, {20.5f, 49.5f}, 60.0f, 90.0f},  // 229
    {"EV_MAP_061", {kClear, kCloudy, kNight, kHills}, 75.0f, {5.0f, 0.0f, -25.0f}, 0, {35.0f, 65.0f}, 70.0f, 180.0f},  // 230
    {"EV_MAP_062", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {23.5f, 0.5f, 1.5f}, 1, {49.5f, 80.5f}, 80.0f, 270.0f},  // 231
    {"EV_MAP_063", {kClear, kCloudy, kNight, kHills}, 75.0f, {42.0f, 1.0f, 28.0f}, 0, {64.0f, 96.0f}, 90.0f, 0.0f},  // 232
    {"EV_MAP_064", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-39.5f, 0.25f, -25.5f}, 1, {78.5f, -88.5f}, 100.0f, 90.0f},  // 233
    {"EV_MAP_065", {kClear, kCloudy, kNight, kHills}, 75.0f, {-21.0f, 0.75f, 1.0f}, 0, {93.0f, -73.0f}, 50.0f, 180.0f},  // 234
    {"EV_MAP_066", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-2.5f, 0.0f, 27.5f}, 1, {-92.5f, -57.5f}, 60.0f, 270.0f},  // 235
    {"EV_MAP_067", {kClear, kCloudy, kNight, kHills}, 75.0f, {16.0f, 0.5f, -26.0f}, 0, {-78.0f, -42.0f}, 70.0f, 0.0f},  // 236
    {"EV_MAP_068", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {34.5f, 1.0f, 0.5f}, 1, {-63.5f, -26.5f}, 80.0f, 90.0f},  // 237
    {"EV_MAP_069", {kClear, kCloudy, kNight, kHills}, 75.0f, {-47.0f, 0.25f, 27.0f}, 0, {-49.0f, -11.0f}, 90.0f, 180.0f},  // 238
    {"EV_MAP_070", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-28.5f, 0.75f, -26.5f}, 1, {-34.5f, 4.5f}, 100.0f, 270.0f},  // 239
    {"EV_MAP_071", {kClear, kCloudy, kNight, kHills}, 75.0f, {-10.0f, 0.0f, 0.0f}, 0, {-20.0f, 20.0f}, 50.0f, 0.0f},  // 240
    {"EV_MAP_072", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {8.5f, 0.5f, 26.5f}, 1, {-5.5f, 35.5f}, 60.0f, 90.0f},  // 241
    {"EV_MAP_073", {kClear, kCloudy, kNight, kHills}, 75.0f, {27.0f, 1.0f, -27.0f}, 0, {9.0f, 51.0f}, 70.0f, 180.0f},  // 242
    {"EV_MAP_074", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {45.5f, 0.25f, -0.5f}, 1, {23.5f, 66.5f}, 80.0f, 270.0f},  // 243
    {"EV_MAP_075", {kClear, kCloudy, kNight, kHills}, 75.0f, {-36.0f, 0.75f, 26.0f}, 0, {38.0f, 82.0f}, 90.0f, 0.0f},  // 244
    {"EV_MAP_076", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-17.5f, 0.0f, -27.5f}, 1, {52.5f, 97.5f}, 100.0f, 90.0f},  // 245
    {"EV_MAP_077", {kClear, kCloudy, kNight, kHills}, 75.0f, {1.0f, 0.5f, -1.0f}, 0, {67.0f, -87.0f}, 50.0f, 180.0f},  // 246
    {"EV_MAP_078", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {19.5f, 1.0f, 25.5f}, 1, {81.5f, -71.5f}, 60.0f, 270.0f},  // 247
    {"EV_MAP_079", {kClear, kCloudy, kNight, kHills}, 75.0f, {38.0f, 0.25f, -28.0f}, 0, {96.0f, -56.0f}, 70.0f, 0.0f},  // 248
    {"EV_MAP_080", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-43.5f, 0.75f, -1.5f}, 1, {-89.5f, -40.5f}, 80.0f, 90.0f},  // 249
    {"EV_MAP_081", {kClear, kCloudy, kNight, kHills}, 75.0f, {-25.0f, 0.0f, 25.0f}, 0, {-75.0f, -25.0f}, 90.0f, 180.0f},  // 250
    {"EV_MAP_082", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-6.5f, 0.5f, -28.5f}, 1, {-60.5f, -9.5f}, 100.0f, 270.0f},  // 251
    {"EV_MAP_083", {kClear, kCloudy, kNight, kHills}, 75.0f, {12.0f, 1.0f, -2.0f}, 0, {-46.0f, 6.0f}, 50.0f, 0.0f},  // 252
    {"EV_MAP_084", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {30.5f, 0.25f, 24.5f}, 1, {-31.5f, 21.5f}, 60.0f, 90.0f},  // 253
    {"EV_MAP_085", {kClear, kCloudy, kNight, kHills}, 75.0f, {49.0f, 0.75f, -29.0f}, 0, {-17.0f, 37.0f}, 70.0f, 180.0f},  // 254
    {"EV_MAP_086", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-32.5f, 0.0f, -2.5f}, 1, {-2.5f, 52.5f}, 80.0f, 270.0f},  // 255
    {"EV_MAP_087", {kClear, kCloudy, kNight, kHills}, 75.0f, {-14.0f, 0.5f, 24.0f}, 0, {12.0f, 68.0f}, 90.0f, 0.0f},  // 256
    {"EV_MAP_088", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {4.5f, 1.0f, -29.5f}, 1, {26.5f, 83.5f}, 100.0f, 90.0f},  // 257
    {"EV_MAP_089", {kClear, kCloudy, kNight, kHills}, 75.0f, {23.0f, 0.25f, -3.0f}, 0, {41.0f, 99.0f}, 50.0f, 180.0f},  // 258
    {"EV_MAP_090", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {41.5f, 0.75f, 23.5f}, 1, {55.5f, -85.5f}, 60.0f, 270.0f},  // 259
    {"EV_MAP_091", {kClear, kCloudy, kNight, kHills}, 75.0f, {-40.0f, 0.0f, -30.0f}, 0, {70.0f, -70.0f}, 70.0f, 0.0f},  // 260
    {"EV_MAP_092", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-21.5f, 0.5f, -3.5f}, 1, {84.5f, -54.5f}, 80.0f, 90.0f},  // 261
    {"EV_MAP_093", {kClear, kCloudy, kNight, kHills}, 75.0f, {-3.0f, 1.0f, 23.0f}, 0, {99.0f, -39.0f}, 90.0f, 180.0f},  // 262
    {"EV_MAP_094", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {15.5f, 0.25f, -30.5f}, 1, {-86.5f, -23.5f}, 100.0f, 270.0f},  // 263
    {"EV_MAP_095", {kClear, kCloudy, kNight, kHills}, 75.0f, {34.0f, 0.75f, -4.0f}, 0, {-72.0f, -8.0f}, 50.0f, 0.0f},  // 264
    {"EV_MAP_096", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-47.5f, 0.0f, 22.5f}, 1, {-57.5f, 7.5f}, 60.0f, 90.0f},  // 265
    {"EV_MAP_097", {kClear, kCloudy, kNight, kHills}, 75.0f, {-29.0f, 0.5f, -31.0f}, 0, {-43.0f, 23.0f}, 70.0f, 180.0f},  // 266
    {"EV_MAP_098", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-10.5f, 1.0f, -4.5f}, 1, {-28.5f, 38.5f}, 80.0f, 270.0f},  // 267
    {"EV_MAP_099", {kClear, kCloudy, kNight, kHills}, 75.0f, {8.0f, 0.25f, 22.0f}, 0, {-14.0f, 54.0f}, 90.0f, 0.0f},  // 268
    {"EV_MAP_100", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {26.5f, 0.75f, -31.5f}, 1, {0.5f, 69.5f}, 100.0f, 90.0f},  // 269
    {"EV_MAP_101", {kClear, kCloudy, kNight, kHills}, 75.0f, {45.0f, 0.0f, -5.0f}, 0, {15.0f, 85.0f}, 50.0f, 180.0f},  // 270
    {"EV_MAP_102", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-36.5f, 0.5f, 21.5f}, 1, {29.5f, -99.5f}, 60.0f, 270.0f},  // 271
    {"EV_MAP_103", {kClear, kCloudy, kNight, kHills}, 75.0f, {-18.0f, 1.0f, -32.0f}, 0, {44.0f, -84.0f}, 70.0f, 0.0f},  // 272
    {"EV_MAP_104", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {0.5f, 0.25f, -5.5f}, 1, {58.5f, -68.5f}, 80.0f, 90.0f},  // 273
    {"EV_MAP_105", {kClear, kCloudy, kNight, kHills}, 75.0f, {19.0f, 0.75f, 21.0f}, 0, {73.0f, -53.0f}, 90.0f, 180.0f},  // 274
    {"EV_MAP_106", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {37.5f, 0.0f, -32.5f}, 1, {87.5f, -37.5f}, 100.0f, 270.0f},  // 275
    {"EV_MAP_107", {kClear, kCloudy, kNight, kHills}, 75.0f, {-44.0f, 0.5f, -6.0f}, 0, {-98.0f, -22.0f}, 50.0f, 0.0f},  // 276
    {"EV_MAP_108", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-25.5f, 1.0f, 20.5f}, 1, {-83.5f, -6.5f}, 60.0f, 90.0f},  // 277
    {"EV_MAP_109", {kClear, kCloudy, kNight, kHills}, 75.0f, {-7.0f, 0.25f, -33.0f}, 0, {-69.0f, 9.0f}, 70.0f, 180.0f},  // 278
    {"EV_MAP_110", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {11.5f, 0.75f, -6.5f}, 1, {-54.5f, 24.5f}, 80.0f, 270.0f},  // 279
    {"EV_MAP_111", {kClear, kCloudy, kNight, kHills}, 75.0f, {30.0f, 0.0f, 20.0f}, 0, {-40.0f, 40.0f}, 90.0f, 0.0f},  // 280
    {"EV_MAP_112", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {48.5f, 0.5f, -33.5f}, 1, {-25.5f, 55.5f}, 100.0f, 90.0f},  // 281
    {"EV_MAP_113", {kClear, kCloudy, kNight, kHills}, 75.0f, {-33.0f, 1.0f, -7.0f}, 0, {-11.0f, 71.0f}, 50.0f, 180.0f},  // 282
    {"EV_MAP_114", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-14.5f, 0.25f, 19.5f}, 1, {3.5f, 86.5f}, 60.0f, 270.0f},  // 283
    {"EV_MAP_115", {kClear, kCloudy, kNight, kHills}, 75.0f, {4.0f, 0.75f, -34.0f}, 0, {18.0f, -98.0f}, 70.0f, 0.0f},  // 284
    {"EV_MAP_116", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {22.5f, 0.0f, -7.5f}, 1, {32.5f, -82.5f}, 80.0f, 90.0f},  // 285
    {"EV_MAP_117", {kClear, kCloudy, kNight, kHills}, 75.0f, {41.0f, 0.5f, 19.0f}, 0, {47.0f, -67.0f}, 90.0f, 180.0f},  // 286
    {"EV_MAP_118", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-40.5f, 1.0f, -34.5f}, 1, {61.5f, -51.5f}, 100.0f, 270.0f},  // 287
    {"EV_MAP_119", {kClear, kCloudy, kNight, kHills}, 75.0f, {-22.0f, 0.25f, -8.0f}, 0, {76.0f, -36.0f}, 50.0f, 0.0f},  // 288
    {"EV_MAP_120", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-3.5f, 0.75f, 18.5f}, 1, {90.5f, -20.5f}, 60.0f, 90.0f},  // 289
    {"EV_MAP_121", {kClear, kCloudy, kNight, kHills}, 75.0f, {15.0f, 0.0f, -35.0f}, 0, {-95.0f, -5.0f}, 70.0f, 180.0f},  // 290
    {"EV_MAP_122", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {33.5f, 0.5f, -8.5f}, 1, {-80.5f, 10.5f}, 80.0f, 270.0f},  // 291
    {"EV_MAP_123", {kClear, kCloudy, kNight, kHills}, 75.0f, {-48.0f, 1.0f, 18.0f}, 0, {-66.0f, 26.0f}, 90.0f, 0.0f},  // 292
    {"EV_MAP_124", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-29.5f, 0.25f, -35.5f}, 1, {-51.5f, 41.5f}, 100.0f, 90.0f},  // 293
    {"EV_MAP_125", {kClear, kCloudy, kNight, kHills}, 75.0f, {-11.0f, 0.75f, -9.0f}, 0, {-37.0f, 57.0f}, 50.0f, 180.0f},  // 294
    {"EV_MAP_126", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {7.5f, 0.0f, 17.5f}, 1, {-22.5f, 72.5f}, 60.0f, 270.0f},  // 295
    {"EV_MAP_127", {kClear, kCloudy, kNight, kHills}, 75.0f, {26.0f, 0.5f, -36.0f}, 0, {-8.0f, 88.0f}, 70.0f, 0.0f},  // 296
    {"EV_MAP_128", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {44.5f, 1.0f, -9.5f}, 1, {6.5f, -96.5f}, 80.0f, 90.0f},  // 297
    {"EV_MAP_129", {kClear, kCloudy, kNight, kHills}, 75.0f, {-37.0f, 0.25f, 17.0f}, 0, {21.0f, -81.0f}, 90.0f, 180.0f},  // 298
    {"EV_MAP_130", {kRoom, nullptr, nullptr, nullptr}, 75.0f, {-18.5f, 0.75f, -36.5f}, 1, {35.5f, -65.5f}, 100.0f, 270.0f},  // 299
    {"DLC_01_01", {kClear, kCloudy, kNight, kHills}, 75.0f, {0.0f, 0.0f, -10.0f}, 0, {50.0f, -50.0f}, 50.0f, 0.0f},  // 300
    {"DLC_01_02", {kClear, kCloudy, kNight, kHills}, 75.0f, {18.5f, 0.5f, 16.5f}, 0, {64.5f, -34.5f}, 60.0f, 90.0f},  // 301
    {"DLC_01_03", {kClear, kCloudy, kNight, kHills}, 75.0f, {37.0f, 1.0f, -37.0f}, 0, {79.0f, -19.0f}, 70.0f, 180.0f},  // 302
    {"DLC_01_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {-44.5f, 0.25f, -10.5f}, 0, {93.5f, -3.5f}, 80.0f, 270.0f},  // 303
    {"DLC_01_05", {kClear, kCloudy, kNight, kHills}, 75.0f, {-26.0f, 0.75f, 16.0f}, 0, {-92.0f, 12.0f}, 90.0f, 0.0f},  // 304
    {"DLC_01_06", {kClear, kCloudy, kNight, kHills}, 75.0f, {-7.5f, 0.0f, -37.5f}, 0, {-77.5f, 27.5f}, 100.0f, 90.0f},  // 305
    {"DLC_02_01", {kClear, kCloudy, kNight, kHills}, 75.0f, {11.0f, 0.5f, -11.0f}, 0, {-63.0f, 43.0f}, 50.0f, 180.0f},  // 306
    {"DLC_02_02", {kClear, kCloudy, kNight, kHills}, 75.0f, {29.5f, 1.0f, 15.5f}, 0, {-48.5f, 58.5f}, 60.0f, 270.0f},  // 307
    {"DLC_02_03", {kClear, kCloudy, kNight, kHills}, 75.0f, {48.0f, 0.25f, -38.0f}, 0, {-34.0f, 74.0f}, 70.0f, 0.0f},  // 308
    {"DLC_02_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {-33.5f, 0.75f, -11.5f}, 0, {-19.5f, 89.5f}, 80.0f, 90.0f},  // 309
    {"DLC_02_05", {kClear, kCloudy, kNight, kHills}, 75.0f, {-15.0f, 0.0f, 15.0f}, 0, {-5.0f, -95.0f}, 90.0f, 180.0f},  // 310
    {"DLC_02_06", {kClear, kCloudy, kNight, kHills}, 75.0f, {3.5f, 0.5f, -38.5f}, 0, {9.5f, -79.5f}, 100.0f, 270.0f},  // 311
    {"DLC_03_01", {kClear, kCloudy, kNight, kHills}, 75.0f, {22.0f, 1.0f, -12.0f}, 0, {24.0f, -64.0f}, 50.0f, 0.0f},  // 312
    {"DLC_03_02", {kClear, kCloudy, kNight, kHills}, 75.0f, {40.5f, 0.25f, 14.5f}, 0, {38.5f, -48.5f}, 60.0f, 90.0f},  // 313
    {"DLC_03_03", {kClear, kCloudy, kNight, kHills}, 75.0f, {-41.0f, 0.75f, -39.0f}, 0, {53.0f, -33.0f}, 70.0f, 180.0f},  // 314
    {"DLC_03_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {-22.5f, 0.0f, -12.5f}, 0, {67.5f, -17.5f}, 80.0f, 270.0f},  // 315
    {"DLC_03_05", {kClear, kCloudy, kNight, kHills}, 75.0f, {-4.0f, 0.5f, 14.0f}, 0, {82.0f, -2.0f}, 90.0f, 0.0f},  // 316
    {"DLC_03_06", {kClear, kCloudy, kNight, kHills}, 75.0f, {14.5f, 1.0f, -39.5f}, 0, {96.5f, 13.5f}, 100.0f, 90.0f},  // 317
    {"DLC_04_01", {kClear, kCloudy, kNight, kHills}, 75.0f, {33.0f, 0.25f, -13.0f}, 0, {-89.0f, 29.0f}, 50.0f, 180.0f},  // 318
    {"DLC_04_02", {kClear, kCloudy, kNight, kHills}, 75.0f, {-48.5f, 0.75f, 13.5f}, 0, {-74.5f, 44.5f}, 60.0f, 270.0f},  // 319
    {"DLC_04_03", {kClear, kCloudy, kNight, kHills}, 75.0f, {-30.0f, 0.0f, -40.0f}, 0, {-60.0f, 60.0f}, 70.0f, 0.0f},  // 320
    {"DLC_04_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {-11.5f, 0.5f, -13.5f}, 0, {-45.5f, 75.5f}, 80.0f, 90.0f},  // 321
    {"DLC_04_05", {kClear, kCloudy, kNight, kHills}, 75.0f, {7.0f, 1.0f, 13.0f}, 0, {-31.0f, 91.0f}, 90.0f, 180.0f},  // 322
    {"DLC_04_06", {kClear, kCloudy, kNight, kHills}, 75.0f, {25.5f, 0.25f, 39.5f}, 0, {-16.5f, -93.5f}, 100.0f, 270.0f},  // 323
    {"DLC_05_01", {kClear, kCloudy, kNight, kHills}, 75.0f, {44.0f, 0.75f, -14.0f}, 0, {-2.0f, -78.0f}, 50.0f, 0.0f},  // 324
    {"DLC_05_02", {kClear, kCloudy, kNight, kHills}, 75.0f, {-37.5f, 0.0f, 12.5f}, 0, {12.5f, -62.5f}, 60.0f, 90.0f},  // 325
    {"DLC_05_03", {kClear, kCloudy, kNight, kHills}, 75.0f, {-19.0f, 0.5f, 39.0f}, 0, {27.0f, -47.0f}, 70.0f, 180.0f},  // 326
    {"DLC_05_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {-0.5f, 1.0f, -14.5f}, 0, {41.5f, -31.5f}, 80.0f, 270.0f},  // 327
    {"DLC_05_05", {kClear, kCloudy, kNight, kHills}, 75.0f, {18.0f, 0.25f, 12.0f}, 0, {56.0f, -16.0f}, 90.0f, 0.0f},  // 328
    {"DLC_05_06", {kClear, kCloudy, kNight, kHills}, 75.0f, {36.5f, 0.75f, 38.5f}, 0, {70.5f, -0.5f}, 100.0f, 90.0f},  // 329
    {"DLC_06_01", {kClear, kCloudy, kNight, kHills}, 75.0f, {-45.0f, 0.0f, -15.0f}, 0, {85.0f, 15.0f}, 50.0f, 180.0f},  // 330
    {"DLC_06_02", {kClear, kCloudy, kNight, kHills}, 75.0f, {-26.5f, 0.5f, 11.5f}, 0, {99.5f, 30.5f}, 60.0f, 270.0f},  // 331
    {"DLC_06_03", {kClear, kCloudy, kNight, kHills}, 75.0f, {-8.0f, 1.0f, 38.0f}, 0, {-86.0f, 46.0f}, 70.0f, 0.0f},  // 332
    {"DLC_06_04", {kClear, kCloudy, kNight, kHills}, 75.0f, {10.5f, 0.25f, -15.5f}, 0, {-71.5f, 61.5f}, 80.0f, 90.0f},  // 333
    {"DLC_06_05", {kClear, kCloudy, kNight, kHills}, 75.0f, {29.0f, 0.75f, 11.0f}, 0, {-57.0f, 77.0f}, 90.0f, 180.0f},  // 334
    {"DLC_06_06", {kClear, kCloudy, kNight, kHills}, 75.0f, {47.5f, 0.0f, 37.5f}, 0, {-42.5f, 92.5f}, 100.0f, 270.0f},  // 335
};

// area kind, day and night music, cross-fade, day ambient and volume, night ambient and volume,
// footstep set, battle stage, gimmicks, remarks, gathering count, enemy limit, name
constexpr FMMapInfoRow kFMMapInfoRows[kFieldMapCount] = {
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, kWorkshopGimmicks, 0, 0, 0, "Workshop"},  // 0
    {19, 4, 10, 1, 784, 0.08f, 785, 0.06f, 1, -1, nullptr, 1, 0, 0, "Workshop Lane"},  // 1
    {19, 4, 10, 1, 784, 0.12f, 785, 0.05f, 1, -1, nullptr, 1, 0, 0, "Market Row"},  // 2
    {19, 4, 10, 1, 784, 0.1f, 785, 0.07f, 1, -1, kTownSquareGimmicks, 1, 1, 1, "Town Square"},  // 3
    {19, 4, 10, 1, 784, 0.09f, 785, 0.08f, 1, -1, nullptr, 1, 0, 0, "Harbor Street"},  // 4
    {19, 4, 10, 1, 784, 0.1f, 785, 0.07f, 1, -1, nullptr, 1, 0, 0, "Church Hill"},  // 5
    {19, 4, 10, 1, 784, 0.08f, 785, 0.06f, 1, -1, nullptr, 1, 0, 0, "North Gate"},  // 6
    {19, 4, 10, 1, 784, 0.12f, 785, 0.05f, 1, -1, nullptr, 1, 0, 0, "East Gate"},  // 7
    {19, 4, 10, 1, 784, 0.1f, 785, 0.07f, 1, -1, nullptr, 1, 0, 0, "Riverside"},  // 8
    {19, 4, 10, 1, 784, 0.09f, 785, 0.08f, 1, -1, nullptr, 1, 0, 0, "Old Quarter"},  // 9
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "Inn"},  // 10
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "Tavern"},  // 11
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "General Store"},  // 12
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "Smithy"},  // 13
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "Church"},  // 14
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "Library"},  // 15
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "Guild Hall"},  // 16
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "Mayor's House"},  // 17
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "Bakery"},  // 18
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "Tailor"},  // 19
    {18, 20, 17, 0, 796, 0.3f, 797, 0.3f, 1, 2, kPlainGimmicks, 1, 6, 5, "Near Town 1"},  // 20
    {18, 20, 17, 0, 796, 0.25f, 797, 0.2f, 1, 2, kPlainTwoGimmicks, 1, 6, 6, "Near Town 2"},  // 21
    {18, 20, 17, 0, 796, 0.35f, 797, 0.4f, 1, 2, nullptr, 1, 4, 5, "Near Town 3"},  // 22
    {18, 20, 17, 0, 796, 0.3f, 797, 0.3f, 1, 2, nullptr, 1, 7, 4, "Near Town 4"},  // 23
    {18, 20, 17, 0, 796, 0.2f, 797, 0.15f, 1, 2, nullptr, 1, 5, 3, "Near Town 5"},  // 24
    {8, 21, 17, 0, 798, 0.3f, 799, 0.3f, 3, 3, nullptr, 1, 3, 6, "Eternal Forest 1"},  // 25
    {8, 21, 17, 0, 798, 0.25f, 799, 0.2f, 3, 3, nullptr, 1, 6, 5, "Eternal Forest 2"},  // 26
    {8, 21, 17, 0, 798, 0.35f, 799, 0.4f, 3, 3, nullptr, 1, 4, 4, "Eternal Forest 3"},  // 27
    {8, 21, 17, 0, 798, 0.3f, 799, 0.3f, 3, 3, nullptr, 1, 7, 3, "Eternal Forest 4"},  // 28
    {8, 21, 17, 0, 798, 0.2f, 799, 0.15f, 3, 3, nullptr, 1, 5, 6, "Eternal Forest 5"},  // 29
    {8, 21, 17, 0, 798, 0.4f, 799, 0.25f, 3, 3, nullptr, 1, 3, 5, "Eternal Forest 6"},  // 30
    {8, 21, 17, 0, 798, 0.3f, 799, 0.35f, 3, 3, nullptr, 1, 6, 4, "Eternal Forest 7"},  // 31
    {8, 21, 17, 0, 798, 0.15f, 799, 0.3f, 3, 3, nullptr, 1, 4, 3, "Eternal Forest 8"},  // 32
    {8, 21, 17, 0, 798, 0.25f, 799, 0.2f, 3, 3, nullptr, 1, 7, 6, "Eternal Forest 9"},  // 33
    {8, 21, 17, 0, 798, 0.35f, 799, 0.3f, 3, 3, nullptr, 1, 5, 5, "Eternal Forest 10"},  // 34
    {8, 21, 17, 0, 798, 0.3f, 799, 0.25f, 3, 3, nullptr, 1, 3, 4, "Eternal Forest 11"},  // 35
    {8, 21, 17, 0, 798, 0.2f, 799, 0.35f, 3, 3, nullptr, 1, 6, 3, "Eternal Forest 12"},  // 36
    {9, 22, 17, 0, 800, 0.3f, 801, 0.3f, 2, 4, nullptr, 1, 4, 6, "Forgotten Land 1"},  // 37
    {9, 22, 17, 0, 800, 0.25f, 801, 0.2f, 2, 4, nullptr, 1, 7, 5, "Forgotten Land 2"},  // 38
    {9, 22, 17, 0, 800, 0.35f, 801, 0.4f, 2, 4, nullptr, 1, 5, 4, "Forgotten Land 3"},  // 39
    {9, 22, 17, 0, 800, 0.3f, 801, 0.3f, 2, 4, nullptr, 1, 3, 3, "Forgotten Land 4"},  // 40
    {9, 22, 17, 0, 800, 0.2f, 801, 0.15f, 2, 4, nullptr, 1, 6, 6, "Forgotten Land 5"},  // 41
    {9, 22, 17, 0, 800, 0.4f, 801, 0.25f, 2, 4, nullptr, 1, 4, 5, "Forgotten Land 6"},  // 42
    {9, 22, 17, 0, 800, 0.3f, 801, 0.35f, 2, 4, nullptr, 1, 7, 4, "Forgotten Land 7"},  // 43
    {9, 22, 17, 0, 800, 0.15f, 801, 0.3f, 2, 4, nullptr, 1, 5, 3, "Forgotten Land 8"},  // 44
    {9, 22, 17, 0, 800, 0.25f, 801, 0.2f, 2, 4, nullptr, 1, 3, 6, "Forgotten Land 9"},  // 45
    {9, 22, 17, 0, 800, 0.35f, 801, 0.3f, 2, 4, nullptr, 1, 6, 5, "Forgotten Land 10"},  // 46
    {10, 23, 18, 0, 802, 0.3f, 803, 0.3f, 5, 5, nullptr, 1, 4, 4, "Endless Spring 1"},  // 47
    {10, 23, 18, 0, 802, 0.25f, 803, 0.2f, 5, 5, nullptr, 1, 7, 3, "Endless Spring 2"},  // 48
    {10, 23, 18, 0, 802, 0.35f, 803, 0.4f, 5, 5, nullptr, 1, 5, 6, "Endless Spring 3"},  // 49
    {10, 23, 18, 0, 802, 0.3f, 803, 0.3f, 5, 5, nullptr, 1, 3, 5, "Endless Spring 4"},  // 50
    {10, 23, 18, 0, 802, 0.2f, 803, 0.15f, 5, 5, nullptr, 1, 6, 4, "Endless Spring 5"},  // 51
    {10, 23, 18, 0, 802, 0.4f, 803, 0.25f, 5, 5, nullptr, 1, 4, 3, "Endless Spring 6"},  // 52
    {10, 23, 18, 0, 802, 0.3f, 803, 0.35f, 5, 5, nullptr, 1, 7, 6, "Endless Spring 7"},  // 53
    {10, 23, 18, 0, 802, 0.15f, 803, 0.3f, 5, 5, nullptr, 1, 5, 5, "Endless Spring 8"},  // 54
    {10, 23, 18, 0, 802, 0.25f, 803, 0.2f, 5, 5, nullptr, 1, 3, 4, "Endless Spring 9"},  // 55
    {10, 23, 18, 0, 802, 0.35f, 803, 0.3f, 5, 5, nullptr, 1, 6, 3, "Endless Spring 10"},  // 56
    {10, 23, 18, 0, 802, 0.3f, 803, 0.25f, 5, 5, nullptr, 1, 4, 6, "Endless Spring 11"},  // 57
    {10, 23, 18, 0, 802, 0.2f, 803, 0.35f, 5, 5, nullptr, 1, 7, 5, "Endless Spring 12"},  // 58
    {11, 24, 18, 0, 804, 0.3f, 805, 0.3f, 6, 6, nullptr, 1, 5, 4, "Steep Land 1"},  // 59
    {11, 24, 18, 0, 804, 0.25f, 805, 0.2f, 6, 6, nullptr, 1, 3, 3, "Steep Land 2"},  // 60
    {11, 24, 18, 0, 804, 0.35f, 805, 0.4f, 6, 6, nullptr, 1, 6, 6, "Steep Land 3"},  // 61
    {11, 24, 18, 0, 804, 0.3f, 805, 0.3f, 6, 6, nullptr, 1, 4, 5, "Steep Land 4"},  // 62
    {11, 24, 18, 0, 804, 0.2f, 805, 0.15f, 6, 6, nullptr, 1, 7, 4, "Steep Land 5"},  // 63
    {11, 24, 18, 0, 804, 0.4f, 805, 0.25f, 6, 6, nullptr, 1, 5, 3, "Steep Land 6"},  // 64
    {11, 24, 18, 0, 804, 0.3f, 805, 0.35f, 6, 6, nullptr, 1, 3, 6, "Steep Land 7"},  // 65
    {11, 24, 18, 0, 804, 0.15f, 805, 0.3f, 6, 6, nullptr, 1, 6, 5, "Steep Land 8"},  // 66
    {11, 24, 18, 0, 804, 0.25f, 805, 0.2f, 6, 6, nullptr, 1, 4, 4, "Steep Land 9"},  // 67
    {11, 24, 18, 0, 804, 0.35f, 805, 0.3f, 6, 6, nullptr, 1, 7, 3, "Steep Land 10"},  // 68
    {11, 24, 18, 0, 804, 0.3f, 805, 0.25f, 6, 6, nullptr, 1, 5, 6, "Steep Land 11"},  // 69
    {11, 24, 18, 0, 804, 0.2f, 805, 0.35f, 6, 6, nullptr, 1, 3, 5, "Steep Land 12"},  // 70
    {12, 25, 19, 0, 806, 0.3f, 807, 0.3f, 7, 7, nullptr, 1, 6, 4, "Windy Fields 1"},  // 71
    {12, 25, 19, 0, 806, 0.25f, 807, 0.2f, 7, 7, nullptr, 1, 4, 3, "Windy Fields 2"},  // 72
    {12, 25, 19, 0, 806, 0.35f, 807, 0.4f, 7, 7, nullptr, 1, 7, 6, "Windy Fields 3"},  // 73
    {12, 25, 19, 0, 806, 0.3f, 807, 0.3f, 7, 7, nullptr, 1, 5, 5, "Windy Fields 4"},  // 74
    {12, 25, 19, 0, 806, 0.2f, 807, 0.15f, 7, 7, nullptr, 1, 3, 4, "Windy Fields 5"},  // 75
    {12, 25, 19, 0, 806, 0.4f, 807, 0.25f, 7, 7, nullptr, 1, 6, 3, "Windy Fields 6"},  // 76
    {12, 25, 19, 0, 806, 0.3f, 807, 0.35f, 7, 7, nullptr, 1, 4, 6, "Windy Fields 7"},  // 77
    {12, 25, 19, 0, 806, 0.15f, 807, 0.3f, 7, 7, nullptr, 1, 7, 5, "Windy Fields 8"},  // 78
    {12, 25, 19, 0, 806, 0.25f, 807, 0.2f, 7, 7, nullptr, 1, 5, 4, "Windy Fields 9"},  // 79
    {12, 25, 19, 0, 806, 0.35f, 807, 0.3f, 7, 7, nullptr, 1, 3, 3, "Windy Fields 10"},  // 80
    {12, 25, 19, 0, 806, 0.3f, 807, 0.25f, 7, 7, nullptr, 1, 6, 6, "Windy Fields 11"},  // 81
    {12, 25, 19, 0, 806, 0.2f, 807, 0.35f, 7, 7, nullptr, 1, 4, 5, "Windy Fields 12"},  // 82
    {13, 26, 19, 0, 808, 0.3f, 809, 0.3f, 8, 8, nullptr, 1, 7, 4, "Scattered Ruins 1"},  // 83
    {13, 26, 19, 0, 808, 0.25f, 809, 0.2f, 8, 8, nullptr, 1, 5, 3, "Scattered Ruins 2"},  // 84
    {13, 26, 19, 0, 808, 0.35f, 809, 0.4f, 8, 8, nullptr, 1, 3, 6, "Scattered Ruins 3"},  // 85
    {13, 26, 19, 0, 808, 0.3f, 809, 0.3f, 8, 8, nullptr, 1, 6, 5, "Scattered Ruins 4"},  // 86
    {13, 26, 19, 0, 808, 0.2f, 809, 0.15f, 8, 8, nullptr, 1, 4, 4, "Scattered Ruins 5"},  // 87
    {13, 26, 19, 0, 808, 0.4f, 809, 0.25f, 8, 8, nullptr, 1, 7, 3, "Scattered Ruins 6"},  // 88
    {13, 26, 19, 0, 808, 0.3f, 809, 0.35f, 8, 8, nullptr, 1, 5, 6, "Scattered Ruins 7"},  // 89
    {13, 26, 19, 0, 808, 0.15f, 809, 0.3f, 8, 8, nullptr, 1, 3, 5, "Scattered Ruins 8"},  // 90
    {13, 26, 19, 0, 808, 0.25f, 809, 0.2f, 8, 8, nullptr, 1, 6, 4, "Scattered Ruins 9"},  // 91
    {13, 26, 19, 0, 808, 0.35f, 809, 0.3f, 8, 8, nullptr, 1, 4, 3, "Scattered Ruins 10"},  // 92
    {17, 27, 27, 0, 810, 0.3f, 811, 0.3f, 4, 9, nullptr, 1, 7, 6, "Rumored Land 1"},  // 93
    {17, 27, 27, 0, 810, 0.25f, 811, 0.2f, 4, 9, nullptr, 1, 5, 5, "Rumored Land 2"},  // 94
    {17, 27, 27, 0, 810, 0.35f, 811, 0.4f, 4, 9, nullptr, 1, 3, 4, "Rumored Land 3"},  // 95
    {17, 27, 27, 0, 810, 0.3f, 811, 0.3f, 4, 9, nullptr, 1, 6, 3, "Rumored Land 4"},  // 96
    {17, 27, 27, 0, 810, 0.2f, 811, 0.15f, 4, 9, nullptr, 1, 4, 6, "Rumored Land 5"},  // 97
    {17, 27, 27, 0, 810, 0.4f, 811, 0.25f, 4, 9, nullptr, 1, 7, 5, "Rumored Land 6"},  // 98
    {17, 27, 27, 0, 810, 0.3f, 811, 0.35f, 4, 9, nullptr, 1, 5, 4, "Rumored Land 7"},  // 99
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 00"},  // 100
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 01"},  // 101
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 02"},  // 102
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 03"},  // 103
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 04"},  // 104
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 05"},  // 105
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 06"},  // 106
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 07"},  // 107
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 08"},  // 108
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 09"},  // 109
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 10"},  // 110
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 11"},  // 111
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 12"},  // 112
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 13"},  // 113
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 14"},  // 114
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 15"},  // 115
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 16"},  // 116
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 17"},  // 117
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 18"},  // 118
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 19"},  // 119
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 20"},  // 120
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 21"},  // 121
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 22"},  // 122
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 23"},  // 123
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 24"},  // 124
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 25"},  // 125
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 26"},  // 126
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 27"},  // 127
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 28"},  // 128
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 29"},  // 129
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 30"},  // 130
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 31"},  // 131
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 32"},  // 132
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 33"},  // 133
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 34"},  // 134
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 35"},  // 135
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 36"},  // 136
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 37"},  // 137
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 38"},  // 138
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 1, 3, 3, "Battle Stage 39"},  // 139
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 140
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 141
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 142
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 143
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 144
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 145
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 146
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 147
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 148
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 149
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 150
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 151
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 152
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 153
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 154
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 155
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 156
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 157
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 158
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 159
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 160
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 161
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 162
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 163
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 164
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 165
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 166
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 167
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 168
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 169
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 170
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 171
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 172
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 173
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 174
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 175
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 176
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 177
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 178
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 179
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 180
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 181
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 182
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 183
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 184
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 185
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 186
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 187
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 188
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 189
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 190
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 191
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 192
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 193
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 194
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 195
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 196
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 197
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 198
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 199
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 200
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 201
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 202
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 203
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 204
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 205
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 206
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 207
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 208
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 209
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 210
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 211
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 212
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 213
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 214
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 215
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 216
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 217
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 218
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 219
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 220
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 221
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 222
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 223
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 224
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 225
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 226
    {19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 227
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "World Map"},  // 228
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 229
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 230
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 231
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 232
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 233
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 234
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 235
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 236
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 237
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 238
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 239
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 240
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 241
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 242
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 243
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 244
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 245
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 246
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 247
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 248
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 249
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 250
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 251
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 252
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 253
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 254
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 255
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 256
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 257
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 258
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 259
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 260
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 261
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 262
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 263
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 264
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 265
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 266
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 267
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 268
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 269
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 270
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 271
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 272
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 273
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 274
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 275
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 276
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 277
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 278
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 279
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 280
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 281
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 282
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 283
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 284
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 285
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 286
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 287
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 288
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 289
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 290
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 291
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 292
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 293
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 294
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 295
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 296
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 297
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, nullptr, 0, 0, 0, "DUMMY"},  // 298
    {21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 9, -1, nullptr, 0, 0, 0, "DUMMY"},  // 299
    {21, 28, 28, 0, 812, 0.3f, 813, 0.4f, 2, 10, nullptr, 1, 4, 3, "Extra Land 1-1"},  // 300
    {21, 28, 28, 0, 812, 0.25f, 813, 0.3f, 2, 10, nullptr, 1, 5, 4, "Extra Land 1-2"},  // 301
    {21, 28, 28, 0, 812, 0.35f, 813, 0.15f, 2, 10, nullptr, 1, 6, 5, "Extra Land 1-3"},  // 302
    {21, 28, 28, 0, 812, 0.3f, 813, 0.25f, 2, 10, nullptr, 1, 4, 3, "Extra Land 1-4"},  // 303
    {21, 28, 28, 0, 812, 0.2f, 813, 0.35f, 2, 10, nullptr, 1, 5, 4, "Extra Land 1-5"},  // 304
    {21, 28, 28, 0, 812, 0.4f, 813, 0.3f, 2, 10, nullptr, 1, 6, 5, "Extra Land 1-6"},  // 305
    {21, 29, 29, 0, 812, 0.3f, 813, 0.2f, 2, 11, nullptr, 1, 4, 3, "Extra Land 2-1"},  // 306
    {21, 29, 29, 0, 812, 0.15f, 813, 0.3f, 2, 11, nullptr, 1, 5, 4, "Extra Land 2-2"},  // 307
    {21, 29, 29, 0, 812, 0.25f, 813, 0.25f, 2, 11, nullptr, 1, 6, 5, "Extra Land 2-3"},  // 308
    {21, 29, 29, 0, 812, 0.35f, 813, 0.35f, 2, 11, nullptr, 1, 4, 3, "Extra Land 2-4"},  // 309
    {21, 29, 29, 0, 812, 0.3f, 813, 0.3f, 2, 11, nullptr, 1, 5, 4, "Extra Land 2-5"},  // 310
    {21, 29, 29, 0, 812, 0.2f, 813, 0.2f, 2, 11, nullptr, 1, 6, 5, "Extra Land 2-6"},  // 311
    {21, 30, 30, 0, 812, 0.3f, 813, 0.4f, 2, 12, nullptr, 1, 4, 3, "Extra Land 3-1"},  // 312
    {21, 30, 30, 0, 812, 0.25f, 813, 0.3f, 2, 12, nullptr, 1, 5, 4, "Extra Land 3-2"},  // 313
    {21, 30, 30, 0, 812, 0.35f, 813, 0.15f, 2, 12, nullptr, 1, 6, 5, "Extra Land 3-3"},  // 314
    {21, 30, 30, 0, 812, 0.3f, 813, 0.25f, 2, 12, nullptr, 1, 4, 3, "Extra Land 3-4"},  // 315
    {21, 30, 30, 0, 812, 0.2f, 813, 0.35f, 2, 12, nullptr, 1, 5, 4, "Extra Land 3-5"},  // 316
    {21, 30, 30, 0, 812, 0.4f, 813, 0.3f, 2, 12, nullptr, 1, 6, 5, "Extra Land 3-6"},  // 317
    {21, 31, 31, 0, 812, 0.3f, 813, 0.2f, 2, 13, nullptr, 1, 4, 3, "Extra Land 4-1"},  // 318
    {21, 31, 31, 0, 812, 0.15f, 813, 0.3f, 2, 13, nullptr, 1, 5, 4, "Extra Land 4-2"},  // 319
    {21, 31, 31, 0, 812, 0.25f, 813, 0.25f, 2, 13, nullptr, 1, 6, 5, "Extra Land 4-3"},  // 320
    {21, 31, 31, 0, 812, 0.35f, 813, 0.35f, 2, 13, nullptr, 1, 4, 3, "Extra Land 4-4"},  // 321
    {21, 31, 31, 0, 812, 0.3f, 813, 0.3f, 2, 13, nullptr, 1, 5, 4, "Extra Land 4-5"},  // 322
    {21, 31, 31, 0, 812, 0.2f, 813, 0.2f, 2, 13, nullptr, 1, 6, 5, "Extra Land 4-6"},  // 323
    {21, 32, 32, 0, 812, 0.3f, 813, 0.4f, 2, 14, nullptr, 1, 4, 3, "Extra Land 5-1"},  // 324
    {21, 32, 32, 0, 812, 0.25f, 813, 0.3f, 2, 14, nullptr, 1, 5, 4, "Extra Land 5-2"},  // 325
    {21, 32, 32, 0, 812, 0.35f, 813, 0.15f, 2, 14, nullptr, 1, 6, 5, "Extra Land 5-3"},  // 326
    {21, 32, 32, 0, 812, 0.3f, 813, 0.25f, 2, 14, nullptr, 1, 4, 3, "Extra Land 5-4"},  // 327
    {21, 32, 32, 0, 812, 0.2f, 813, 0.35f, 2, 14, nullptr, 1, 5, 4, "Extra Land 5-5"},  // 328
    {21, 32, 32, 0, 812, 0.4f, 813, 0.3f, 2, 14, nullptr, 1, 6, 5, "Extra Land 5-6"},  // 329
    {21, 33, 33, 0, 812, 0.3f, 813, 0.2f, 2, 15, nullptr, 1, 4, 3, "Extra Land 6-1"},  // 330
    {21, 33, 33, 0, 812, 0.15f, 813, 0.3f, 2, 15, nullptr, 1, 5, 4, "Extra Land 6-2"},  // 331
    {21, 33, 33, 0, 812, 0.25f, 813, 0.25f, 2, 15, nullptr, 1, 6, 5, "Extra Land 6-3"},  // 332
    {21, 33, 33, 0, 812, 0.35f, 813, 0.35f, 2, 15, nullptr, 1, 4, 3, "Extra Land 6-4"},  // 333
    {21, 33, 33, 0, 812, 0.3f, 813, 0.3f, 2, 15, nullptr, 1, 5, 4, "Extra Land 6-5"},  // 334
    {21, 33, 33, 0, 812, 0.2f, 813, 0.2f, 2, 15, nullptr, 1, 6, 5, "Extra Land 6-6"},  // 335
};

}  // namespace fm_data_infomation_rows
// clang-format on
