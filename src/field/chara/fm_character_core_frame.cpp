// The character manager's frame: the update in its fixed order, the talk and present check, the
// talk balloons, the timed player aura, the battle hooks and the rebuild after a model change.
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "data/party/friendship.h"
#include "event/chara/chara_registry.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_object.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/element/fm_effect_core.h"
#include "field/element/fm_element_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/script/fm_brain.h"
#include "field/state/fm_state_core.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "widgets/balloon/balloon.h"

namespace fm_character_core_frame_detail {

// The AI mode of a symbol that is leaving the map.
constexpr std::int32_t kAiModeVanishing = 2;
// Seconds after a change of period or weather before the map is repopulated, and after a
// gathering before one more symbol comes out.
constexpr float kRepopulateDelay = 3.0f;
constexpr float kSpawnDelay = 1.0f;
// The screen point a person must show to be talked to.
constexpr std::int32_t kTalkScreenPoint = 4;

// Height is left out, so a person on a ledge above the player counts as near as one beside them:
// (0, 9, 0) and (3, 0, 4) give 9 + 16 = 25. The root is never taken, which is enough for finding
// the nearest but means the result must not be compared with a plain distance.
float groundDistanceSquared(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The talk check must ask for this kind, not brainKind itself, or a person left on the default
// setting whose default is the event brain would slip past its test.
std::int32_t effectiveBrainKind(const FMICharacter& character) {
    return character.brainKind == kBrainKindDefault ? character.defaultBrainKind
                                                    : character.brainKind;
}

// Update step 8: symbols leaving the map whose colour is gone are removed with state 0; true when
// a symbol was leaving this frame.
bool removeVanishedSymbols(FMCharacterCore& core) {
    std::vector<FMEnemy*>& enemies = core.enemies;
    bool leaving = false;
    const std::int32_t map = getCurrentFieldMapId();
    // The loop header does not advance i. The paths that keep an entry step on themselves, while
    // an erase moves the next symbol into slot i, so stepping there as well would skip it.
    for (std::size_t i = 0; i < enemies.size();) {
        FMEnemy* enemy = enemies[i];
        if (enemy == nullptr || enemy->getAiMode() != kAiModeVanishing) {
            ++i;
            continue;
        }
        // Set before the colour test, so the frame that removes the last leaving symbol still
        // returns true and the repopulation can start on the next frame at the earliest.
        leaving = true;
        // A symbol without an engine character has no colour to wait for.
        if (enemy->chara != nullptr && enemy->getColor().w > 0.0f) {
            ++i;
            continue;
        }
        // The id is read out while the symbol still exists; the state, the call log and the trace
        // line use it.
        const std::int32_t id = enemy->getSymbolId();
        // State 0 means gone without a battle, so mayReappear lets the symbol return at the next
        // candidate build. State 2, defeated, would put it under the no-respawn flag and the
        // chance roll instead.
        core.setEnemyState(map, id, 0);
        core.calls.add("remove symbol " + std::to_string(id));
        fieldTrace("field symbol " + std::to_string(id) + " removed state 0");
        // The pointer leaves the list before the object is deleted, so the list holds no dangling
        // entry while the deletion runs.
        enemies.erase(enemies.begin() + static_cast<std::ptrdiff_t>(i));
        vantor::deleteObject(enemy);
    }
    return leaving;
}

// Update step 10, while no event runs: the repopulation after a change of period or weather and
// the one symbol after a gathering.
void stepEnemyTimers(FMCharacterCore& core, float dt, bool symbolLeaving) {
    if (core.repopulatePending != 0) {
        // The time also counts while a symbol is leaving; just the firing is held back. If the
        // last one is removed at 3.4 seconds, the repopulation follows on the next frame and does
        // not wait another three seconds.
        core.repopulateTimer += dt;
        // The repopulation waits while a symbol is still leaving.
        if (core.repopulateTimer > kRepopulateDelay && !symbolLeaving) {
            // The map id is read when the timer fires, not when the request was made, so the
            // candidates belong to the map that is current now.
            core.buildEnemyCandidates(getCurrentFieldMapId());
            core.spawnEnemyCandidates(true);
            core.repopulateTimer = 0.0f;
            core.repopulatePending = 0;
            if (FMWorld* world = FMWorld::instance()) world->updateMinimapSymbols();
        }
    }
    // Both timers can fire in one frame. The repopulation comes first, so this symbol is tested
    // against the count it leaves: with a limit of 4 and four symbols placed, the extra one is
    // refused.
    if (core.spawnPending != 0) {
        core.spawnTimer += dt;
        if (core.spawnTimer > kSpawnDelay) {
            // The result is dropped on purpose of the flow below: the request is cleared even if
            // no symbol could be placed, so it gets one try and is not repeated each frame.
            static_cast<void>(core.spawnRandomEnemySymbol());
            core.spawnTimer = 0.0f;
            core.spawnPending = 0;
            if (FMWorld* world = FMWorld::instance()) world->updateMinimapSymbols();
        }
    }
}

}  // namespace fm_character_core_frame_detail

// ---- frame -----------------------------------------------------------------------------------

bool FMCharacterCore::update(float dt) {
    namespace d = fm_character_core_frame_detail;
    if (auraActive != 0) updatePlayerAura();
    if (player != nullptr) static_cast<void>(player->update(dt));
    // Index walks: a brain may change the lists it is walked in.
    for (std::size_t i = 0; i < people.size(); ++i) {
        if (people[i] != nullptr) static_cast<void>(people[i]->update(dt));
    }
    // This walk holds an iterator, unlike the index walks around it, so a balloon's update must
    // not lead to closeTalkBalloon for its own id: that would erase the entry being visited.
    for (auto& [id, balloon] : talkBalloons) {
        calls.add("balloon update " + std::to_string(id));
        static_cast<void>(balloon->update(dt));
    }
    // The symbols go through three separate walks, so each preUpdate is done before the first
    // update, and each update before the first lateUpdate. Merging the loops would let a symbol
    // meet others that are a stage ahead or behind.
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        FMEnemy* enemy = enemies[i];
        if (enemy == nullptr) continue;
        static_cast<void>(enemy->preUpdate(dt));
        enemy->lateUpdated = 1;
    }
    // The worker pool stays empty: the game thread takes every index of the enemy job in turn.
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        if (enemies[i] != nullptr) static_cast<void>(enemies[i]->update(dt));
    }
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        if (enemies[i] != nullptr) static_cast<void>(enemies[i]->lateUpdate(dt));
    }
    // Removal waits until the three walks are over, so the colour tested is the one this frame's
    // updates left and no walk has entries shifting under it. The result feeds the timers below.
    const bool leaving = d::removeVanishedSymbols(*this);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i] != nullptr) static_cast<void>(objects[i]->update(dt));
    }
    // An event freezes the timers rather than merely delaying their effect: a repopulation 2
    // seconds in when an event starts still needs more than 1 second after it ends. Symbols
    // already leaving are still removed meanwhile.
    if (!isFieldEventRunning()) d::stepEnemyTimers(*this, dt, leaving);
    return true;
}

