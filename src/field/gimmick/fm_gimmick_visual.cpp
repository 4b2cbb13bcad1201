// The gimmick's visible side: its kind's visual, the marker effects and the glow of gathering
// points, the collision body of solid kinds, the barricades and the weather objects.
#include <cstdint>
#include <initializer_list>

#include "camera/effect/effect_manager.h"
#include "event/script/event_data.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_gimmick.h"
#include "field/element/fm_effect_core.h"
#include "field/env/environment_manager.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/fm_gimmick_detail.h"
#include "field/hud/fm_advertise_core.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "gfx/collision/shape/collision_shape.h"
#include "save/state/event_bridges.h"
#include "scene/collision/collision_scene.h"

namespace fgd = fm_gimmick_detail;

namespace fm_gimmick_visual_detail {

// Marker effects of gathering points: a special-gather point, a rare or unusual one, any other.
constexpr std::int32_t kGatherSpecialEffect = 667;
constexpr std::int32_t kGatherRareEffect = 661;
constexpr std::int32_t kGatherPlainEffect = 662;
// Used for all three axes, so the marker of a 1 x 2 x 1 m point gets the scale 0.2 + 0.4 + 0.2 =
// 0.8.
constexpr float kGatherWeight = 0.2f;

// Body kinds of the collision bodies.
constexpr std::uint32_t kBarricadeBody = 2;
// Every solid gimmick that is not a barricade gets this kind; createCollision() picks between the
// two.
constexpr std::uint32_t kSolidBody = 4;

// Weather kinds and the night time zone of the sky presets.
constexpr std::int32_t kWeatherRain = 2;
constexpr std::int32_t kWeatherThunderCloud = 3;
constexpr std::int32_t kWeatherThunderStorm = 4;
constexpr std::int32_t kTimeZoneNight = 3;
// A preset number packs the time zone and the weather: 20 is zone 3 (20 / 6, night) with weather 2
// (rain).
constexpr std::int32_t kPresetsPerTimeZone = 6;

// Weather-object state values.
constexpr std::int32_t kWeatherOff = 0;
// These are values of the gimmick's state field; updateWeatherObject() compares against them to
// find a change.
constexpr std::int32_t kWeatherOn = 5;

// The character event commands of the weather objects.
constexpr std::int32_t kTimeWait = 0x73000003;
constexpr std::int32_t kMotionSet = 0x73000005;
constexpr std::int32_t kMotionWait = 0x73000006;
constexpr std::int32_t kMotionSetDiv = 0x73000008;
constexpr std::int32_t kColorSet = 0x7300000F;
constexpr std::int32_t kColorMoveSet = 0x73000010;
constexpr std::int32_t kScaleSet = 0x73000023;
constexpr std::int32_t kEffAdd = 0x73000026;

// Returns -1 while the map has no environment, and the callers pass that on as "no sky".
std::int32_t currentSkyPreset() {
    const EnvironmentManager* environment = currentFieldMap().environment;
    return environment != nullptr ? environment->skyPreset() : -1;
}

// The sign has to be tested first: -1 / 6 is 0 in integer division, so a missing sky would pass
// for time zone 0.
std::int32_t timeZoneOfPreset(std::int32_t preset) {
    return preset < 0 ? -1 : preset / kPresetsPerTimeZone;
}

// The limit itself counts as near, and without a player nothing is near.
bool isNearPlayer(const Vector4& at) {
    const FMPlayer* p = fgd::player();
    if (p == nullptr) return false;
    return fgd::length3(fgd::sub(p->getPosition(), at)) <= fgd::kNearDistance;
}

std::int32_t spawnMarker(std::int32_t number, const Vector4& at, const Vector4& scale, float rate,
                         std::int32_t start, const Vector4& colour, std::int32_t groupFlag) {
    FMEffectCore* effects = FMEffectCore::instance();
    // -1 is also the gimmick's "no marker" value, so callers can store the result unchecked.
    if (effects == nullptr) return -1;
    return effects->spawnEffectEx(number, &at, &scale, rate, static_cast<float>(start), &colour,
                                  groupFlag);
}

// A weather object's command list: the commands in order, then the end word. c is the object's
// character number; the effect slots are 0 and 1.
class CommandList {
public:
    explicit CommandList(std::int32_t chara) : m_chara(chara) {}
    // A command addressed to the character: its code, the character, then the words.
    CommandList& add(std::int32_t code, std::initializer_list<std::int32_t> words) {
        // For character 655, kScaleSet with {50, 50, 50} becomes five words: the code, 655, 50,
        // 50, 50.
        m_words.push_back(code);
        m_words.push_back(m_chara);
        m_words.insert(m_words.end(), words.begin(), words.end());
        return *this;
    }
    // An effect added at slot s, following the character.
    CommandList& effect(std::int32_t slot, std::int32_t number, std::int32_t height,
                        std::initializer_list<std::int32_t> scale,
                        std::initializer_list<std::int32_t> colour, std::int32_t firstTail) {
        // With three scale and four colour values the command is 26 words long: the code, the
        // character, these 14, then 3 + 4 + 3. The list sizes are not checked, and a wrong count
        // would shift every word after it.
        add(kEffAdd, {slot, 0, number, 5, m_chara, 1, 0, height, 0, -100, 0, 0, 0, 0});
        m_words.insert(m_words.end(), scale.begin(), scale.end());
        m_words.insert(m_words.end(), colour.begin(), colour.end());
        m_words.insert(m_words.end(), {firstTail, -1, -1});
        // Takes the latest slot and not the highest, so effects have to be added in rising slot
        // order from 0.
        m_slots = slot + 1;
        return *this;
    }
    // Call it once, after the last command, since each call appends another end word. The words
    // are returned as a copy and the object stays usable, so slotsUsed() can still be asked
    // afterwards.
    GameModeCommand finish() {
        m_words.push_back(kEventEndWord);
        return m_words;
    }
    // Slots 0 .. slotsUsed() - 1 hold the list's effects.
    std::int32_t slotsUsed() const { return m_slots; }

private:
    std::int32_t m_chara;
    std::int32_t m_slots = 0;
    GameModeCommand m_words;
};

// The thunder stones' on list; the second stone's effects stand higher and larger.
void thunderStoneOn(CommandList& list, bool large) {
    const std::int32_t height = large ? 135 : 50;
    // Both stones share this colour command and the same effects. Only heights and scales differ,
    // each 2.7 times as large for the second stone: 50 becomes 135, 100 becomes 270, 30 becomes
    // 81.
    list.add(kColorMoveSet, {184, 160, 128, 128, 50, 0});
    if (large) {
        list.effect(0, 478, height, {270, 270, 270}, {149, 143, 118, 128}, -1);
        list.effect(1, 22, height, {81, 135, 81}, {254, 229, 112, 128}, 1);
    } else {
        list.effect(0, 478, height, {100, 100, 100}, {149, 143, 118, 128}, -1);
        list.effect(1, 22, height, {30, 50, 30}, {254, 229, 112, 128}, 1);
    }
}

// The list of the weather-object kind switched on or off; empty for another kind.
void buildWeatherList(CommandList& list, std::int32_t kind, bool on) {
    // Only fills the list and runs nothing. For a kind without a case, finish() later yields the
    // end word alone.
    switch (kind) {
        case 61:
            list.add(kMotionSet, {0, 0, 0});
            if (on) {
                list.add(kMotionSetDiv, {9990, 10000, 0});
            } else {
                // The off list plays a different stretch of numbers than the on list and puts a
                // wait of 150 in before the shared motion wait.
                list.add(kMotionSetDiv, {20490, 20500, 0});
                list.add(kTimeWait, {150});
            }
            list.add(kMotionWait, {});
            break;
        case 62:
            if (on) {
                list.add(kColorMoveSet, {128, 168, 255, 128, 50, 0});
                // Both branches set the same scale, so the size does not depend on which list ran
                // before.
                list.add(kScaleSet, {50, 50, 50});
                list.effect(0, 483, 0, {20, 20, 20}, {254, 226, 148, 128}, -1);
                list.effect(1, 50, 75, {50, 100, 50}, {3, 180, 255, 60}, -1);
            } else {
                // Off sets the colour with kColorSet, while on uses kColorMoveSet with two further
                // words. No effect is added here; the ones from the on list are ended by
                // stopWeatherEffects().
                list.add(kColorSet, {128, 128, 128, 128});
                list.add(kScaleSet, {50, 50, 50});
            }
            break;
        case 63:
            list.add(kScaleSet, {70, 70, 70});
            list.add(kColorSet, {128, 116, 254, 128});
            list.add(kMotionSet, {0, 0, 0});
            if (on) {
                list.add(kMotionSetDiv, {600, 600, 0});
            } else {
                list.add(kMotionSetDiv, {0, 0, 0});
                // This kind carries its effects in the off state, the reverse of kinds 62, 64 and
                // 65, so handles are tracked while it is off.
                list.effect(0, 483, 0, {250, 200, 250}, {129, 128, 255, 160}, -1);
                list.effect(1, 462, 0, {200, 250, 200}, {38, 78, 255, 128}, 1);
            }
            break;
        case 64:
        case 65:
            if (on) {
                thunderStoneOn(list, kind == 65);
            } else {
                list.add(kColorMoveSet, {128, 128, 128, 128, 50, 0});
            }
            break;
        default:
            break;
    }
}

}  // namespace fm_gimmick_visual_detail

