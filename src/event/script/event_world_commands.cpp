// The event's world commands: return points, scripted battles, the field sky, the costume, the
// system save and the runner's script flag.
#include <cstdint>
#include <initializer_list>

#include "app/framework/battle_request.h"
#include "app/modes/core/object_heap.h"
#include "event/script/event.h"
#include "event/script/event_command_groups.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_owner.h"
#include "event/script/event_world_state.h"
#include "event/services/event_area_services.h"
#include "save/image/save_data_manager.h"
#include "save/image/system_data.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"
#include "save/state/world_state.h"

namespace event_world_commands {
namespace {

// Runs one script command at a time: executeWorldCommand picks a handler by the first word and
// returns whether the command was taken here. The handlers keep no state of their own and work on
// the shared return point, the system data, the event flags and the area services, which are
// looked up again for each command. Mode changes go to the owner of the event's runner, so an
// event without one has its command taken but no mode requested. Coming back acts on the kind that
// leaving stored, and then clears it.
constexpr std::int32_t kBattleStart = 0x7500006D;
constexpr std::int32_t kEncounterValue = 0x75000074;
constexpr std::int32_t kBattleEntry = 0x75000075;
constexpr std::int32_t kBattlePlacement = 0x75000076;
constexpr std::int32_t kBattleLayout = 0x75000077;
constexpr std::int32_t kBattleRequestReset = 0x75000084;
constexpr std::int32_t kScriptFlag = 0x75000085;
constexpr std::int32_t kLeave = 0x75000087;
constexpr std::int32_t kComeBack = 0x75000088;
constexpr std::int32_t kLeaveWait = 0x7500008A;
constexpr std::int32_t kSkyWeather = 0x75000099;
constexpr std::int32_t kSkyGroup = 0x7500009A;
constexpr std::int32_t kCostume = 0x7500009B;
constexpr std::int32_t kSystemSave = 0x7500009C;
constexpr std::int32_t kSkyHold = 0x7500009E;
constexpr std::int32_t kSkyWeather2 = 0x7716001A;

// Taken by the event and left without effect.
constexpr std::int32_t kInert[] = {
    0x75000025, 0x7500003E, 0x75000047, 0x75000048, 0x7500005D, 0x7500005F,
    0x75000060, 0x75000063, 0x7500006B, 0x75000078, 0x7500008D, 0x7500008E,
    0x7500008F, 0x75400008, 0x75400009, 0x7540000A, 0x75F10001,
};

constexpr std::int32_t kSaveStartCommand = 0x75200001;
// Index of the event flag that saveSystemData looks at, not a value to compare with.
constexpr std::int32_t kWorkFlagClear = 1;
constexpr std::int32_t kCostumeSlot = 0;
constexpr std::int32_t kEventCostume = 1;
constexpr std::int32_t kUnlockByEvent = 3;
// Presets are numbered group * 6 + weather, so preset 14 is group 2 with weather 2.
constexpr std::int32_t kSkyWeathers = 6;

constexpr std::int32_t kReturnNone = 0;
constexpr std::int32_t kReturnField = 1;
constexpr std::int32_t kReturnWorldMap = 2;
constexpr std::int32_t kFieldMapMode = 0;
constexpr std::int32_t kWorldMapMode = 12;

bool isInert(std::int32_t opcode) {
    for (std::int32_t code : kInert) {
        if (code == opcode) return true;
    }
    return false;
}

// The operand, or the default when it is missing.
std::int32_t arg(const EventCommand& cmd, int index, std::int32_t fallback = 0) {
    // Word 0 is the opcode, so the first operand has index 1.
    std::int32_t value = fallback;
    readArgInt(cmd, index, value);
    return value;
}

// Placement operands are whole hundredths: 150 becomes 1.5 and -225 becomes -2.25.
float hundredths(std::int32_t value) { return static_cast<float>(value) / 100.0f; }

// Script words may be anything: wrap instead of overflowing.
std::int32_t skyPresetOf(std::int32_t group, std::int32_t weather) {
    // Unsigned arithmetic wraps where signed overflow would be undefined. Ordinary values are
    // unaffected: group 2 with weather 4 gives 16.
    const std::uint32_t preset =
        static_cast<std::uint32_t>(group) * kSkyWeathers + static_cast<std::uint32_t>(weather);
    return static_cast<std::int32_t>(preset);
}

// The request on the owner of the event's runner; skipped without one.
void request(Event& event, const EventModeRequest& request) {
    EventRunnerOwner* owner = event.runner() ? event.runner()->getOwner() : nullptr;
    if (owner) owner->requestMode(request);
}

// On the field this only records the place. On the world map it also asks for the field map linked
// to the current point.
void leaveForReturn(Event& event) {
    EventReturnPoint& point = eventReturnPoint();
    // Field mode is tested first, so it wins when both run. When neither runs the kind stays as
    // stored before, and the branches below act on that older kind.
    if (getRunningFieldMode()) {
        point.kind = kReturnField;
    } else if (getRunningWorldMapMode()) {
        point.kind = kReturnWorldMap;
    }
    EventFieldServices& field = eventFieldServices();
    if (point.kind == kReturnField) {
        point.fieldMapIndex = field.currentFieldMapId();
        // Zeroed because the results of the two reads are not checked: a read that wrote nothing
        // would store zeros.
        float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        field.playerPosition(position);
        for (int i = 0; i < 4; ++i) point.position[i] = position[i];
        float rotation = 0.0f;
        field.playerRotation(rotation);
        point.rotation = rotation;
    } else if (point.kind == kReturnWorldMap) {
        // Only the point picks the field map, but the route is kept too, because comeBack puts the
        // pair into its request.
        const WorldMapCharaLocation location = getWorldMapCharaLocation();
        point.worldMapPosition[0] = location.point;
        point.worldMapPosition[1] = location.route;
        EventModeRequest leave;
        leave.command = EventModeRequest::kReplaceGroup;
        leave.type = kFieldMapMode;
        leave.fieldMapIndex = eventWorldMapServices().linkedFieldMap(location.point);
        request(event, leave);
    }
}

// Clears the kind once the place is restored, so a second call in a row changes nothing.
void comeBack(Event& event) {
    EventReturnPoint& point = eventReturnPoint();
    if (point.kind == kReturnField) {
        EventFieldServices& field = eventFieldServices();
        // The map is put right before the position and rotation, which belong to the stored map.
        // When that map is already current no change is requested.
        if (field.currentFieldMapId() != point.fieldMapIndex) field.changeMap(point.fieldMapIndex);
        field.setPlayerPosition(point.position);
        field.setPlayerRotation(point.rotation);
    } else if (point.kind == kReturnWorldMap) {
        EventModeRequest back;
        back.command = EventModeRequest::kReplaceGroup;
        back.type = kWorldMapMode;
        back.worldPosition[0] = point.worldMapPosition[0];
        back.worldPosition[1] = point.worldMapPosition[1];
        request(event, back);
    } else {
        // A kind other than field or world map leaves everything as it is, the stored kind
        // included.
        return;
    }
    point.kind = kReturnNone;
}

// The sky commands act only on a field world with an environment. Until a preset is set its
// weather counts as 0 (the group is then 0 as well).
void changeSky(std::int32_t opcode, const EventCommand& cmd) {
    EventFieldServices& field = eventFieldServices();
    if (!field.hasFieldWorld() || !field.hasEnvironment()) return;
    const std::int32_t current = field.skyPreset();
    // Splitting the current preset lets a command replace one half and keep the other: from 14, a
    // new group 3 gives 3 * 6 + 2 = 20.
    const std::int32_t group = current < 0 ? 0 : current / kSkyWeathers;
    const std::int32_t weather = current < 0 ? 0 : skyIndexToWeather(current);
    switch (opcode) {
        // A missing operand counts as weather 0 here, while kSkyWeather2 then leaves the sky
        // alone: from preset 14 this form sets 12 and the other sets nothing.
        case kSkyWeather:
            field.setSky(skyPresetOf(group, arg(cmd, 1)), true);
            break;
        case kSkyWeather2: {
            std::int32_t w = 0;
            if (readArgInt(cmd, 1, w)) field.setSky(skyPresetOf(group, w), true);
            break;
        }
        case kSkyGroup:
            field.setSky(skyPresetOf(arg(cmd, 1), weather), true);
            break;
        case kSkyHold: {
            // The hold gets the full preset, not the bare weather: from 14 with operand 1, 13 is
            // both set and held.
            const std::int32_t preset = skyPresetOf(group, arg(cmd, 1));
            field.setSky(preset, true);
            field.holdWeather(preset);
            field.refreshEffects();
            break;
        }
        default:
            break;
    }
}

void putOnEventCostume(const Event& event) {
    EventDollMakeServices& doll = eventDollMakeServices();
    // With the costume already on, the opening and the unlock recheck are skipped as well, not
    // just the change.
    if (doll.costumeOfSlot(kCostumeSlot) == kEventCostume) return;
    // The slot changes before the refresh and the recheck, so both run with the new costume in
    // place.
    doll.setCostumeOfSlot(kCostumeSlot, kEventCostume);
    doll.refreshCostumeCharacters();
    setCostumeOpen(1);
    doll.recheckCostumeUnlocks(kUnlockByEvent, event.eventIndex());
}

void saveSystemData(Event& event) {
    // Unlocks are merged only for clear data. A non-zero flag sets the saved mark, and from then
    // on the first branch merges whatever the flag says.
    if (isClearDataSaved()) {
        mergeUnlocksIntoSystemData();
    } else if (getEventFlag(kWorkFlagClear) != 0) {
        setClearDataSaved(true);
        mergeUnlocksIntoSystemData();
    }
    // The merge has already happened here, so without an owner the system data is updated in
    // memory but no file is written.
    if (!event.runner() || !event.runner()->getOwner()) return;
    // Only the save-slot screens and loads reach a save manager's game-mode manager; the system
    // file is written without one.
    event.setSaveManager(vantor::newObject<SaveDataManager>(nullptr));
    SaveDataManager* saver = event.saveManager();
    if (!saver) return;
    if (saver->saveSystem() != 0) {
        // A save that could not start never reports an end: the save wait would hold forever.
        event.setSaveManager(nullptr);
        return;
    }
    EventCommand start;
    // Built only after the save has started, so the modes are not told of a start that failed.
    for (std::int32_t word : {kSaveStartCommand, 1, 2, 50}) start.push_back(word);
    runEventCommandViaGameMode(start, 0.0f, true);
}

}  // namespace
}  // namespace event_world_commands