bool FMCharacterCore::checkTalkTarget() {
    namespace d = fm_character_core_frame_detail;
    if (player == nullptr) return false;
    FMAdvertiseCore* advertise = FMAdvertiseCore::instance();
    // The null test on the brain has to stand before the two brain calls, which rely on the short
    // circuit.
    if (!player->isGrounded() || player->brainBusy != 0 || player->brain == nullptr ||
        player->brain->isJumping() || player->brain->isSwinging()) {
        if (advertise != nullptr) advertise->hideTalkPromptIcon();
        return false;
    }
    const Vector4 at = player->getPosition();
    FMNpc* target = nullptr;
    float nearest = 0.0f;
    for (FMNpc* person : people) {
        if (person == nullptr) continue;
        const float distance = d::groundDistanceSquared(person->getPosition(), at);
        // The strict comparison keeps the earlier person in the list when two are equally near.
        if (target == nullptr || distance < nearest) {
            target = person;
            nearest = distance;
        }
    }
    if (target == nullptr) return false;
    // Only the nearest person is considered. If that one cannot talk, is not activated, is still
    // fading or is run by an event, the check ends here, even with a willing person just behind.
    // The placement test comes first because isTalk is read through it.
    if (target->placement == nullptr || target->placement->isTalk == 0 || target->activated == 0 ||
        target->alphaMove.remaining > 0.0f || d::effectiveBrainKind(*target) == kBrainKindEvent)
        return false;
    if (!isActorOnScreen(target->charaId, d::kTalkScreenPoint)) {
        if (advertise != nullptr) advertise->hidePromptIcon(true);
        return false;
    }
    FMStateCore* states = FMStateCore::instance();
    // A present takes precedence over a talk, but only for a friend on these map kinds. If no
    // present can be given or its checkTalk fails, control falls through to the ordinary talk
    // below.
    if (target->friendIndex != -1 && isCurrentFieldMapKind19to21()) {
        player->interactKind = 1;
        if (vantor::FriendshipManager().canGivePresent(
                vantor::charaToFriendIndex(target->charaId)) &&
            target->checkTalk(*player, 1, false)) {
            if (states == nullptr) return false;
            states->requestPresent(target->charaId);
            return true;
        }
    }
    // checkTalk stands before the null test, so it runs even when there is no state core to take
    // the request.
    if (!target->checkTalk(*player, 0, false) || states == nullptr) return false;
    states->requestTalk(target->charaId);
    return true;
}

