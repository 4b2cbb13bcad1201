// Fuzz target of the battle mode's event commands: arbitrary word lists through
// GameModeBattle::translateActorIds, dispatchCommand, runCommandQueue, continueCommand, queryWait
// and queryValue on a battle pushed by a real game-mode manager (its onPushed set-up made the
// camera, the scene, the effect managers, the overlay and the picture, and its opening state the
// field and the participants of an encounter row), with or without a result record, party members
// added by hand, a scripted start and a completed start. Between lists the input may set the
// script handshake to the values the waits test, toggle fast-forward or release the scene once.
// Each list also goes to the character manager itself: its dispatch (on a copy), every
// character's receiver (accept, then execute and the finished test on the first that accepts) and
// its value queries.
//
// Properties: a translation keeps the length and word 0 and turns only actor words, each into
// the characters' own translation of it (a live battle id or -1); the waits the mode answers
// itself give what the handshake says; the result query reads the record or -1; a released scene
// holds no camera, field, scene effects or characters; the battle pops with its group and gives
// back every byte of the engine's default heap, and a completed start leaves the handshake at -1.
// The manager's dispatch puts a named character's number into word 1 (the actor's for
// 0x78000008, whose word 4 of 10001 becomes the target's id); a receiver accepts only the codes
// it executes, addressed to its active character's number, and executes nothing else; the value
// queries of the 0x76 group answer what the lookups give.
//
// Input: a flag byte (bit 0 a result record, bit 1 party members 0 and 2 in slots 0 and 1, bit 2
// a scripted battle, bit 3 the start completed), an encounter row byte (255 none), then records
// of one byte (low five bits: the word count; top three bits: 0 and 4 word 0 from the mode's
// codes with the other words folded onto actor ids, 1 and 5 the mode's codes with the words as
// they come, 2 a code of the 0x72..0x76 and 0x78 families, 6 the same with word 1 folded onto the
// actor ids and the characters' numbers, 3 word 0 as it comes, 7 a control record
// without words: its count 0..5 a handshake value, 6 fast-forward, 7 the scene's release) and
// that many little-endian 32-bit words (a cut-off record is dropped). At most 64 records run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/framework/battle_return.h"
#include "app/modes/core/event_query_result.h"
#include "event/chara/chara.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode_manager.h"
#include "battle/btl_globals.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/event_exec_btl_chara.h"
#include "battle/damage/encounter.h"
#include "battle/modes/game_mode_battle.h"
#include "field/data/fm_data_infomation.h"
#include "fuzz_decode.h"
#include "platform/win32/win32.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/fuzz_support.h"
#include "widgets/screen/contrast.h"

