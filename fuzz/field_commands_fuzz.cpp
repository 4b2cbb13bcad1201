// Fuzz target of the field world's event commands: arbitrary command word lists through
// FMWorld::acceptsCommand, dispatchStart, dispatchContinue, runQueue, queryWait and queryValue
// on a world standing on map 20 (its stage without packages: the scene, the collision scene,
// the camera, the characters and the HUD pieces stand, the ground is missing), with the effect
// and sound cores and the field state stack beside it. After every list the world's own
// executor has finished it, the map in use is -1 or a map of the tables, and a frame runs with
// the request polls. Map words of the map-change commands that name a map of the tables are
// folded onto map 20, so only the fixture map is ever built; the others reach the world as they
// are.
//
// The characters' commands go to the player, to a gimmick model object standing on the map or to
// the first enemy symbol the map placed: their word 1 is folded onto the player's id, the
// object's or the symbol's (word 1 modulo 3). The element core's own commands, waits and queries
// are drawn with them (their word 1 folded the same way); a removal of the player's id takes the
// player away, and a new one is made before the next list. Every command also passes the receivers
// of map 20's placed gimmicks, which take none; after each list the gimmicks are tested for the
// player once, as the default state does every frame, and the symbols for contact. The symbols'
// wait command (0x7100003b) is among the world's codes.
//
// Input: records of one byte (low six bits modulo 40, plus 1: the word count; top two bits: 3
// keeps word 0 as it comes, 2 draws it from the characters' codes, else from the world's codes)
// and that many little-endian 32-bit words (a cut-off record is dropped). At most 64 records run.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_event.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_object.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_effect_core.h"
#include "field/element/fm_element_core.h"
#include "field/element/fm_element_event.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/state/fm_state_core.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world.h"
#include "field/world/fm_world_event.h"
#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/collision/collision_engine_world.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/resource_service.h"
#include "system/mgfx/system.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_field_commands {

namespace {

constexpr std::size_t kMaxInput = 1 << 14;
constexpr int kMaxRecords = 64;
constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kFixtureMap = 20;

using z64test::fuzzCheck;

// The world's own codes, its queries and wait, and a few of the other executors' codes.
constexpr std::int32_t kWorldCodes[] = {
    0x71000002, 0x71000006, 0x7100000a, 0x7100000b, 0x7100000c, 0x71000010, 0x71000011, 0x71000015,
    0x71000019, 0x7100001d, 0x71000022, 0x71000023, 0x71000024, 0x71000025, 0x71000029, 0x7100002a,
    0x7100002b, 0x7100002c, 0x7100002d, 0x7100002e, 0x7100002f, 0x71000030, 0x71000031, 0x71000032,
    0x71000033, 0x71000034, 0x71000035, 0x71000036, 0x71000037, 0x71000038, 0x71000039, 0x7100003a,
    0x7100003b, 0x7100003c, 0x74300003, 0x77160002, 0x77160019, 0x7800000d, 0x76000001, 0x76000009,
    0x7600000a, 0x7600000b, 0x76000011, 0x76000012, 0x76000017, 0x76000019, 0x74000002, 0x74100012,
    0x75200001, 0x75300001, 0x73000026, 0x7300002e,
};

// The characters' codes: brain modes, waits, positions, motions, moves and additions.
constexpr std::int32_t kCharacterCodes[] = {
    kEctMacroCharaWait,
    kEctCharaAddExtended,
    kEctFieldmapCharaSetEventMode,
    kEctFieldmapCharaSetBrainMode,
    kEctCharaAdd28,
    kEctCharaTimeWait,
    kEctCharaPosSet,
    kEctCharaMotionSet,
    kEctCharaMotionSetLoop,
    kEctCharaMotionSetAutoLoop,
    kEctCharaMoveSet,
    kEctCharaMoveWait,
    kEctCharaMoveSetWait,
    kEctCharaMovePreWait,
    kEctCharaChangeAddObj,
    kEctPadBack,
    // The element core's: additions, removal, collision, gimmick rebuilds, icons, enabled flags,
    // spawn placement, fades, tints, the queue wait and the four queries (not the landing wait:
    // on this map without ground it would hold the element core's queue for good).
    0x71000003,
    0x71000005,
    0x71000008,
    0x7100000d,
    0x7100000e,
    0x7100000f,
    0x71000012,
    0x71000013,
    0x71000014,
    0x7100001e,
    0x71000021,
    0x71000026,
    0x75000018,
    0x76000004,
    0x7600000d,
    0x76000014,
    0x76000018,
};
constexpr std::int32_t kRemoveCharacter = 0x71000005;
// The object's character (the sample person's model row).
constexpr std::int32_t kObjectChara = 10;

std::int32_t wordAt(const std::uint8_t* p) {
    std::uint32_t w = 0;
    std::memcpy(&w, p, 4);
    return static_cast<std::int32_t>(w);
}

// The engine files, a device with its shader state manager, the resource service, the engine's
// collision world, an empty shader list and the field-map table.
struct FieldCommandsFuzzSetup {
    FieldCommandsFuzzSetup() {
        states = mgfx::CShaderStateManager::getInstance(headless.device, nullptr);
        fuzzCheck(states != nullptr);
        fuzzCheck(vantor::startResourceService(engine.system()->getAllocator(), 5, 64));
        fuzzCheck(vantor::acquireEngineCollisionWorld(&collisionMemory) != nullptr);
        vantor::initShaderList();
        table.load();
    }
    ~FieldCommandsFuzzSetup() {
        vantor::releaseShaderList();
        vantor::releaseEngineCollisionWorld();
        vantor::shutdownResourceService();
        states->release();
    }
    FieldCommandsFuzzSetup(const FieldCommandsFuzzSetup&) = delete;
    FieldCommandsFuzzSetup& operator=(const FieldCommandsFuzzSetup&) = delete;