bool FMCharacterCore::drawTalkBalloons() {
    for (auto& [id, balloon] : talkBalloons) {
        calls.add("balloon draw " + std::to_string(id));
        static_cast<void>(balloon->draw());
    }
    return true;
}

// ---- talk balloons and talking people ---------------------------------------------------------

void FMCharacterCore::openTalkBalloon(std::int32_t charaId) {
    // Pages are built from a person; an id no person has opens nothing.
    const FMNpc* person = findPerson(charaId);
    if (person == nullptr) return;
    std::vector<BalloonMessage> pages;
    if (FMElementCore* elements = FMElementCore::instance())
        static_cast<void>(
            elements->buildTalkPages(person->placement, person->charaId, pages, -1, true));
    Balloon* balloon = vantor::newObject<Balloon>();
    if (balloon == nullptr) return;
    balloon->setMessageList(pages);
    balloon->showPage(0, true);
    balloon->setVoiceBase(0);
    // The range is inclusive, hence the minus one: three pages give 0 to 2. advanceTalkBalloon
    // compares against this last index to know when to close.
    balloon->setPageRange(0, static_cast<std::int32_t>(pages.size()) - 1);
    // The map owns its balloons, one for an id. Opening a second for the same person deletes the
    // first, and the reference lets the new one take over the same entry.
    Balloon*& slot = talkBalloons[charaId];
    vantor::deleteObject(slot);
    slot = balloon;
}

void FMCharacterCore::closeTalkBalloon(std::int32_t charaId) {
    const auto found = talkBalloons.find(charaId);
    if (found == talkBalloons.end()) return;
    // The pointer is copied out first, because the erase makes the iterator invalid. An entry
    // holding null is erased too.
    Balloon* balloon = found->second;
    talkBalloons.erase(found);
    if (balloon == nullptr) return;
    balloon->startClose();
    vantor::deleteObject(balloon);
}

void FMCharacterCore::advanceTalkBalloon(std::int32_t charaId) {
    const auto found = talkBalloons.find(charaId);
    if (found == talkBalloons.end() || found->second == nullptr) return;
    Balloon* balloon = found->second;
    // With pages 0 to 2 showing page 0, two calls turn the page and the third closes the balloon.
    if (balloon->getCurrentPageIndex() != balloon->getRangeLast()) {
        balloon->nextPage();
        return;
    }
    closeTalkBalloon(charaId);
}

void FMCharacterCore::addTalkingCharacter(FMICharacter* character) {
    // Duplicates are not filtered: a character added twice gets onTalkEnd twice from endAllTalks.
    // The list merely refers to characters owned elsewhere.
    if (character != nullptr) talkingCharacters.push_back(character);
}

bool FMCharacterCore::isTalking(const FMICharacter* character) const {
    if (character == nullptr) return false;
    for (const FMICharacter* talking : talkingCharacters)
        if (talking == character) return true;
    return false;
}

void FMCharacterCore::endAllTalks() {
    // Walked by index with the size read anew on each pass, so a brain that changes the list in
    // onTalkEnd does not invalidate the walk.
    for (std::size_t i = 0; i < talkingCharacters.size(); ++i) {
        FMICharacter* talking = talkingCharacters[i];
        if (talking != nullptr && talking->brain != nullptr) talking->brain->onTalkEnd();
    }
}

void FMCharacterCore::refreshTalkIcons() {
    calls.add("refreshTalkIcons");
    for (FMNpc* person : people)
        if (person != nullptr) person->updateTalkIcon(false);
}

// ---- battles and model rebuilds ---------------------------------------------------------------

// The battle borrows the registered engine characters: the people let go of theirs first and
// take them back after.
void FMCharacterCore::suspendCharacters() {
    calls.add("suspendCharacters");
    for (FMNpc* person : people)
        if (person != nullptr) person->resetAfterEvent();
    for (FMEnemy* symbol : enemies)
        if (symbol != nullptr) symbol->suspend();
}

void FMCharacterCore::resumeCharacters() {
    calls.add("resumeCharacters");
    for (FMNpc* person : people)
        if (person != nullptr) person->reattach();
    for (FMEnemy* symbol : enemies)
        if (symbol != nullptr) symbol->resume();
}