namespace fgv = fm_gimmick_visual_detail;

// Depends on its arguments alone. Kind 62 looks only at the time zone, the others only at the
// weather. For zone 3 with weather 2, kinds 61, 62 and 63 give off, on and on, and 64 and 65 give
// off.
bool isWeatherObjectKindOn(std::int32_t kind, std::int32_t timeZone, std::int32_t weather) {
    switch (kind) {
        case 61:
            // Being a test for what the weather is not, this also holds for weather -1, so the
            // kind is on without a sky.
            return weather != fgv::kWeatherRain && weather != fgv::kWeatherThunderStorm;
        case 62:
            return timeZone == fgv::kTimeZoneNight;
        case 63:
            return weather == fgv::kWeatherRain || weather == fgv::kWeatherThunderStorm;
        case 64:
        case 65:
            return weather == fgv::kWeatherThunderCloud || weather == fgv::kWeatherThunderStorm;
        default:
            return false;
    }
}

// ---- the kind's visual ------------------------------------------------------------------------

bool FMGimmick::createVisual() {
    // The result is true for a kind without a visual and for a map effect. Icons and objects
    // return false even after their work is done, so false does not by itself mean that nothing
    // was set up.
    const FMDataGimmickKind* row = kindRow();
    if (row == nullptr) return false;
    switch (row->visualKind) {
        case fgd::kVisualNone:
            return true;
        case fgd::kVisualMapEffect:
            createMarkers();
            return true;
        case fgd::kVisualIcon:
            if (row->visualId != -1 && row->actionType != fgd::kActionBudget) {
                // The HUD core may be absent; then no icon is set and the result is the same.
                if (FMAdvertiseCore* hud = FMAdvertiseCore::instance())
                    hud->setGimmickIcon(id, row->visualId);
            }
            return false;
        case fgd::kVisualObject:
            // The second argument is true only while the field has no current event id.
            attachObject(row->visualId, !fieldHasCurrentEventId());
            // For an object kind no effect settings are looked up, so this call can only add the
            // glow of a collect gimmick and reapply the state of a weather object.
            createMarkers();
            return false;
        default:
            return false;
    }
}