    z64test::FuzzEngineFolder engine{"field-commands", 8u << 20};
    z64test::FailingAllocator collisionMemory;
    z64fuzz::HeadlessDevice headless;
    mgfx::CShaderStateManager* states = nullptr;
    FMDataInfomation table;
};

FieldCommandsFuzzSetup& fieldCommandsFuzzSetup() {
    static FieldCommandsFuzzSetup setup;
    return setup;
}

// Map-change words naming a map of the tables go to the fixture map.
void foldMapWord(std::vector<std::int32_t>& words) {
    if (words.size() < 2 || (words[0] != 0x71000002 && words[0] != 0x7100000c)) return;
    if (words[1] >= 0 && words[1] < FMWorld::kMapCount) words[1] = kFixtureMap;
}

void runPolls(FMWorld& world) {
    world.pollReadBookRequest();
    world.pollEncountRequest();
    world.pollUseItemRequest();
    world.pollPresentReturnRequest();
    world.pollRecipeIdeaLearnRequest();
    world.pollRecipeIdeaRequest();
    world.pollShopAutoRepRequest();
    world.pollCalendarRequest();
    world.pollThrowContainerRequest();
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(field_commands)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    fieldCommandsFuzzSetup();
    FMEffectCore effects;
    effects.initialize();
    FMSoundCore sound;
    FMStateCore* states = FMStateCore::create();
    fuzzCheck(states != nullptr);
    {
        FMWorld world;
        world.initialize();
        fuzzCheck(world.changeMap(kFixtureMap));
        fuzzCheck(world.currentMap == kFixtureMap);
        FMCharacterCore* characters = FMCharacterCore::instance();
        fuzzCheck(characters != nullptr && characters->getPlayer() != nullptr);
        const std::int32_t playerId = characters->getPlayerCharaId();
        // No game mode makes objects here: the manager takes one made by hand.
        FMObject* object = vantor::newObject<FMObject>(kObjectChara, 0, -1, false);
        fuzzCheck(object != nullptr);
        characters->objects.push_back(object);
        // The first symbol map 20 shows; the object's id when the table places none.
        const FMEnemy* firstSymbol = characters->getEnemyAt(0);
        const std::int32_t symbolChara =
            firstSymbol != nullptr ? firstSymbol->charaId : kObjectChara;

        std::size_t at = 0;
        for (int record = 0; record < kMaxRecords && at < size; ++record) {
            const std::uint8_t head = data[at++];
            const std::size_t count = static_cast<std::size_t>(head & 0x3f) % 40 + 1;
            if (size - at < count * 4) break;
            std::vector<std::int32_t> raw(count);
            for (std::size_t i = 0; i < count; ++i) raw[i] = wordAt(data + at + 4 * i);
            at += count * 4;
            const std::uint32_t kind = head >> 6;
            if (kind == 2) {
                const std::size_t known = sizeof kCharacterCodes / sizeof kCharacterCodes[0];
                raw[0] = kCharacterCodes[static_cast<std::uint32_t>(raw[0]) % known];
                if (raw.size() >= 2) {
                    const std::uint32_t to = static_cast<std::uint32_t>(raw[1]) % 3;
                    raw[1] = to == 0 ? playerId : (to == 1 ? kObjectChara : symbolChara);
                }
            } else if (kind != 3) {
                const std::size_t known = sizeof kWorldCodes / sizeof kWorldCodes[0];
                raw[0] = kWorldCodes[static_cast<std::uint32_t>(raw[0]) % known];
            }
            foldMapWord(raw);
            const EventCommand words(raw.begin(), raw.end());

            FMGimmickCore* gimmicks = FMGimmickCore::instance();
            fuzzCheck(gimmicks != nullptr);
            for (FMGimmick* gimmick : gimmicks->activeList())
                fuzzCheck(!gimmick->event.acceptsCommand(words));
            const bool accepted = world.acceptsCommand(words);
            fuzzCheck(!world.eventAdapter()->acceptsCommand(words) || accepted);
            (void)world.dispatchStart(words);
            world.runQueue(kFrame);
            (void)world.dispatchContinue(kFrame, words);
            fuzzCheck(world.eventAdapter()->queue.isEmpty());
            bool done = false;
            (void)world.queryWait(words, done);
            EventQueryResult answer;
            (void)world.queryValue(words, &answer);
            EventQueryResult own;
            if (world.eventAdapter()->queryValue(words, &own)) fuzzCheck(own.answered());
            EventQueryResult elements;
            if (world.elementCore()->eventAdapter()->queryValue(words, &elements))
                fuzzCheck(elements.answered());
            const std::int32_t inUse = world.getFieldMapId();
            fuzzCheck(inUse >= -1 && inUse < FMWorld::kMapCount);
            fuzzCheck(world.currentMap == kFixtureMap);
            world.update(kFrame);
            static_cast<void>(gimmicks->checkTriggers());
            static_cast<void>(characters->checkEnemyContact(false));
            fuzzCheck(gimmicks->activeList().size() < 256);
            runPolls(world);
            fuzzCheck(world.encounterGroup == -1 && world.encounterRows == -1);
            fuzzCheck(world.useItemQueue().empty());
            // Only a removal of its id takes the player away (then it is made again); the object
            // stays; their positions stay finite.
            const bool playerRemoved =
                words.size() >= 2 && words[0] == kRemoveCharacter && words[1] == playerId;
            fuzzCheck(characters->getPlayer() != nullptr || playerRemoved);
            if (characters->getPlayer() == nullptr) characters->createPlayer(playerId);
            const FMPlayer* player = characters->getPlayer();
            fuzzCheck(player != nullptr && characters->getObjectCount() == 1);
            const Vector4 where = player->getPosition();
            fuzzCheck(std::isfinite(where.x) && std::isfinite(where.y) && std::isfinite(where.z));
            fuzzCheck(characters->getEnemyCount() <= 64);
            for (std::int32_t i = 0; i < characters->getEnemyCount(); ++i) {
                const Vector4 p = characters->getEnemyAt(i)->getPosition();
                fuzzCheck(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            }
        }
    }
    FMStateCore::destroy();
    return 0;
}

bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_field_commands