// The id array is also an output: entries handled here become -1 and the others stay for the
// caller. With the player as 5 and a registered 9 flagged 1, {5, 9, 12} becomes {-1, -1, 12} if 12
// is not registered. Null flags leave just the player to match.
void FMCharacterCore::rebuildCharacters(std::int32_t* ids, const std::uint8_t* flags,
                                        std::int32_t count) {
    struct KeptPlayer {
        std::int32_t id;
        Vector4 position;
        Vector4 rotation;
        std::int32_t tag;
        std::int32_t variant;
        float frame;
    };
    std::vector<KeptPlayer> kept;
    bool marked[2] = {false, false};
    for (std::int32_t i = 0; ids != nullptr && i < count; ++i) {
        if (player != nullptr && player->charaId == ids[i]) {
            // Pose and motion are copied by value, since the player object is deleted before its
            // successor is made.
            kept.push_back({player->charaId, player->getPosition(), player->getBrainRotation(),
                            player->motionTag, player->motionVariant, player->getMotionFrame()});
            ids[i] = -1;
        } else if (isCharaRegistered(ids[i]) && flags != nullptr && flags[i] != 0) {
            // This reports on the lookup just made by isCharaRegistered, so no other registry
            // lookup may come between the two.
            const std::int32_t list = lastFoundCharaList();
            if (list == 0 || list == 1) marked[list] = true;
            ids[i] = -1;
        }
    }
    // Player and people go before the registries are emptied, as they use the characters
    // registered there. The people are cleared even when no id matched, and placePeople puts them
    // back further down.
    if (!kept.empty()) deletePlayer();
    clearPeople();
    for (std::int32_t g = 0; g < 2; ++g) {
        if (!marked[g]) continue;
        emptyCharaRegistry(g);
        prepareCharaRegistry(g, g != 0 ? 1 : 0, 0);
    }
    for (const KeptPlayer& entry : kept) {
        FMPlayer* made = createPlayer(entry.id);
        if (made == nullptr) continue;
        made->setPosition(entry.position);
        made->setRotation(entry.rotation);
        static_cast<void>(made->setMotion(entry.tag, entry.variant, 0.0f, true, true));
        // Set after setMotion, which starts the motion at 0, so that the new player carries on
        // from the frame the old one had reached.
        made->setMotionFrame(entry.frame);
    }
    FMWorld* world = FMWorld::instance();
    if (FMElementCore* elements = FMElementCore::instance();
        elements != nullptr && world != nullptr)
        elements->placePeople(world->getFieldMapId());
    if (world != nullptr) {
        static_cast<void>(world->applyPartVisibility());
        static_cast<void>(world->applyPartVisibility());
    }
}

// ---- player aura -------------------------------------------------------------------------------

void FMCharacterCore::setPlayerAura(bool on, std::int32_t hours, std::int32_t strength) {
    auraActive = on ? 1 : 0;
    if (!on) {
        auraStrength = 100;
        return;
    }
    const TimeOfDay now = getClockTime();
    std::int32_t day = getCalendarDay();
    // With 22 o'clock and 50 hours the sum is 72, giving three days on at hour 0; with 5 hours it
    // is 27, giving the next day at hour 3. The minute needs no carry because whole hours are
    // added.
    std::int32_t hour = now.hour + hours;
    // Every full day of the hours is carried, not only the first.
    if (hour >= 24) {
        day += hour / 24;
        hour %= 24;
    }
    auraEndDay = day;
    auraEndHour = hour;
    auraEndMinute = now.minute;
    auraStrength = strength;
}

void FMCharacterCore::updatePlayerAura() {
    FMEffectCore* effects = FMEffectCore::instance();
    // During an event the end time is not tested. An aura whose time runs out meanwhile therefore
    // ends on the first update after the event, without being respawned first.
    if (isFieldEventRunning() && effects != nullptr) {
        effects->stopPlayerAura();
        auraPaused = 1;
        return;
    }
    const TimeOfDay now = getClockTime();
    const std::int32_t day = getCalendarDay();
    // Day decides first, then hour, then minute, each only on a tie of the one before. The end
    // minute itself no longer counts as before: with an end at 10:30 the aura lasts through 10:29.
    const bool before = day != auraEndDay ? day < auraEndDay
                                          : (now.hour != auraEndHour ? now.hour < auraEndHour
                                                                     : now.minute < auraEndMinute);
    if (before) {
        // The paused flag limits the respawn to the first update after an event; without it the
        // effect would be started again every frame.
        if (effects != nullptr && auraPaused != 0) {
            effects->respawnPlayerAura();
            auraPaused = 0;
        }
        return;
    }
    // Clearing this stops update from calling here again, so the fade below is requested once.
    auraActive = 0;
    auraStrength = 100;
    if (effects != nullptr) effects->fadePlayerAura();
}