void FMGimmick::createMarkers() {
    // An inactive gimmick gets neither a marker nor its weather-object state from here.
    if (!active) return;
    const FMDataGimmickKind* row = kindRow();
    if (row == nullptr) return;
    const FMDataGimmick* table = FMDataGimmick::instance();
    // visualId is a key into the effect settings only for map effects; in createVisual() the same
    // field serves as an icon or object number.
    const FMDataGimmickEffectSettings* settings =
        row->visualKind == fgd::kVisualMapEffect && table != nullptr
            ? table->getEffectSettings(row->visualId)
            : nullptr;
    // A marker that exists is kept, which lets this be called repeatedly. If the spawn returned
    // -1, the next call tries again.
    if (settings != nullptr && marker == -1) {
        nearPlayer = fgv::isNearPlayer(position);
        std::int32_t number = settings->effectNumber;
        Vector4 colour{settings->colour[0], settings->colour[1], settings->colour[2],
                       settings->colour[3]};
        float weights[3] = {settings->scaleWeights[0], settings->scaleWeights[1],
                            settings->scaleWeights[2]};
        // The first match wins: a special-gather point that also holds a rare item shows the
        // special effect. The number, weights and colour of the settings are replaced, while their
        // offset, rate, start value and group flag still apply.
        if (row->actionType == fgd::kActionMultiPickup) {
            if (isSpecialGatherPoint()) {
                number = fgv::kGatherSpecialEffect;
            } else if (hasRareItem() || isUnusualGatherPoint()) {
                number = fgv::kGatherRareEffect;
            } else {
                number = fgv::kGatherPlainEffect;
            }
            weights[0] = weights[1] = weights[2] = fgv::kGatherWeight;
            colour = {0.0f, 0.0f, 0.0f, 1.0f};
        }
        // One scale for all axes, summed from the size in metres: 1 x 2 x 1 m with weights of 0.5
        // gives 0.5 + 1.0 + 0.5 = 2.0.
        const float s = size.x / fgd::kMetres * weights[0] + size.y / fgd::kMetres * weights[1] +
                        size.z / fgd::kMetres * weights[2];
        // The settings hold the offset in metres and the position is in field units, hence the
        // factor. The offset is added along the world axes and does not turn with the gimmick.
        const Vector4 at{position.x + settings->offset[0] * fgd::kMetres,
                         position.y + settings->offset[1] * fgd::kMetres,
                         position.z + settings->offset[2] * fgd::kMetres, position.w};
        marker = fgv::spawnMarker(number, at, {s, s, s, 0.0f}, settings->rate, settings->startValue,
                                  colour, settings->groupFlag);
    }
    if (kind == fgd::kKindCollect) {
        // Spawned again on every call.
        nearPlayer = fgv::isNearPlayer(position);
        // This glow uses no settings row: it stands at the gimmick's own position with scale 1,
        // whatever the gimmick's size.
        marker = fgv::spawnMarker(fgv::kGatherPlainEffect, position, {1.0f, 1.0f, 1.0f, 0.0f},
                                  -1.0f, 0, {0.0f, 0.0f, 0.0f, 1.0f}, 1);
    }
    if (row->actionType == fgd::kActionWeatherObject) reapplyWeatherObjectState();
}

