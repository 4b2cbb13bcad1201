// The element core's adapter: the group commands over characters and gimmicks and its queries.
#include "field/element/fm_element_event.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "event/chara/chara.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_object.h"
#include "field/chara/fm_player.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/world/fm_world.h"

namespace fm_element_event_detail {

// The first word of the commands handled here. Two of them, kMacroCharaWait and kQueueWait, are in
// neither list below: waitsOnCommand compares them itself. kPlayerLandWait is an ordinary command
// that stays unfinished until the player stands.
enum : std::int32_t {
    kMacroCharaWait = 0x70000003,
    kPlayerLandWait = 0x71000001,
    kCharaAdd = 0x71000003,
    kCharaAddExtended = 0x71000004,
    kCharaRemove = 0x71000005,
    kCharaCollision = 0x71000008,
    kGimmickRebuildAll = 0x7100000d,
    kGimmickRebuildKind = 0x7100000e,
    kGimmickIcons = 0x7100000f,
    kGimmickSaveEnabled = 0x71000012,
    kGimmickRestoreEnabled = 0x71000013,
    kGimmickEnable = 0x71000014,
    kPersonToSpawn = 0x7100001e,
    kCharaFade = 0x71000021,
    kCharaTint = 0x71000026,
    kCharaAdd28 = 0x71000028,
    kQueueWait = 0x75000018,
    kQueryIds = 0x76000004,
    kQueryCharacter = 0x7600000d,
    kQueryValue = 0x76000014,
    kQueryGimmick = 0x76000018,
};

// acceptsCommand takes exactly these codes. One added here needs its case in execute as well, or
// it is accepted and does nothing; kPlayerLandWait is the exception, since its work is done in
// isFinished.
constexpr std::int32_t kCommands[] = {
    kPlayerLandWait,     kCharaAdd,
    kCharaAddExtended,   kCharaRemove,
    kCharaCollision,     kGimmickRebuildAll,
    kGimmickRebuildKind, kGimmickIcons,
    kGimmickSaveEnabled, kGimmickRestoreEnabled,
    kGimmickEnable,      kPersonToSpawn,
    kCharaFade,          kCharaTint,
    kCharaAdd28,
};
// Read by both answersQuery and answerQuery, so the two cannot disagree about which queries are
// taken.
constexpr std::int32_t kQueries[] = {kQueryIds, kQueryCharacter, kQueryValue, kQueryGimmick};

// A value (the word / 100) from this on asks for the player's heading.
constexpr float kHeadingValue = 999.0f;

// An empty command gives 0, which is in neither list and equals no wait code, so it is refused at
// each step.
std::int32_t codeOf(const EventCommand& cmd) { return cmd.empty() ? 0 : cmd[0]; }

// Commands may end early: for {0x71000003, 7}, word 1 is 7 and word 2 is the fallback.
std::int32_t wordAt(const EventCommand& cmd, std::size_t index, std::int32_t fallback) {
    return index < cmd.size() ? cmd[index] : fallback;
}

// The fallback counts only for a missing word; a word that is there and 0 gives false even when
// the fallback is true.
bool flagAt(const EventCommand& cmd, std::size_t index, bool fallback) {
    return index < cmd.size() ? cmd[index] != 0 : fallback;
}

template <std::size_t N>
bool listed(const std::int32_t (&codes)[N], std::int32_t code) {
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// Looked up anew at each use and null when there is no such core, so callers check before using
// it.
FMCharacterCore* characters() { return FMCharacterCore::instance(); }
FMGimmickCore* gimmicks() { return FMGimmickCore::instance(); }

}  // namespace fm_element_event_detail

namespace d = fm_element_event_detail;

// ---- slots -------------------------------------------------------------------------------------

bool FMElementEvent::acceptsCommand(const EventCommand& cmd) {
    return d::listed(d::kCommands, d::codeOf(cmd));
}

// Claims a character wait only when no character has the id, so that a wait for somebody absent
// does not go unanswered. If one has it, the wait is left to that character's own receiver.
bool FMElementEvent::waitsOnCommand(const EventCommand& cmd) {
    const std::int32_t code = d::codeOf(cmd);
    if (code == d::kQueueWait) return true;
    if (code != d::kMacroCharaWait) return false;
    FMCharacterCore* core = d::characters();
    return core == nullptr || core->findCharacter(d::wordAt(cmd, 1, -1), -1) == nullptr;
}

bool FMElementEvent::answersQuery(const EventCommand& cmd) {
    return d::listed(d::kQueries, d::codeOf(cmd));
}

// Only the wait for the player's landing can take longer than one step. Without a character core
// or a player it is over at once, as nobody is left to land.
bool FMElementEvent::isFinished(float /*dt*/, const EventCommand& cmd) {
    if (d::codeOf(cmd) != d::kPlayerLandWait) return true;
    FMCharacterCore* core = d::characters();
    const FMPlayer* player = core != nullptr ? core->getPlayer() : nullptr;
    return player == nullptr || player->isBodyGrounded();
}

// A missing core, character or gimmick makes the command do nothing, and it still returns true so
// that the event goes on.
bool FMElementEvent::execute(const EventCommand& cmd) {
    FMCharacterCore* core = d::characters();
    FMGimmickCore* gimmickCore = d::gimmicks();
    // Not an id for each code: the rebuild by kind reads it as the kind, and the icon command
    // reads the same word as a flag.
    const std::int32_t id = d::wordAt(cmd, 1, -1);
    switch (d::codeOf(cmd)) {
        case d::kCharaAdd:
            // Somebody who is already there is left alone, event group included; only a newly made
            // person gets the group in word 2.
            if (core != nullptr && core->findCharacter(id, -1) == nullptr) {
                if (FMNpc* made = core->spawnPerson(id, 0))
                    setEventGroup(made, d::wordAt(cmd, 2, 0));
            }
            break;
        case d::kCharaAddExtended:
        case d::kCharaAdd28:
            spawnAndPass(cmd);
            break;
        case d::kCharaRemove:
            if (core != nullptr) static_cast<void>(core->removeCharacter(id, -1));
            break;
        case d::kCharaCollision:
            // Both flags count as on when missing, so a command with just the id switches
            // collision and gravity back on.
            if (FMICharacter* character = core != nullptr ? core->findCharacter(id, -1) : nullptr) {
                character->setCollisionEnabled(d::flagAt(cmd, 2, true));
                character->setGravityEnabled(d::flagAt(cmd, 3, true));
            }
            break;
        case d::kGimmickRebuildAll:
            if (gimmickCore != nullptr) {
                // The states are saved first because the rebuild makes the gimmicks again; -1
                // stands for all kinds.
                gimmickCore->saveStates(-1);
                gimmickCore->rebuild(-1);
            }
            // Refreshed after the rebuild, so that the map is drawn from the new gimmicks. This
            // happens even without a gimmick core.
            if (FMWorld* world = FMWorld::instance()) world->refreshMinimap(world->currentMap);
            break;
        case d::kGimmickRebuildKind:
            if (gimmickCore != nullptr) {
                // Here the word is the kind. If it is missing, -1 is passed, the same value the
                // full rebuild uses.
                gimmickCore->saveStates(id);
                gimmickCore->rebuild(id);
            }
            break;
        case d::kGimmickIcons:
            if (gimmickCore != nullptr) gimmickCore->iconsDuringEvents = d::flagAt(cmd, 1, false);
            break;
        case d::kGimmickSaveEnabled:
            saveGimmicksEnabled();
            break;
        case d::kGimmickRestoreEnabled:
            restoreGimmicksEnabled();
            break;
        case d::kGimmickEnable:
            if (gimmickCore != nullptr)
                gimmickCore->setGimmickEnabled(id, d::flagAt(cmd, 2, false));
            break;
        case d::kPersonToSpawn:
            // Searches the people only, so the player, symbols and objects cannot be moved by this
            // command.
            if (FMNpc* person = core != nullptr ? core->findPerson(id) : nullptr)
                static_cast<void>(person->placeAtSpawn());
            break;
        case d::kCharaFade:
            fadeGroup(cmd);
            break;
        case d::kCharaTint:
            tintGroup(cmd);
            break;
        // kPlayerLandWait ends up here: there is nothing to do, and isFinished does the waiting.
        default:
            break;
    }
    return true;
}

bool FMElementEvent::answerQuery(const EventCommand& cmd, EventQueryResult* result) {
    const std::int32_t code = d::codeOf(cmd);
    if (!d::listed(d::kQueries, code)) return false;
    // A null result still claims the query, but nothing is looked up or written.
    if (result == nullptr) return true;
    FMCharacterCore* core = d::characters();
    const std::int32_t id = d::wordAt(cmd, 1, -1);
    switch (code) {
        case d::kQueryIds:
            if (core != nullptr) {
                if (const FMPlayer* player = core->getPlayer())
                    result->list.push_back(player->charaId);
                for (const FMNpc* person : core->people)
                    if (person != nullptr) result->list.push_back(person->charaId);
            }
            break;
        case d::kQueryCharacter: {
            FMICharacter* character = core != nullptr ? core->findCharacter(id, -1) : nullptr;
            // The kept entry is dropped together with the answer, so no engine character of
            // somebody gone stays behind in it.
            if (character == nullptr) {
                m_objects.erase(id);
                result->object = nullptr;
                break;
            }
            // One entry per id, reused and filled again at each query. The result points into
            // m_objects, so it must not be used after the entry is erased or forget is called.
            EventSceneObject& object = m_objects[id];
            object.chara = character->chara;
            result->object = &object;
            break;
        }
        case d::kQueryValue: {
            // 4500 gives 45.0, which is handed back as it is; 99900 gives 999.0 and asks for the
            // player's heading instead.
            const float value = static_cast<float>(d::wordAt(cmd, 1, 0)) / 100.0f;
            if (value < d::kHeadingValue) {
                result->setPosition(0, value);
                break;
            }
            // With no player, or while its engine character is dropped, no position is written,
            // yet the query counts as answered.
            const FMPlayer* player = core != nullptr ? core->getPlayer() : nullptr;
            if (player != nullptr && player->chara != nullptr)
                result->setPosition(0, player->chara->transforms[0].rotation.y);
            break;
        }
        case d::kQueryGimmick: {
            FMGimmickCore* gimmickCore = d::gimmicks();
            const FMGimmick* gimmick =
                gimmickCore != nullptr ? gimmickCore->findGimmick(id) : nullptr;
            if (gimmick == nullptr) {
                m_points.erase(id);
                result->object = nullptr;
                break;
            }
            // Position and angle are copied, so the point shows the gimmick as it was at the last
            // query and does not follow it.
            EventPlacedPoint& point = m_points[id];
            point.position = gimmick->position;
            point.angle = gimmick->rotation;
            result->object = &point;
            break;
        }
        default:
            break;
    }
    // Also reached when nothing was found: the caller then gets an answer whose object is null.
    result->setAnswered(true);
    return true;
}

// ---- event groups ------------------------------------------------------------------------------

std::int32_t FMElementEvent::eventGroupOf(const FMICharacter* character) const {
    // Null reads as group 0, which is also the group of characters without one, so callers that
    // compare groups sort out null first.
    return character != nullptr ? character->eventGroup : 0;
}

void FMElementEvent::setEventGroup(FMICharacter* character, std::int32_t group) {
    if (character != nullptr) character->eventGroup = group;
}

// Ends the life of the objects and points handed out by earlier queries, so no result may still be
// in use.
void FMElementEvent::forget() {
    m_objects.clear();
    m_points.clear();
}

// ---- commands ----------------------------------------------------------------------------------

void FMElementEvent::spawnAndPass(const EventCommand& cmd) {
    FMCharacterCore* core = d::characters();
    if (core == nullptr) return;
    const std::int32_t id = d::wordAt(cmd, 1, -1);
    // Only 0x71000028 carries a creation option; a positive one counts as none.
    const std::int32_t option =
        d::codeOf(cmd) == d::kCharaAdd28 ? std::min(d::wordAt(cmd, 13, 0), 0) : 0;
    // Makes a person only for an id that nobody has. The lookup after it then serves old and new
    // characters alike, and is null if none could be made.
    if (core->findCharacter(id, -1) == nullptr) static_cast<void>(core->spawnPerson(id, option));
    FMICharacter* character = core->findCharacter(id, -1);
    if (character == nullptr) return;
    // The command reaches this character alone, never the whole fan-out.
    if (character->eventBlocked == 0)
        static_cast<void>(character->eventDispatchContinue(0.0f, cmd));
    // Set even when the exclusion byte kept the command from the character; without word 12 the
    // group becomes 0.
    setEventGroup(character, d::wordAt(cmd, 12, 0));
}

// Fades a whole group except one id. The words {code, 1, 50, -1, 1, 2} take all of group 2 but
// character 1 from alpha 0 to 1 with scale 0.5; with word 4 at 0 the fade runs from 1 to 0.
void FMElementEvent::fadeGroup(const EventCommand& cmd) {
    FMCharacterCore* core = d::characters();
    if (core == nullptr) return;
    const std::int32_t excluded = d::wordAt(cmd, 1, -1);
    const float scale = static_cast<float>(d::wordAt(cmd, 2, 0)) / 100.0f;
    const std::int32_t curve = d::wordAt(cmd, 3, -1);
    const bool fadeIn = d::flagAt(cmd, 4, false);
    const std::int32_t group = d::wordAt(cmd, 5, 0);
    std::vector<FMICharacter*> all;
    core->collectCharacters(all);
    for (FMICharacter* character : all) {
        if (character == nullptr || character->charaId == excluded) continue;
        if (eventGroupOf(character) != group) continue;
        character->alphaCurve.start(curve, fadeIn ? 0.0f : 1.0f, fadeIn ? 1.0f : 0.0f, scale);
    }
}

// Tints a whole group, with nobody left out. The group is word 1 here, not word 5 as in the fade.
void FMElementEvent::tintGroup(const EventCommand& cmd) {
    FMCharacterCore* core = d::characters();
    if (core == nullptr) return;
    const std::int32_t group = d::wordAt(cmd, 1, 0);
    const std::int32_t easing = d::wordAt(cmd, 2, -1);
    const float time = static_cast<float>(d::wordAt(cmd, 3, 0)) / 100.0f;
    // 128 is full strength: 128 gives 1.0 and 64 gives 0.5. A missing part gives 0, the fourth one
    // too.
    const auto part = [&cmd](std::size_t index) {
        return static_cast<float>(d::wordAt(cmd, index, 0)) / 128.0f;
    };
    const Vector4 colour{part(4), part(5), part(6), part(7)};
    std::vector<FMICharacter*> all;
    core->collectCharacters(all);
    for (FMICharacter* character : all) {
        // The tint is applied to the engine character, which the player lacks while it is dropped;
        // the fade works on the field character and needs no such check.
        if (character == nullptr || character->chara == nullptr) continue;
        if (eventGroupOf(character) == group) character->chara->fadeColor(colour, time, easing);
    }
}

// Has to be paired with a restore: a second save before it would find the gimmicks off and record
// them so.
void FMElementEvent::saveGimmicksEnabled() {
    FMGimmickCore* core = d::gimmicks();
    if (core == nullptr) return;
    for (FMGimmick* gimmick : core->activeList()) {
        if (gimmick == nullptr) continue;
        // The state is read before the gimmick is switched off in the next statement; the other
        // way round, 0 would be saved for all.
        core->savedEnabled[gimmick->id] = gimmick->isEnabled() ? 1 : 0;
        gimmick->setEnabled(false, false);
    }
}

void FMElementEvent::restoreGimmicksEnabled() {
    FMGimmickCore* core = d::gimmicks();
    if (core == nullptr) return;
    for (FMGimmick* gimmick : core->activeList()) {
        if (gimmick == nullptr) continue;
        const auto saved = core->savedEnabled.find(gimmick->id);
        // A gimmick without a saved entry, such as one placed since the save, keeps its present
        // state.
        if (saved != core->savedEnabled.end()) gimmick->setEnabled(saved->second != 0, false);
    }
    // Emptied, so that another restore without a new save changes nothing.
    core->savedEnabled.clear();
}