// True means the opcode belongs to this group, even if its handler found nothing to do. False
// means an empty command or another opcode.
bool executeWorldCommand(Event& event, const EventCommand& cmd) {
    using namespace event_world_commands;
    if (cmd.empty()) return false;
    const std::int32_t opcode = cmd[0];
    EventBattleServices& battle = eventBattleServices();
    switch (opcode) {
        case kLeave:
            leaveForReturn(event);
            return true;
        case kComeBack:
            comeBack(event);
            return true;
        // Unlike kLeave, this stores no return point and leaves the earlier one untouched.
        case kLeaveWait:
            return true;
        case kEncounterValue:
            setEncounterValue(arg(cmd, 1));
            return true;
        case kBattleEntry:
            battle.addEventBattleEntry(arg(cmd, 1));
            return true;
        case kBattlePlacement:
            battle.addEventBattlePlacement(arg(cmd, 1), hundredths(arg(cmd, 2)),
                                           hundredths(arg(cmd, 3)), arg(cmd, 4) != 0);
            return true;
        case kBattleLayout:
            battle.setEventBattleLayout(arg(cmd, 1));
            return true;
        case kBattleStart:
            battle.startEventBattle(arg(cmd, 1) != 0, arg(cmd, 2) != 0);
            return true;
        case kBattleRequestReset:
            // Setting kind 0 also raises the companion flag that getBattleRequestFlag reads.
            setBattleRequestKind(0);
            return true;
        case kSkyWeather:
        case kSkyWeather2:
        case kSkyGroup:
        case kSkyHold:
            changeSky(opcode, cmd);
            return true;
        case kCostume:
            putOnEventCostume(event);
            return true;
        case kSystemSave:
            saveSystemData(event);
            return true;
        case kScriptFlag:
            // Without a runner there is no flag to set, but the command still counts as taken.
            if (event.runner()) event.runner()->setScriptFlag(arg(cmd, 1) != 0);
            return true;
        default:
            return isInert(opcode);
    }
}

// The return-point waits are the event's own; no other world command waits.
bool worldCommandWaitDone(Event&, float, const EventCommand&, bool&) { return false; }