// The kill flag concerns the marker only: it is either killed or has its emit life set to 0. The
// tracked weather effects are killed in both cases.
void FMGimmick::stopEffects(bool kill) {
    EffectManager* effects = fgd::effectManager();
    if (effects != nullptr && marker != -1) {
        if (kill) {
            effects->kill(marker);
        } else {
            effects->setEmitLife(marker, 0.0f);
        }
    }
    // Cleared even without an effect manager, so that createMarkers() is free to spawn again.
    marker = -1;
    if (effects != nullptr) {
        for (const std::int32_t handle : effectHandles) effects->kill(handle);
    }
    effectHandles.clear();
}

// ---- collision --------------------------------------------------------------------------------

bool FMGimmick::createCollision() {
    // Comes before the early returns, so the box is also brought up to date for gimmicks that are
    // not solid or already have their body.
    updateCollisionBox(size);
    // The second test keeps a repeated call from adding another body.
    if (!solid || collisionObject != nullptr) return true;
    vantor::VNCollisionScene* scene = FMICharacter::collisionScene();
    if (scene == nullptr) return true;
    const std::int32_t action = getActionType();
    const bool barricade =
        action == fgd::kActionTimeZoneBarricade || action == fgd::kActionWeatherBarricade;
    // The scene takes half extents: a box of 100 x 200 x 100 is passed as 50, 100, 50.
    const Vector4 half{size.x * 0.5f, size.y * 0.5f, size.z * 0.5f, 0.0f};
    collisionObject = scene->addBox(position, {0.0f, rotation, 0.0f, 0.0f}, half,
                                    barricade ? fgv::kBarricadeBody : fgv::kSolidBody);
    // A barricade's body goes into the world only while the barricade stands.
    if (barricade && collisionObject != nullptr) scene->removeObject(collisionObject);
    return true;
}

void FMGimmick::updateCollisionBox(const Vector4& sizeCm) {
    if (!collisionBox) return;
    // The rows of the rotation matrix serve as the box's axes, so the box turns with the gimmick
    // about the vertical. The extents are halved as in createCollision().
    const Matrix4 turn = matrixRotationY(rotation);
    const Vector4 axes[3] = {{turn(0, 0), turn(0, 1), turn(0, 2), 0.0f},
                             {turn(1, 0), turn(1, 1), turn(1, 2), 0.0f},
                             {turn(2, 0), turn(2, 1), turn(2, 2), 0.0f}};
    collisionBox->set(position, axes, {sizeCm.x * 0.5f, sizeCm.y * 0.5f, sizeCm.z * 0.5f, 0.0f});
}

// ---- barricades -------------------------------------------------------------------------------

