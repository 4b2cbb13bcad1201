// The gimmick core's frame: the update, the trigger check with its hint and highlight, the
// execution, the lookups and setters by id, the fade-out, the map effects, the renewed items and
// the change of the time of day.
#include <cstddef>
#include <string>
#include <vector>

#include "event/chara/chara.h"
#include "field/chara/fm_animation_core.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/gimmick/gimmick_core_lists.h"
#include "field/hud/fm_advertise_core.h"
#include "field/script/fm_brain.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "scene/stage/map_parts.h"

namespace gimmick_core_frame_detail {

// Action types are what getActionType() returns. The two pickups are refilled by onTimePassed, a
// call turns the hint into a conversation, and the last three are the ones setRespawnDay gives a
// respawn day.
constexpr std::int32_t kActionPickup = 20;
constexpr std::int32_t kActionMultiPickup = 21;
constexpr std::int32_t kActionCall = 12;
constexpr std::int32_t kActionWell = 26;
constexpr std::int32_t kActionWater = 36;
constexpr std::int32_t kActionBoxWithObject = 39;
// Both update and setMapEffectsEnabled switch gimmicks by this visualKind, so a kind row given
// this value is hidden and shown along with the map effects.
constexpr std::int32_t kVisualMapEffect = 2;
// The head's reference point of a character.
constexpr std::int32_t kHeadPoint = 4;
// The event after which friends take presents.
constexpr std::int32_t kPresentEvent = 193;
// The render flag of an engine character whose model the field may light up (the same flag the
// animation core fades back to white).
constexpr std::uint32_t kHighlightFlag = 0x400u;
// A colour factor above 1, so a highlighted model is brighter than the plain white that hideHint
// fades it back to.
constexpr float kHighlight = 1.25f;
constexpr float kHighlightTime = 2.0f;
constexpr std::int32_t kHighlightCurve = 4;
constexpr float kFadeBackTime = 0.5f;
constexpr float kFadeOutTime = 3.0f;

// The colour every faded-out object fades to: taken from the first object faded in the run.
bool g_fadeColourTaken = false;
// The alpha of 0 must stay, because update drops a fading gimmick only once its object's alpha has
// come down to 0. The white is replaced before the first fade uses it.
Vector4 g_fadeColour{1.0f, 1.0f, 1.0f, 0.0f};

// Prompt and glow are ended together, so a highlight does not outlast the hint it belongs to.
// Either singleton may be absent, and the other is still served.
void hideHint() {
    if (FMAdvertiseCore* advertise = FMAdvertiseCore::instance()) advertise->hidePromptIcon(false);
    if (FMAnimationCore* animation = FMAnimationCore::instance())
        animation->fadeGlowToWhite(kFadeBackTime);
}

// The square is enough for finding the nearest and needs no root: distances of 50 and 60 compare
// as 2500 and 3600, in the same order. The w component is ignored.
float distanceSquared(const Vector4& a, const Vector4& b) {
    const float x = a.x - b.x;
    const float y = a.y - b.y;
    const float z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Both conditions are needed: a person without a friend index (-1) takes no present even after the
// event has run.
bool acceptsPresents(const FMNpc& person) {
    return person.friendIndex != -1 && isEventExecuted(kPresentEvent);
}

// The call gimmick hands the player over to the person of its first parameter.
void talkThroughCall(const FMGimmick& gimmick) {
    // The first parameter is the person's id; the lookup, the screen projection and the final
    // request all use it.
    const std::int32_t* p = gimmick.getParameters();
    FMCharacterCore* characters = FMCharacterCore::instance();
    FMPlayer* player = FMPlayer::instance();
    if (p == nullptr || characters == nullptr || player == nullptr) return;
    FMNpc* person = characters->findPerson(p[0]);
    if (person == nullptr || person->active == 0) return;
    // A person whose brain is in action state 1 is left alone. One without a brain passes this
    // test.
    if (person->brain != nullptr && person->brain->isActionState1()) return;
    // A negative value on either screen axis ends the attempt before any button is tested.
    const ScreenPoint head = projectActorToScreen(p[0], kHeadPoint);
    if (head.v[0] < 0.0f || head.v[1] < 0.0f) return;
    // The brain's null test has to stay ahead of the next line, which calls through the pointer.
    if (!player->isGrounded() || player->brainBusy != 0 || player->brain == nullptr) return;
    if (player->brain->isJumping() || player->brain->isSwinging()) return;
    FMStateCore* states = FMStateCore::instance();
    // The present is tried first and the talk only when it fails, so one call makes at most one
    // request. Before the present event has run, checkTalk is not asked for mode 1 at all, and the
    // present button does nothing.
    if (acceptsPresents(*person) && person->checkTalk(*player, 1, true)) {
        if (states != nullptr) states->requestPresent(p[0]);
    } else if (person->checkTalk(*player, 0, true)) {
        if (states != nullptr) states->requestTalk(p[0]);
    }
}

// The object's engine character when its model may be lit up, else the nearest glow part; null
// for neither.
vantor::VNCharacterBase* highlightTarget(const FMGimmick& gimmick) {
    // A gimmick with an object never falls through to the glow parts: if its model lacks the flag,
    // nothing is lit.
    if (gimmick.object != nullptr) {
        Chara* chara = gimmick.object->chara;
        return chara != nullptr && (chara->renderFlags & kHighlightFlag) != 0 ? chara : nullptr;
    }
    const FMAnimationCore* animation = FMAnimationCore::instance();
    return animation != nullptr ? animation->nearestGlowPart(gimmick.position) : nullptr;
}

// The states' outcome as the golden runs trace it: "field gimmick 0 state 2 active 0 visible 1".
void traceGimmick(const FMGimmick& gimmick) {
    // Called after the change by the setters of active, state and visible, so the line shows the
    // outcome. setGimmickEnabled does not trace.
    fieldTrace("field gimmick " + std::to_string(gimmick.id) + " state " +
               std::to_string(gimmick.state) + " active " + (gimmick.active ? "1" : "0") +
               " visible " + std::to_string(gimmick.visible));
}

}  // namespace gimmick_core_frame_detail

namespace fd = gimmick_core_frame_detail;
namespace lists = gimmick_core_lists;

// Updates each placed gimmick, takes the finished ones out of the placed list during the walk, and
// deletes them from the current map's owning list only afterwards.
void FMGimmickCore::update(float dt) {
    // Read once before the loop, so every gimmick of this frame sees the same answer even if an
    // update changes the event state.
    const bool running = isFieldEventRunning();
    // Ids are collected instead of deleting at once because deleteById is also handed m_active,
    // which must not be changed behind the loop's index.
    std::vector<std::int32_t> gone;
    // The index moves on only past a gimmick that stays. After erasing index 1 of three, the
    // former third stands at index 1 and would be skipped by an increment.
    for (std::size_t i = 0; i < m_active.size();) {
        FMGimmick* gimmick = m_active[i];
        if (gimmick == nullptr) {
            m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        static_cast<void>(gimmick->update(dt));
        // Map effects vanish while an event runs. Gathering points carry the same visual; one
        // that was gathered (inactive) stays out until a new period revives it.
        const FMDataGimmickKind* row = gimmick->kindRow();
        if (row != nullptr && row->visualKind == fd::kVisualMapEffect && gimmick->active)
            gimmick->setEnabled(!running, false);
        // The object's frame is the character manager's, which runs it once every frame.
        const bool fadedOut = gimmick->removing && gimmick->object != nullptr &&
                              gimmick->object->getColor().w <= 0.0f;
        // A gimmick leaves in two ways: its fade, begun by fadeOutGimmick, has reached alpha 0, or
        // it no longer has a placement.
        if (fadedOut || gimmick->placement == nullptr) {
            gone.push_back(gimmick->id);
            m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    if (gone.empty()) return;
    const auto found = m_maps.find(lists::currentMap());
    if (found == m_maps.end()) return;
    // The map list owns the gimmicks, so a pointer kept from findGimmick is not usable after this
    // for any id in the list.
    for (const std::int32_t id : gone) lists::deleteById(found->second, m_active, id);
}

// Works in three steps: refresh every gimmick's reach and run the contact kinds, pick the nearest
// of the others, then request its execution and show its hint. Only a request made to the state
// core gives true.
bool FMGimmickCore::checkPlayerContact() {
    // Returns before anything is reset, so inRange, the prompt and the highlight stay as the last
    // check left them.
    if (fieldModeLink().commandFlag()) return false;
    FMPlayer* player = FMPlayer::instance();
    if (player == nullptr) {
        fd::hideHint();
        return false;
    }
    // The size and the element are read anew on every turn, so no iterator is held across the
    // contact handlers.
    for (std::size_t i = 0; i < m_active.size(); ++i) {
        FMGimmick* gimmick = m_active[i];
        if (gimmick == nullptr) continue;
        // Cleared before the tests, so a true value read by the search below was set in this same
        // frame.
        gimmick->inRange = false;
        // Contact kinds run right here without a state request. A button kind goes to the other
        // branch even when it can be activated; its turn comes after the search.
        if (gimmick->canActivate() && gimmick->isContactKind()) {
            static_cast<void>(gimmick->onContact());
        } else {
            gimmick->onNoContact();
        }
    }
    // During the action window distances count from the tool, so a swing picks what lies under the
    // tool and not what is closest to the body.
    const Vector4 from =
        player->isInActionWindow() ? player->getToolPosition() : player->getPosition();
    FMGimmick* nearest = nullptr;
    float best = 0.0f;
    for (FMGimmick* gimmick : m_active) {
        // A disabled gimmick (a taken item, a used spot) offers nothing until enabled again.
        if (gimmick == nullptr || !gimmick->isActive() || !gimmick->isEnabled() ||
            !gimmick->inRange || gimmick->isContactKind())
            continue;
        const float distance = fd::distanceSquared(gimmick->position, from);
        // The strict comparison keeps the earlier gimmick of two at equal distance. The null test
        // takes the first candidate, so the starting value of best does not matter.
        if (nearest == nullptr || distance < best) {
            nearest = gimmick;
            best = distance;
        }
    }
    if (nearest == nullptr) {
        fd::hideHint();
        return false;
    }
    bool requested = false;
    // Being in range earns only the hint; canActivate is asked again for the chosen gimmick and
    // decides whether an execution is requested too.
    if (nearest->canActivate() && !nearest->isContactKind()) {
        if (FMStateCore* states = FMStateCore::instance()) {
            states->requestGimmickExec(nearest->id);
            requested = true;
        }
    }
    // Runs with or without a request, so the prompt is up before the button is pressed.
    updateHint(nearest);
    return requested;
}

// Called every frame by the trigger check with the nearest gimmick, so each step has to bear
// repetition.
void FMGimmickCore::updateHint(FMGimmick* gimmick) {
    if (gimmick == nullptr || !gimmick->inRange || !gimmick->isHintKind()) {
        fd::hideHint();
        return;
    }
    // A call gimmick returns before the prompt and the highlight are touched. Its talk or present
    // request goes straight to the state core, which is why checkPlayerContact's result does not
    // report it.
    if (gimmick->getActionType() == fd::kActionCall) {
        fd::talkThroughCall(*gimmick);
        return;
    }
    if (FMAdvertiseCore* advertise = FMAdvertiseCore::instance())
        advertise->setPromptIcon(gimmick->id, gimmick->getIcon(false), gimmick->getIcon(true));
    vantor::VNCharacterBase* target = fd::highlightTarget(*gimmick);
    // Without the running test each frame would start the two-second fade over and the model would
    // never get bright.
    if (target == nullptr || target->colorCurve.isRunning()) return;
    // The target keeps its own alpha, so a half-transparent model brightens without becoming
    // solid.
    target->fadeColor({fd::kHighlight, fd::kHighlight, fd::kHighlight, target->color.w},
                      fd::kHighlightTime, fd::kHighlightCurve);
}

// Neither range nor button is tested here; the trigger check has done that before the request.
// True for an unknown id lets the caller end an execution whose gimmick has gone meanwhile.
bool FMGimmickCore::execute(std::int32_t id) {
    FMGimmick* gimmick = findGimmick(id);
    if (gimmick == nullptr) return true;
    return gimmick->isContactKind() ? gimmick->onContact() : gimmick->activate();
}

void FMGimmickCore::reportAchievement(std::int32_t id) {
    const FMGimmick* gimmick = findGimmick(id);
    if (gimmick == nullptr) return;
    AchievementEvent event;
    event.setGimmickAccessed(gimmick->getEvent(), gimmick->kind, gimmick->getActionType());
    AchievementManager::instance().dispatchEvent(event);
}

// Searches the placed list only. A gimmick that was built for a map but not placed is not found,
// so the setters by id leave it alone.
FMGimmick* FMGimmickCore::findGimmick(std::int32_t id) const {
    return lists::findById(m_active, id);
}

std::int32_t FMGimmickCore::gimmickEventKey(std::int32_t id) const {
    const FMGimmick* gimmick = findGimmick(id);
    return gimmick != nullptr ? gimmick->getEvent() : -1;
}

void FMGimmickCore::refreshStateGimmicks(std::int32_t flag) {
    ++refreshStateGimmicksCount;
    lastRefreshStateGimmicksFlag = flag;
    // Any value other than 0 counts as on.
    setMapEffectsEnabled(flag != 0);
}

const std::vector<FMGimmick*>* FMGimmickCore::getMapList(std::int32_t map) const {
    const auto found = m_maps.find(map);
    // Points into m_maps itself, so it holds only until the map's entry is erased, and later
    // changes to the list show through it.
    return found != m_maps.end() ? &found->second : nullptr;
}

// Compares action types, not kinds, so different kinds sharing an action land in one result, in
// placement order. Earlier contents of out are dropped.
void FMGimmickCore::listByAction(std::int32_t action, std::vector<FMGimmick*>& out) const {
    out.clear();
    for (FMGimmick* gimmick : m_active)
        if (gimmick != nullptr && gimmick->getActionType() == action) out.push_back(gimmick);
}

// Changes only the active flag; being enabled is a separate state, and the trigger check demands
// both.
void FMGimmickCore::setGimmickActive(std::int32_t id, bool active) {
    FMGimmick* gimmick = findGimmick(id);
    if (gimmick == nullptr) return;
    gimmick->active = active;
    fd::traceGimmick(*gimmick);
}

void FMGimmickCore::setGimmickState(std::int32_t id, std::int32_t value, bool force) {
    FMGimmick* gimmick = findGimmick(id);
    if (gimmick == nullptr) return;
    gimmick->setState(value, force);
    fd::traceGimmick(*gimmick);
}

void FMGimmickCore::setGimmickEnabled(std::int32_t id, bool enabled) {
    if (FMGimmick* gimmick = findGimmick(id)) gimmick->setEnabled(enabled, false);
}

void FMGimmickCore::setGimmickVisible(std::int32_t id, bool visible) {
    FMGimmick* gimmick = findGimmick(id);
    if (gimmick == nullptr) return;
    gimmick->visible = visible ? 1 : 0;
    fd::traceGimmick(*gimmick);
}

// The number of days sits in parameter word 2 for a well or water and in word 3 for a box with an
// object. On day 30 a well with 4 in that word gets day 34.
void FMGimmickCore::setRespawnDay(std::int32_t id) {
    FMGimmick* gimmick = findGimmick(id);
    if (gimmick == nullptr) return;
    const std::int32_t* p = gimmick->getParameters();
    if (p == nullptr) return;
    const std::int32_t action = gimmick->getActionType();
    std::int32_t days = -1;
    if (action == fd::kActionWell || action == fd::kActionWater) {
        days = p[2];
    } else if (action == fd::kActionBoxWithObject) {
        days = p[3];
    } else {
        return;
    }
    // A negative count keeps the stored day; 0 means today.
    if (days >= 0) gimmick->day = getCalendarDay() + days;
}

// With a model the removal is spread over frames: this starts the fade and marks the gimmick, and
// update deletes it when the alpha is gone. Until then findGimmick still returns it.
void FMGimmickCore::fadeOutGimmick(std::int32_t id) {
    FMGimmick* gimmick = findGimmick(id);
    if (gimmick == nullptr) return;
    Chara* chara = gimmick->object != nullptr ? gimmick->object->chara : nullptr;
    if (chara == nullptr) {
        // Nothing to fade: the gimmick goes at once.
        lists::takeOut(m_active, gimmick);
        std::vector<FMGimmick*>& list = mapList(lists::currentMap());
        // Ids start at 0 on every map, so the same id in the current list may belong to another
        // gimmick. Comparing the pointers keeps that one from being deleted.
        if (lists::findById(list, id) == gimmick) {
            lists::deleteById(list, m_active, id);
        } else {
            // Not in the current map's list: it is torn down but not deleted here.
            gimmick->teardown(false);
        }
        return;
    }
    if (!fd::g_fadeColourTaken) {
        // Later fades reuse this red, green and blue, even for objects with a different colour.
        fd::g_fadeColour = {chara->color.x, chara->color.y, chara->color.z, 0.0f};
        fd::g_fadeColourTaken = true;
    }
    chara->fadeColor(fd::g_fadeColour, fd::kFadeOutTime, 0);
    gimmick->removing = true;
    // Inactive, it offers no trigger during the fade, and update's map-effect switch leaves it
    // alone.
    gimmick->active = false;
}

void FMGimmickCore::setMapEffectsEnabled(bool enabled) {
    const std::int32_t current = lists::currentMap();
    for (auto& [map, list] : m_maps) {
        for (FMGimmick* gimmick : list) {
            if (gimmick == nullptr) continue;
            const FMDataGimmickKind* row = gimmick->kindRow();
            if (row == nullptr || row->visualKind != fd::kVisualMapEffect) continue;
            // On the current map every map effect follows the flag, active or not. On other maps
            // only active ones do, so a gathered point there keeps its state.
            if (map == current) {
                gimmick->setEnabled(enabled, false);
            } else {
                gimmick->setEnabledIfActive(enabled);
            }
        }
    }
}

void FMGimmickCore::renewItems(std::int32_t action, bool clear) {
    for (std::size_t i = 0; i < m_active.size(); ++i) {
        FMGimmick* gimmick = m_active[i];
        if (gimmick == nullptr || gimmick->getActionType() != action) continue;
        // Order matters: the items are settled first, the old effects stopped next, and the
        // markers made last, where the stop can no longer reach them.
        gimmick->fillItems(clear);
        gimmick->stopEffects(true);
        gimmick->createMarkers();
    }
}

void FMGimmickCore::onTimePassed() {
    for (const std::int32_t action : {fd::kActionPickup, fd::kActionMultiPickup}) {
        for (std::size_t i = 0; i < m_active.size(); ++i) {
            FMGimmick* gimmick = m_active[i];
            if (gimmick == nullptr || gimmick->getActionType() != action) continue;
            // The old contents are cleared and rolled again, so an item left from the last period
            // does not survive. A roll may give nothing, and then the spot is switched off below.
            gimmick->fillItems(true);
            if (!gimmick->items.empty()) continue;
            gimmick->setEnabled(false, false);
            gimmick->active = false;
        }
    }
    for (std::size_t i = 0; i < m_active.size(); ++i) {
        FMGimmick* gimmick = m_active[i];
        if (gimmick == nullptr || gimmick->kind != lists::kGatherKind) continue;
        // Only a point both disabled and inactive counts as gathered. One that an event has merely
        // hidden is still active, and update brings it back by itself.
        if (gimmick->isEnabled() || gimmick->active || gimmick->placement == nullptr ||
            gimmick->placement->revive == 0)
            continue;
        // Once active, the point is under update's event switch again: if an event is running, the
        // next frame hides it until the event ends.
        gimmick->active = true;
        gimmick->setEnabled(true, false);
    }
}

// Counts enabled points, so those hidden by a running event are missing here, while
// countGatherPoints still includes them because they remain active.
std::int32_t FMGimmickCore::countActiveCollectibles() const {
    std::int32_t count = 0;
    for (const FMGimmick* gimmick : m_active)
        if (gimmick != nullptr && gimmick->kind == lists::kGatherKind && gimmick->isEnabled())
            ++count;
    return count;
}

std::int32_t FMGimmickCore::countGatherPoints() const {
    std::int32_t count = 0;
    for (const FMGimmick* gimmick : m_active)
        if (gimmick != nullptr && gimmick->kind == lists::kGatherKind && gimmick->isActive())
            ++count;
    return count;
}