namespace z64fuzz_battle_commands {

namespace {

constexpr std::size_t kMaxInput = 1 << 14;
constexpr int kMaxRecords = 64;
constexpr float kFrame = 1.0f / 60.0f;

using z64test::fuzzCheck;

// The mode's own codes: the commands whose actor words it translates (and the camera set-up),
// the waits and queries it answers; then the overlay's codes.
constexpr std::int32_t kModeCodes[] = {
    0x72000005, 0x72000010, 0x73000004, 0x73000012, 0x73000014, 0x73000018, 0x73000019, 0x7300001b,
    0x7300001c, 0x73000034, 0x73000036, 0x73000038, 0x73000044, 0x73000054, 0x73000055, 0x73000056,
    0x73000057, 0x73000061, 0x73000026, 0x73000028, 0x73000029, 0x73000045, 0x73000049, 0x7300004b,
    0x73000068, 0x74000001, 0x74000003, 0x74000004, 0x74000006, 0x74000007, 0x74000009, 0x74000011,
    0x7200000f, 0x72000013, 0x72000017, 0x7200001a, 0x7500006e, 0x75000070, 0x75000079, 0x7500007a,
    0x76000001, 0x76000010, 0x76000019, 0x7600001d};
constexpr std::int32_t kOverlayCodes[] = {
    ECT_CONTRAST_SET,        ECT_CONTRAST_UNSET,         ECT_CONTRAST_WAIT,   ECT_CONTRAST_SET_MIX,
    ECT_EVENT_CONTRAST_WAIT, ECT_EVENT_CONTRAST_SET_MIX, kContrastQueryExists};
constexpr std::int32_t kFamilies[] = {0x72000000, 0x73000000, 0x74000000,
                                      0x75000000, 0x76000000, 0x78000000};
// Handshake values: none, the opening, and those the waits test.
constexpr std::int32_t kPhases[] = {-1, 0, 1, 3, 4, 7};
// Words an actor word is folded onto, besides the characters' own numbers.
constexpr std::int32_t kActorWords[] = {BtlCharaMgr::kActorId,
                                        BtlCharaMgr::kTargetId,
                                        BtlCharaMgr::kThirdId,
                                        BtlCharaMgr::kThirdId + 1,
                                        BtlCharaMgr::kFirstEventSlotId,
                                        BtlCharaMgr::kFirstEventSlotId + 59,
                                        BtlCharaMgr::kFirstEventSlotId + 60,
                                        2,
                                        3,
                                        -1};

std::int32_t wordAt(const std::uint8_t* p) {
    std::uint32_t w = 0;
    std::memcpy(&w, p, 4);
    return static_cast<std::int32_t>(w);
}

std::uint32_t pick(std::int32_t word, std::size_t count) {
    return static_cast<std::uint32_t>(word) % static_cast<std::uint32_t>(count);
}

std::int32_t modeCode(std::int32_t word) {
    const std::uint32_t n = pick(word, std::size(kModeCodes) + std::size(kOverlayCodes));
    return n < std::size(kModeCodes) ? kModeCodes[n] : kOverlayCodes[n - std::size(kModeCodes)];
}

// The engine files over a temporary "ROOT:" with the heaps, and the field-map table, for the
// process.
struct BattleCommandsSetup {
    BattleCommandsSetup() { table.load(); }
    z64test::FuzzEngineFolder engine{"battle-commands", 8u << 20};
    FMDataInfomation table;
};

void runBattle(const std::uint8_t* data, std::size_t size);

// A first battle, with characters, makes what the character factory and the field keep once
// made, so that every input starts from the same heap.
BattleCommandsSetup& battleCommandsSetup() {
    static BattleCommandsSetup setup;
    static const bool warmed = [] {
        const std::uint8_t plain[] = {2, 0};
        runBattle(plain, sizeof plain);
        return true;
    }();
    static_cast<void>(warmed);
    return setup;
}

void resetBattleGlobals() {
    resetBattleStateBlock();
    resetScriptedBattleGlobals();
    battleFastForward = false;
}

// Words 1.. of a list onto the actor ids and the characters' numbers.
void foldActorWords(EventCommand& cmd, const BtlCharaMgr& charas) {
    std::vector<std::int32_t> targets(std::begin(kActorWords), std::end(kActorWords));
    for (std::size_t i = 0; i < charas.count(); ++i) targets.push_back(charas.at(i)->charaNo());
    for (std::size_t i = 1; i < cmd.size(); ++i) cmd[i] = targets[pick(cmd[i], targets.size())];
}

// Word 1 alone onto the actor ids and the characters' numbers.
void foldWord1(EventCommand& cmd, const BtlCharaMgr& charas) {
    if (cmd.size() < 2) return;
    EventCommand head(cmd.begin(), cmd.begin() + 2);
    foldActorWords(head, charas);
    cmd[1] = head[1];
}

bool listedChara(const BtlCharaMgr& charas, const BtlChara* chara) {
    return chara != nullptr && charas.findById(chara->id) == chara;
}

// The manager's dispatch on a copy: the word it names its character by.
void checkDispatch(BtlCharaMgr& charas, const EventCommand& cmd) {
    if (cmd.empty()) return;
    EventCommand copy = cmd;
    std::int32_t word1 = cmd.size() > 1 ? cmd[1] : 0;
    std::int32_t word4 = cmd.size() > 4 ? cmd[4] : 0;
    if (cmd[0] == EventExecBtlChara::kHitRecordCommand) {
        if (word1 == BtlCharaMgr::kActorId && listedChara(charas, charas.actor))
            word1 = charas.actor->charaNo();
        if (word4 == BtlCharaMgr::kTargetId && listedChara(charas, charas.target))
            word4 = charas.target->id;
    } else if (cmd.size() > 1 && (cmd[0] == 0x70000003 || cmd[0] == 0x70000004 ||
                                  (cmd[0] >= 0x73000000 && cmd[0] <= 0x73000092))) {
        if (const BtlChara* named = charas.resolveSpecialId(word1)) word1 = named->charaNo();
    }
    (void)charas.dispatchEventCommand(copy);
    fuzzCheck(copy.size() == cmd.size() && copy[0] == cmd[0]);
    if (cmd.size() > 1) fuzzCheck(copy[1] == word1);
    if (cmd.size() > 4) fuzzCheck(copy[4] == word4);
}

// Every receiver's accept; the first that accepts executes and is asked whether it finished.
void checkReceivers(BtlCharaMgr& charas, const EventCommand& cmd) {
    const bool handled = !cmd.empty() && EventExecBtlChara::handles(cmd[0]);
    for (std::size_t i = 0; i < charas.count(); ++i) {
        BtlChara* chara = charas.at(i);
        EventExecBtlChara* receiver = chara->eventReceivers[chara->useSecondReceiver ? 1 : 0];
        if (receiver == nullptr) continue;
        if (!receiver->accepts(cmd)) {
            if (!handled) fuzzCheck(!receiver->execute(cmd));
            continue;
        }
        fuzzCheck(handled && cmd[1] == chara->charaNo() && chara->getStateFlag(kBtlFlagActive));
        fuzzCheck(receiver->execute(cmd));
        (void)receiver->isFinished(kFrame, cmd);
        (void)receiver->isIdle(cmd);
        break;
    }
}

// The manager's value queries against its lookups.
void checkCharaQuery(BtlCharaMgr& charas, const EventCommand& cmd) {
    EventQueryResult result;
    const bool answered = charas.queryValue(cmd, &result);
    fuzzCheck(!charas.queryValue(cmd, nullptr));
    if (cmd.empty()) return;
    const std::int32_t arg = cmd.size() > 1 ? cmd[1] : 0;
    const bool acting = listedChara(charas, charas.actor);
    switch (cmd[0]) {
        case 0x76000002: {
            const BtlChara* chara = charas.findById(cmd.size() > 2 ? cmd[2] : 0);
            const bool model = chara != nullptr && chara->sceneChara != nullptr;
            fuzzCheck(answered == model && (!model || result.object == chara->sceneChara));
            break;
        }
        case 0x76000004:
            fuzzCheck(answered && result.list.size() == charas.count());
            break;
        case 0x76000005: {
            const BtlChara* chara = charas.findById(arg);
            fuzzCheck(answered && result.value() == (chara != nullptr ? chara->charaNo() : -1));
            break;
        }
        case 0x76000006: {
            const BtlChara* chara = charas.resolveSpecialId(arg);
            fuzzCheck(answered && result.value() == (chara != nullptr ? chara->charaNo() : arg));
            break;
        }
        case 0x76000007:
            fuzzCheck(answered && result.value() == charas.idOf(arg));
            break;
        case 0x76000008:
            fuzzCheck(answered == acting);
            break;
        case 0x76000014:
            fuzzCheck(answered == acting);
            if (acting) {
                const BtlChara* facing =
                    charas.actor->owner != nullptr ? charas.actor->owner : charas.actor;
                const float heading = facing->getHeading();
                fuzzCheck(std::isnan(heading) || result.position(0) == heading);
            }
            break;
        default:
            break;
    }
}

void checkTranslation(const GameModeBattle& mode, BtlCharaMgr& charas, const EventCommand& cmd) {
    EventCommand translated = cmd;
    mode.translateActorIds(translated);
    fuzzCheck(translated.size() == cmd.size());
    if (cmd.empty()) return;
    fuzzCheck(translated[0] == cmd[0]);
    for (std::size_t i = 1; i < cmd.size(); ++i) {
        if (translated[i] == cmd[i]) continue;
        fuzzCheck(translated[i] == charas.idOf(cmd[i]));
        fuzzCheck(translated[i] == -1 || charas.findById(translated[i]) != nullptr);
    }
}

void checkWait(GameModeBattle& mode, const EventCommand& cmd) {
    const std::int32_t phase = battleScriptPhase;
    bool done = false;
    const bool answered = mode.queryWait(cmd, done);
    if (cmd.empty()) {
        fuzzCheck(!answered);
        return;
    }
    switch (cmd[0]) {
        case 0x72000013:
        case 0x72000017:
            fuzzCheck(answered && done);
            break;
        case 0x7500006e:
            fuzzCheck(answered && done == (phase == 1));
            break;
        case 0x75000070:
            fuzzCheck(answered && done == (phase == 7));
            break;
        case 0x75000079:
        case 0x7500007a:
            fuzzCheck(answered);
            if (phase != 4) {
                fuzzCheck(!done && battleScriptPhase == phase);
            } else {
                fuzzCheck(battleScriptPhase == 3 || battleScriptPhase == 4);
                fuzzCheck(done == (battleScriptPhase == 4));
            }
            break;
        default:
            break;
    }
}

void checkQuery(GameModeBattle& mode, const BtlReturn* record, const EventCommand& cmd) {
    EventQueryResult result;
    const bool answered = mode.queryValue(cmd, &result);
    fuzzCheck(!mode.queryValue(cmd, nullptr));
    if (cmd.empty()) {
        fuzzCheck(!answered);
        return;
    }
    switch (cmd[0]) {
        case 0x76000001:
            fuzzCheck(answered && result.object == mode.sceneEffects());
            break;
        case 0x76000010:
            fuzzCheck(answered && result.words[EventQueryResult::kKindWord] ==
                                      (record != nullptr ? record->result : -1));
            break;
        case 0x7600001d:
            fuzzCheck(answered && result.value() == 1);
            break;
        default:
            break;
    }
}

// A control record: the handshake, fast-forward or the scene's release.
void control(GameModeBattle& mode, std::size_t count) {
    if (count < std::size(kPhases)) {
        battleScriptPhase = kPhases[count];
    } else if (count == 6) {
        battleFastForward = !battleFastForward;
    } else if (count == 7 && !mode.sceneReleased()) {
        mode.releaseScene();
        fuzzCheck(mode.sceneReleased());
    }
}

// One battle: pushed, the records, popped.
void runBattle(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t flags = data[0];
    const std::int32_t row = data[1] == 0xff ? -1 : data[1];
    resetBattleGlobals();
    win32::srand(1);
    BtlReturn record;
    BtlReturn* const result = (flags & 1) != 0 ? &record : nullptr;
    scriptedBattleActive = (flags & 4) != 0;
    GameModeManager manager;
    manager.setCreateHook([](GameModeManager& m, const GAMEMODE_CREATE_DATA& request) {
        return static_cast<IGameMode*>(vantor::newObject<GameModeBattle>(
            &m, static_cast<Encounter*>(request.encountData), request.battleReturn));
    });
    GAMEMODE_CREATE_DATA request;
    request.setBattle(Encounter::create(row), result, false, false, false);
    manager.requestAdd(0, request);
    manager.processRequests();
    auto* mode = dynamic_cast<GameModeBattle*>(manager.findMode(GAME_MODE_TYPE_INFO_BATTLE, 0));
    fuzzCheck(mode != nullptr && mode->camera() != nullptr && mode->scene() != nullptr);
    fuzzCheck(mode->field() != nullptr && activeObjectRegistry().top(kSlotBattle) == mode);
    BtlCharaMgr& charas = mode->charas();
    if ((flags & 2) != 0) charas.createParticipants({{0, 0}, {2, 1}}, {});
    if ((flags & 8) != 0) {
        mode->startBattle();
        fuzzCheck(mode->setUpComplete() && mode->encounter() == nullptr);
    }

    std::size_t at = 2;
    for (int n = 0; n < kMaxRecords && at < size; ++n) {
        const std::uint8_t head = data[at++];
        const std::size_t count = head & 0x1f;
        const std::uint32_t kind = head >> 5;
        if (kind == 7) {
            control(*mode, count);
            continue;
        }
        if (size - at < count * 4) break;
        EventCommand cmd(count);
        for (std::size_t i = 0; i < count; ++i) cmd[i] = wordAt(data + at + 4 * i);
        at += count * 4;
        if (!cmd.empty()) {
            if (kind == 0 || kind == 1 || kind == 4 || kind == 5) {
                cmd[0] = modeCode(cmd[0]);
                if (kind == 0 || kind == 4) foldActorWords(cmd, charas);
            } else if (kind == 2 || kind == 6) {
                cmd[0] = kFamilies[pick(cmd[0] >> 8, std::size(kFamilies))] | (cmd[0] & 0x7f);
                if (kind == 6) foldWord1(cmd, charas);
            }
        }

        checkTranslation(*mode, charas, cmd);
        (void)mode->dispatchCommand(cmd);
        mode->runCommandQueue(kFrame);
        (void)mode->continueCommand(kFrame, cmd);
        checkWait(*mode, cmd);
        checkQuery(*mode, result, cmd);
        if (!mode->sceneReleased()) {
            checkDispatch(charas, cmd);
            checkReceivers(charas, cmd);
            checkCharaQuery(charas, cmd);
        }
        if (mode->sceneReleased()) {
            fuzzCheck(mode->camera() == nullptr && mode->field() == nullptr);
            fuzzCheck(mode->sceneEffects() == nullptr && charas.count() == 0);
        }
    }

    manager.requestPopGroup(0);
    manager.processRequests();
    fuzzCheck(manager.findMode(GAME_MODE_TYPE_INFO_BATTLE, 0) == nullptr);
    fuzzCheck(activeObjectRegistry().top(kSlotBattle) == nullptr);
    fuzzCheck(battleScriptPhase == -1 || (flags & 8) == 0);
    resetBattleGlobals();
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(battle_commands)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput || size < 2) return 0;
    vantor::VNMemoryAllocator& heap = battleCommandsSetup().engine.heaps().defaultHeap();
    const std::size_t heapBefore = heap.getExactUsedSize();
    runBattle(data, size);
    fuzzCheck(heap.getExactUsedSize() == heapBefore);
    return 0;
}

// Its corpus keeps no valid/ folder: word lists have no payload of their own to compare.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_battle_commands