void FMGimmick::updateBarricade() {
    // The first parameter is the time zone or weather in which the barricade stands; without
    // parameters its state is left untouched.
    const std::int32_t* params = getParameters();
    if (params == nullptr) return;
    const std::int32_t preset = fgv::currentSkyPreset();
    const std::int32_t value = getActionType() == fgd::kActionTimeZoneBarricade
                                   ? fgv::timeZoneOfPreset(preset)
                                   : skyIndexToWeather(preset);
    // A night barricade has parameter 3 and stands for presets 18 to 23. Without a sky the time
    // zone is -1 and does not match it.
    const bool shown = value == params[0];
    vantor::VNCollisionScene* scene = FMICharacter::collisionScene();
    EffectManager* effects = fgd::effectManager();
    // Effect and body change only when the answer changes. Otherwise each update would spawn
    // another effect and add the body again.
    if (shown != barricadeShown) {
        if (shown) {
            const FMDataGimmickKind* row = kindRow();
            const FMDataGimmick* table = FMDataGimmick::instance();
            const FMDataGimmickEffectSettings* settings =
                row != nullptr && table != nullptr ? table->getEffectSettings(row->visualId)
                                                   : nullptr;
            if (settings != nullptr) {
                const Vector4 at{position.x + settings->offset[0] * fgd::kMetres,
                                 position.y + settings->offset[1] * fgd::kMetres,
                                 position.z + settings->offset[2] * fgd::kMetres, position.w};
                const Vector4 colour{settings->colour[0], settings->colour[1], settings->colour[2],
                                     settings->colour[3]};
                // The scale values are the gimmick's size in metres.
                const Vector4 scale{size.x / fgd::kMetres, size.y / fgd::kMetres,
                                    size.z / fgd::kMetres, 0.0f};
                // Unlike in createMarkers(), the scale is kept per axis, so the effect spans the
                // barricade's width, height and depth.
                marker = fgv::spawnMarker(settings->effectNumber, at, scale, settings->rate,
                                          settings->startValue, colour, settings->groupFlag != 0);
            }
            // The spawn call takes no rotation, so it is set afterwards. The body is added whether
            // or not an effect could be spawned.
            if (marker != -1 && effects != nullptr)
                effects->setRotation(marker, {0.0f, rotation, 0.0f, 0.0f});
            if (scene != nullptr) scene->addObject(collisionObject);
        } else {
            if (marker != -1 && effects != nullptr) effects->setEmitLife(marker, 0.0f);
            marker = -1;
            if (scene != nullptr) scene->removeObject(collisionObject);
        }
        barricadeShown = shown;
    }
    // Set on every update and not only on a change: 0 while the barricade stands, -1 otherwise.
    if (scene != nullptr) scene->setBodyWord(collisionObject, shown ? 0 : -1);
}

// ---- weather objects --------------------------------------------------------------------------

bool FMGimmick::isWeatherObjectOn() const {
    // Read once, so that time zone and weather come from the same preset.
    const std::int32_t preset = fgv::currentSkyPreset();
    return isWeatherObjectKindOn(kind, fgv::timeZoneOfPreset(preset), skyIndexToWeather(preset));
}

void FMGimmick::updateWeatherObject() {
    // Returning before firstUpdate is touched postpones the first-update handling until the object
    // is ready.
    if (object == nullptr || !object->isReady()) return;
    const bool on = isWeatherObjectOn();
    if (on && state == fgv::kWeatherOff) {
        setWeatherObjectState(true);
        state = fgv::kWeatherOn;
        // Has to be cleared before this return; otherwise the next update would take the branch
        // below and switch the object off again.
        firstUpdate = false;
        return;
    }
    // The first update runs the off list even if the state is already off, which gives the object
    // its off look once. After that the list runs only on a change from on to off.
    if ((!on && state == fgv::kWeatherOn) || firstUpdate) {
        setWeatherObjectState(false);
        state = fgv::kWeatherOff;
    }
    firstUpdate = false;
}

void FMGimmick::setWeatherObjectState(bool on) {
    // Stored before the readiness check, so the requested state is recorded even if no list can
    // run yet.
    weatherState = on;
    if (object == nullptr || !object->isReady()) return;
    // The old handles must go first: the new list uses slots 0 and 1 again, and the loop below
    // appends to the same handle list.
    stopWeatherEffects();
    // The object is open to event commands only around its own list and is closed again right
    // after the call.
    object->eventBlocked = 0;
    fgv::CommandList list(object->charaId);
    fgv::buildWeatherList(list, kind, on);
    runEventCommandViaGameMode(list.finish(), 0.0f, true);
    object->eventBlocked = 1;
    EffectManager* effects = fgd::effectManager();
    if (effects == nullptr) return;
    // The list's effects can be looked up only after it has run. The flower's on list uses two
    // slots and gives two handles; its off list gives none.
    for (std::int32_t slot = 0; slot < list.slotsUsed(); ++slot)
        effectHandles.push_back(effects->eventSlot(slot));
}

// Sets the emit life to 0 where stopEffects() kills, and leaves the marker alone. The handles are
// forgotten even without an effect manager.
void FMGimmick::stopWeatherEffects() {
    if (EffectManager* effects = fgd::effectManager()) {
        for (const std::int32_t handle : effectHandles) effects->setEmitLife(handle, 0.0f);
    }
    effectHandles.clear();
}
