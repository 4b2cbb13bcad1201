// The field world's event-command chain, its own executor and the request polls the normal
// field state runs every frame.
#include "field/world/fm_world_event.h"

#include <cmath>

#include "app/framework/battle_request.h"
#include "app/framework/last_location.h"
#include "app/modes/core/event_query_result.h"
#include "camera/camera/camera.h"
#include "camera/camera/event_exec_camera.h"
#include "camera/effect/effect_manager.h"
#include "event/chara/chara.h"
#include "event/chara/chara_registry.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_animation_core.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_enemy.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_effect_core.h"
#include "field/element/fm_element_core.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/field_world_hooks.h"
#include "field/world/fm_portal_core.h"
#include "field/world/fm_world.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_knowledge.h"
#include "scene/chara/chara_base.h"
#include "scene/manager/scene_manager.h"
#include "widgets/screen/contrast.h"
#include "widgets/screen/ipu_manager.h"

namespace {

// FMWorld::queryWait answers this code itself before asking an executor. It stands in neither code
// table below, so acceptsCommand does not report it as taken.
constexpr std::int32_t kLightColorWait = 0x71000024;
// Map id 0. Most of the polls at the end of this file give up when the world is on another map.
constexpr std::int32_t kEventHomeMap = 0;
// Book numbers run from 0 to 98.
constexpr std::int32_t kBookCount = 99;
constexpr std::int32_t kEventNightPeriod = 3;
// The clock's period 0 begins at 5:01.
constexpr std::int32_t kPeriodZeroHour = 5;
constexpr std::int32_t kPeriodZeroMinute = 1;

// The commands of the execute table that have no effect.
constexpr std::int32_t kQuietCodes[] = {0x71000015, 0x71000016, 0x71000017, 0x71000018,
                                        0x7100001a, 0x7100001b, 0x7100001c, 0x7100001d,
                                        0x7100001f, 0x71000020, 0x71000027, 0x74300003};
// This table must match the cases of FMWorldEvent::execute. A code with a case but no entry here
// would not be accepted, and an entry without a case would end silently in the default branch.
constexpr std::int32_t kTableCodes[] = {
    0x71000002, 0x71000006, 0x7100000a, 0x71000025, 0x7100000b, 0x7100000c, 0x71000010,
    0x71000011, 0x71000019, 0x71000022, 0x71000023, 0x71000029, 0x7100002a, 0x7100002b,
    0x7100002c, 0x7100002d, 0x7100002e, 0x7100002f, 0x71000031, 0x71000030, 0x71000032,
    0x71000033, 0x71000034, 0x71000035, 0x71000036, 0x71000037, 0x71000038, 0x71000039,
    0x7100003a, 0x7100003b, 0x7100003c, 0x77160019, 0x77160002, 0x7800000d};
// Being listed only means that answersQuery says yes. answerQuery may still return false, for
// instance when the character does not exist.
constexpr std::int32_t kQueryCodes[] = {0x76000001, 0x76000009, 0x7600000a, 0x7600000b,
                                        0x76000011, 0x76000012, 0x76000017, 0x76000019};

// An empty command yields 0, which is in neither table, so it is neither accepted nor taken as a
// query.
std::int32_t codeOf(const EventCommand& cmd) { return cmd.empty() ? 0 : cmd[0]; }

// Index 0 is the command code, so arguments start at 1. Trailing arguments may be left out, and
// each caller picks the value that stands in for a missing one.
std::int32_t word(const EventCommand& cmd, std::size_t index, std::int32_t fallback) {
    return index < cmd.size() ? cmd[index] : fallback;
}

// A word of 250 gives 2.5. The fallback is already in the final unit and is returned undivided.
float hundredths(const EventCommand& cmd, std::size_t index, float fallback) {
    return index < cmd.size() ? static_cast<float>(cmd[index]) / 100.0f : fallback;
}

// A word of 500 gives 0.5. As with hundredths, the fallback is not scaled.
float thousandths(const EventCommand& cmd, std::size_t index, float fallback) {
    return index < cmd.size() ? static_cast<float>(cmd[index]) / 1000.0f : fallback;
}

// Three components in 1/128 from the index, alpha 1.
Vector4 colour128(const EventCommand& cmd, std::size_t index) {
    // 128 is full intensity and 64 gives 0.5. Missing words count as 0, so a command without
    // colour words gives black, and words above 128 go past 1 because nothing clamps them.
    return {static_cast<float>(word(cmd, index, 0)) / 128.0f,
            static_cast<float>(word(cmd, index + 1, 0)) / 128.0f,
            static_cast<float>(word(cmd, index + 2, 0)) / 128.0f, 1.0f};
}

FMWorld* world() { return FMWorld::instance(); }

// Each link from the world to the characters can be null, so callers have to test the result
// before using it. The helpers below follow the same pattern.
FMCharacterCore* characterCore() {
    FMWorld* w = world();
    FMElementCore* elements = w != nullptr ? w->elementCore() : nullptr;
    return elements != nullptr ? elements->characterCore() : nullptr;
}

FMPortalCore* stageCore() {
    FMWorld* w = world();
    return w != nullptr ? w->stageCore() : nullptr;
}

vantor::VNSceneManager* scene() {
    FMPortalCore* stage = stageCore();
    return stage != nullptr ? stage->sceneManager() : nullptr;
}

EffectManager* fieldEffects() {
    FMEffectCore* effects = FMEffectCore::instance();
    return effects != nullptr ? effects->effectManager() : nullptr;
}

// The executor is looked up again on each use because the camera can be destroyed while the world
// lives on. The active test has to come before the camera is dereferenced; a null result makes the
// chain skip this executor.
EventExec* cameraExecutor(FMWorld& w) {
    if (!w.isFieldCameraActive()) return nullptr;
    return w.fieldCamera()->camera()->eventExec();
}

// Sends one vector to the shaders by parameter name. The flags say which character light, main or
// rim, must also be applied through the scene; the point light strength passes false for both and
// only sets the parameter.
void writeCharaLight(const char* name, const Vector4& value, bool main, bool rim) {
    vantor::VNSceneManager* s = scene();
    if (s == nullptr) return;
    s->setShaderParameter(name, vantor::VNCharaLight::kVector4Type, 1, &value);
    if (main || rim) s->applyCharaLight(main, rim);
}

bool slotInside(std::int32_t slot, std::int32_t capacity) { return slot >= 0 && slot < capacity; }

}  // namespace

// The direction of a directional light: (0, 0, 1) turned by the pitch about x, then by the yaw
// about y (radians).
Vector4 fieldLightDirection(float pitch, float yaw) {
    // With pitch 90 degrees and yaw 0 this gives (0, -1, 0), so a positive pitch points the light
    // downwards. Pitch 0 with yaw 90 degrees gives (1, 0, 0).
    Vector4 d{std::cos(pitch) * std::sin(yaw), -std::sin(pitch), std::cos(pitch) * std::cos(yaw),
              0.0f};
    // The vector has unit length by construction apart from rounding. The division removes that
    // rounding, and the test on the length rules out a division by zero.
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f) {
        d.x /= length;
        d.y /= length;
        d.z /= length;
    }
    return d;
}

// Builds the light and hands the slot back through the reference without checking its range. The
// caller must test the slot before it writes to the light list.
vantor::VNPointLight fieldPointLight(const EventCommand& cmd, std::int32_t& slot) {
    // The slot word is there only when the command has an argument at all.
    slot = 0;
    std::size_t i = 1;
    // Reading the slot moves the index to 2, so the position follows it. With the code word alone
    // the index stays at 1 and each later read is past the end and takes its default.
    if (cmd.size() >= 2) slot = cmd[i++];
    vantor::VNPointLight light;
    light.position = {hundredths(cmd, i, 0.0f), hundredths(cmd, i + 1, 0.0f),
                      hundredths(cmd, i + 2, 0.0f), 1.0f};
    light.color = colour128(cmd, i + 3);
    light.color2 = colour128(cmd, i + 6);
    const float strength = thousandths(cmd, i + 9, 1.0f);
    const float value = thousandths(cmd, i + 10, 0.01f);
    // The tiny addend keeps the cut-off above zero when its word is 0, since the falloff below
    // divides by it.
    const float cutOff = thousandths(cmd, i + 11, 0.1f) + 1.1920929e-7f;
    // The word is divided by 100 and then multiplied by 100 again, so 500 gives a range of 500.
    // The default of 100 becomes 10000.
    const float range = hundredths(cmd, i + 12, 100.0f) * 100.0f;
    const float rangeSquared = range * range;
    // Chosen so that strength + falloff * rangeSquared equals 1 / cutOff. With strength 1, cut-off
    // 0.1 and range 10000 the falloff is 0.9 / (0.1 * 1e8) = 9e-8, and 1 + 9e-8 * 1e8 = 10.
    const float falloff = (1.0f - cutOff * strength) / (cutOff * rangeSquared);
    light.attenuation = {strength, value, falloff, rangeSquared};
    return light;
}

// The codes without effect count as accepted too. The world's chain therefore stops at this
// executor for them instead of offering them to the camera and the overlays.
bool FMWorldEvent::isAcceptedCode(std::int32_t code) {
    for (std::int32_t c : kTableCodes)
        if (c == code) return true;
    for (std::int32_t c : kQuietCodes)
        if (c == code) return true;
    return false;
}

bool FMWorldEvent::isQueryCode(std::int32_t code) {
    for (std::int32_t c : kQueryCodes)
        if (c == code) return true;
    return false;
}

bool FMWorldEvent::acceptsCommand(const EventCommand& cmd) { return isAcceptedCode(codeOf(cmd)); }
bool FMWorldEvent::waitsOnCommand(const EventCommand&) { return false; }
bool FMWorldEvent::answersQuery(const EventCommand& cmd) { return isQueryCode(codeOf(cmd)); }
bool FMWorldEvent::executeNow(const EventCommand&) { return false; }

// Without an effect manager the command counts as finished, so nothing can be left waiting for an
// effect that cannot run.
bool FMWorldEvent::isFinished(float, const EventCommand& cmd) {
    EffectManager* effects = fieldEffects();
    return effects == nullptr || effects->isEventCommandDone(cmd, 1);
}

// Returns true on every path, also when the world, the stage, the scene or a character is absent.
// Such a command is used up without effect. The helper pointers are fetched anew for each command,
// and each case tests the ones it needs.
bool FMWorldEvent::execute(const EventCommand& cmd) {
    if (cmd.empty() || m_world == nullptr) return true;
    FMWorld& w = *m_world;
    FMCharacterCore* characters = characterCore();
    FMPortalCore* stage = stageCore();
    vantor::VNSceneManager* s = scene();
    // Points into the stage's own data and is used only during this call. The restoring commands
    // below read from it, and it is null when there is no stage.
    FMPortalCore::StoredLights* stored = stage != nullptr ? &stage->storedLights() : nullptr;
    const std::int32_t code = cmd[0];
    switch (code) {
        case 0x71000002:
            w.changeMap(word(cmd, 1, -1));
            break;
        case 0x71000006:
            if (characters != nullptr) {
                characters->removeAllEnemySymbols();
                characters->clearPeople();
            }
            break;
        case 0x7100000a:
        case 0x71000025:
            // A missing argument reads as 0 and hides the parts, so the bare code is a hide
            // command.
            w.setPartVisibility("xEV_", word(cmd, 1, 0) != 0);
            break;
        case 0x7100000b:
            // The registered models are refreshed before the characters are reloaded. Command
            // 0x7100003c keeps the same order ahead of reloadCharactersOfArea.
            refreshRegisteredCharaModels();
            w.reloadCharacters();
            break;
        case 0x7100000c:
            // Cleared before changeMap so that the flag is already down while the map changes.
            // This is the only difference from command 0x71000002.
            w.chooseMusic = false;
            w.changeMap(word(cmd, 1, -1));
            break;
        case 0x71000010:
            w.applyAnimationVisibility(word(cmd, 1, -1), word(cmd, 2, 0) != 0,
                                       word(cmd, 3, 1) != 0);
            break;
        case 0x71000011:
            if (FMAnimationCore* animations = w.animationCore()) {
                const std::int32_t number = word(cmd, 1, -1);
                // A number without registered parts is skipped, and the command still counts as
                // executed. The words after the number are start, end and speed in hundredths,
                // with defaults 0, 0 and 1, then a flag that is off by default.
                if (animations->lookupAnimation(number) != nullptr)
                    animations->playAnimation(number, hundredths(cmd, 2, 0.0f),
                                              hundredths(cmd, 3, 0.0f), hundredths(cmd, 4, 1.0f),
                                              word(cmd, 5, 0) != 0);
            }
            break;
        case 0x71000019:
            // The visibility word defaults to 1, so a command that names only a character shows
            // it.
            if (FMICharacter* c = characters ? characters->findCharacter(word(cmd, 1, 0)) : nullptr)
                if (c->chara != nullptr) c->chara->visible = word(cmd, 2, 1) != 0;
            break;
        case 0x71000022:
            if (stage != nullptr) {
                Vector4 colour = colour128(cmd, 1);
                // colour128 sets alpha to 1; here it is replaced by the fourth word, which gives 0
                // when it is missing.
                colour.w = static_cast<float>(word(cmd, 4, 0)) / 128.0f;
                stage->setLightColor(colour);
                // Ends a running curve so that the colour set at once stays. A light colour wait
                // also completes from then on, because no curve is left to wait for.
                stage->stopLightColorCurve();
            }
            break;
        case 0x71000023:
            if (stage != nullptr) {
                Vector4 colour = colour128(cmd, 1);
                colour.w = static_cast<float>(word(cmd, 4, 0)) / 128.0f;
                // The duration is in hundredths of a second: 50 runs for half a second, and a
                // missing word gives one second.
                stage->startLightColorCurve(colour, hundredths(cmd, 5, 1.0f), word(cmd, 6, 0));
            }
            break;
        case 0x71000029:
            if (s != nullptr) {
                vantor::VNLightParam param;
                param.start = hundredths(cmd, 1, 0.0f);
                param.end = hundredths(cmd, 2, 1.0f);
                param.ambient = hundredths(cmd, 3, 1.0f);
                param.mieG = hundredths(cmd, 4, 0.0f);
                param.rayleighPow = hundredths(cmd, 5, 1.0f);
                param.mieColor = colour128(cmd, 6);
                param.rayleighColor = colour128(cmd, 9);
                s->lightRegistry.setLight(0, param);
            }
            break;
        case 0x7100002a:
            // Only a stage that has stored record 0 can restore it; otherwise the current light
            // parameters stay as they are.
            if (s != nullptr && stored != nullptr && stored->hasRecord0) {
                vantor::VNLightParam param;
                // The five stored floats have the same order as words 1 to 5 of command
                // 0x71000029, already in their final units.
                param.start = stored->record0[0];
                param.end = stored->record0[1];
                param.ambient = stored->record0[2];
                param.mieG = stored->record0[3];
                param.rayleighPow = stored->record0[4];
                param.mieColor = stored->record0ColorA;
                param.rayleighColor = stored->record0ColorB;
                s->lightRegistry.setLight(0, param);
            }
            break;
        case 0x7100002b: {
            const std::int32_t slot = word(cmd, 1, 0);
            // A slot outside the list is dropped here, before anything is written.
            if (s == nullptr || !slotInside(slot, vantor::VNLightList::kDirectionalCapacity)) break;
            // The angles come in hundredths of a degree while fieldLightDirection takes radians:
            // 9000 is 90 degrees, about 1.5708.
            constexpr float kRadiansPerHundredthDegree = 0.017453292f / 100.0f;
            vantor::VNDirectionalLight light;
            light.color = colour128(cmd, 2);
            light.direction = fieldLightDirection(
                static_cast<float>(word(cmd, 5, 0)) * kRadiansPerHundredthDegree,
                static_cast<float>(word(cmd, 6, 0)) * kRadiansPerHundredthDegree);
            s->lightList.setDirectionalLight(light, slot);
            break;
        }
        case 0x7100002c: {
            const std::int32_t slot = word(cmd, 1, 0);
            if (s == nullptr || stored == nullptr || slot < 0) break;
            const std::size_t n = static_cast<std::size_t>(slot);
            // Colours and directions are stored in separate arrays, so both lengths must cover the
            // slot. For a slot beyond what the stage stored, the current light is left alone.
            if (n >= stored->directionalColors.size() || n >= stored->directionalDirections.size())
                break;
            vantor::VNDirectionalLight light;
            light.color = stored->directionalColors[n];
            light.direction = stored->directionalDirections[n];
            s->lightList.setDirectionalLight(light, slot);
            break;
        }
        case 0x7100002d:
            if (s != nullptr) s->lightList.setAmbientLight(colour128(cmd, 1), 0);
            break;
        case 0x7100002e:
            if (s != nullptr && stored != nullptr) s->lightList.setAmbientLight(stored->ambient, 0);
            break;
        case 0x7100002f:
        case 0x71000031:
            // Codes 0x7100002f and 0x71000030 set and restore vector 0; codes 0x71000031 and
            // 0x71000032 do the same for vector 1.
            w.extraLightVectors[code == 0x7100002f ? 0 : 1] = {
                hundredths(cmd, 1, 0.0f), hundredths(cmd, 2, 0.0f), hundredths(cmd, 3, 0.0f), 0.0f};
            break;
        case 0x71000030:
        case 0x71000032:
            if (stored != nullptr)
                w.extraLightVectors[code == 0x71000030 ? 0 : 1] =
                    code == 0x71000030 ? stored->extraVector1 : stored->extraVector2;
            break;
        case 0x71000033:
        case 0x71000035: {
            // Unlike the other light colours these are in hundredths, not in 1/128, and the fourth
            // word is read as well: 90 gives 0.9.
            const Vector4 colour{hundredths(cmd, 1, 0.0f), hundredths(cmd, 2, 0.0f),
                                 hundredths(cmd, 3, 0.0f), hundredths(cmd, 4, 0.0f)};
            const bool main = code == 0x71000033;
            // The scene keeps its own copy of the colour. It is updated before writeCharaLight,
            // which sets the shader parameter and then applies the main or rim light through the
            // same scene.
            if (s != nullptr)
                (main ? s->charaLight.lightColor : s->charaLight.rimLightColor) = colour;
            writeCharaLight(main ? "atCharaLightColor" : "atCharaRimLightColor", colour, main,
                            !main);
            break;
        }
        case 0x71000034:
        case 0x71000036: {
            if (stored == nullptr) break;
            const bool main = code == 0x71000034;
            const Vector4 colour = main ? stored->charaLightColor : stored->rimLightColor;
            if (s != nullptr)
                (main ? s->charaLight.lightColor : s->charaLight.rimLightColor) = colour;
            writeCharaLight(main ? "atCharaLightColor" : "atCharaRimLightColor", colour, main,
                            !main);
            break;
        }
        case 0x71000037: {
            std::int32_t slot = 0;
            // The light is built before the checks because building it is what reads the slot.
            const vantor::VNPointLight light = fieldPointLight(cmd, slot);
            if (s != nullptr && slotInside(slot, vantor::VNLightList::kPointCapacity))
                s->lightList.setPointLight(light, slot);
            break;
        }
        case 0x71000038: {
            const std::int32_t slot = word(cmd, 1, 0);
            if (s == nullptr || stored == nullptr || slot < 0 ||
                static_cast<std::size_t>(slot) >= stored->points.size())
                break;
            const FMPortalCore::StoredLights::Point& p =
                stored->points[static_cast<std::size_t>(slot)];
            vantor::VNPointLight light;
            light.position = p.position;
            light.color = p.colorA;
            light.color2 = p.colorB;
            // The four values were stored ready for use, in the order fieldPointLight produces:
            // strength, value, falloff and squared range. Nothing is computed again here.
            light.attenuation = {p.strength, p.value, p.falloff, p.rangeSquared};
            s->lightList.setPointLight(light, slot);
            break;
        }
        case 0x71000039: {
            const Vector4 strength{hundredths(cmd, 1, 0.3f), 0.0f, 0.0f, 0.0f};
            if (s != nullptr) s->charaLight.pointLightStrength = strength;
            writeCharaLight("atCharaPointLightStrength", strength, false, false);
            break;
        }
        case 0x7100003a:
            if (stored != nullptr) {
                if (s != nullptr) s->charaLight.pointLightStrength = stored->pointLightStrength;
                writeCharaLight("atCharaPointLightStrength", stored->pointLightStrength, false,
                                false);
            }
            break;
        case 0x7100003b:
            if (characters != nullptr) characters->setEnemiesWaiting(word(cmd, 1, 0) != 0);
            break;
        case 0x7100003c:
            refreshRegisteredCharaModels();
            w.reloadCharactersOfArea();
            break;
        case 0x77160019:
            // Nothing starts here. The group stays pending in the world until pollEncountRequest
            // picks it up, turns it into encounter rows and clears it.
            fieldModeLink().setRepeatPass(true);
            w.encounterGroup = word(cmd, 1, -1);
            break;
        case 0x77160002:
            fieldModeLink().setRepeatPass(true);
            // The key is turned into rows at once. pollEncountRequest passes these on unchanged if
            // no group is pending; a pending group makes it look the rows up again.
            w.encounterRows = eventBattleServices().findEncounterByKey(word(cmd, 1, -1));
            break;
        case 0x7800000d:
            fieldModeLink().setCommandFlag();
            break;
        default:
            // The accepted codes without effect end here. All others go to the effect manager with
            // the cursor at 1, past the code word.
            if (isAcceptedCode(code)) break;
            if (EffectManager* effects = fieldEffects()) {
                std::size_t cursor = 1;
                effects->execEventCommand(cmd, cursor);
            }
            break;
    }
    return true;
}

// Returning false leaves the result unanswered, so FMWorld::queryValue goes on to the next
// executor. Two codes need no character; the rest look one up by the id in word 1.
bool FMWorldEvent::answerQuery(const EventCommand& cmd, EventQueryResult* result) {
    if (result == nullptr || cmd.empty()) return false;
    const std::int32_t code = cmd[0];
    if (code == 0x76000001) {
        EffectManager* effects = fieldEffects();
        // The object may be null here, and the query still counts as answered.
        result->object = effects;
        result->setAnswered(true);
        return true;
    }
    if (code == 0x76000019) {
        result->setAnswered(true);
        return true;
    }
    FMCharacterCore* characters = characterCore();
    // The size test comes before the read of word 1, so a command without an id ends as a
    // character that was not found.
    FMICharacter* character =
        characters != nullptr && cmd.size() >= 2 ? characters->findCharacter(cmd[1]) : nullptr;
    if (character == nullptr) return false;
    Vector4 value{};
    switch (code) {
        case 0x76000009:
        case 0x76000011: {
            FMWorld* w = world();
            // The screen position needs the field camera, so without an active one the query is
            // refused rather than answered with a stale value.
            if (w == nullptr || !w->isFieldCameraActive()) return false;
            Vector4 point = character->getAnchorPosition(word(cmd, 2, 0));
            if (code == 0x76000011) {
                // The offset is in hundredths and is added in world space before projection: a
                // word of 1000 moves the point by 10.
                point.x += hundredths(cmd, 3, 0.0f);
                point.y += hundredths(cmd, 4, 0.0f);
                point.z += hundredths(cmd, 5, 0.0f);
            }
            value = projectToScreen(*w->fieldCamera()->camera(), point);
            break;
        }
        case 0x7600000a:
            value = character->getPosition();
            break;
        case 0x7600000b:
            value = character->getModelVector();
            break;
        default:
            return false;
    }
    result->setPosition(0, value.x);
    result->setPosition(1, value.y);
    result->setPosition(2, value.z);
    result->setPosition(3, value.w);
    result->setAnswered(true);
    return true;
}

// ---- The world's executor chain -------------------------------------------------------------

bool FMWorld::dispatchStart(const EventCommand& cmd) {
    // The event executor and the camera end the chain when they take a command. The last three are
    // all offered it and their answers are dropped, so false does not mean that nobody queued it.
    if (m_event != nullptr && m_event->dispatchStart(cmd)) return true;
    if (EventExec* camera = cameraExecutor(*this); camera != nullptr && camera->dispatchStart(cmd))
        return true;
    if (m_elements != nullptr) m_elements->dispatchStart(cmd);
    if (m_contrast != nullptr) m_contrast->dispatchStart(cmd);
    if (m_pictures != nullptr) m_pictures->dispatchStart(cmd);
    return false;
}

bool FMWorld::dispatchContinue(float dt, const EventCommand& cmd) {
    if (m_event != nullptr && m_event->dispatchContinue(dt, cmd)) return true;
    if (EventExec* camera = cameraExecutor(*this);
        camera != nullptr && camera->dispatchContinue(dt, cmd))
        return true;
    if (m_elements != nullptr) m_elements->dispatchContinue(dt, cmd);
    if (m_contrast != nullptr) m_contrast->dispatchContinue(dt, cmd);
    if (m_pictures != nullptr) m_pictures->dispatchContinue(dt, cmd);
    return false;
}

// Here the answers of all five executors count, unlike in dispatchStart. A contrast command is
// thus accepted although dispatchStart returns false for it.
bool FMWorld::acceptsCommand(const EventCommand& cmd) {
    if (m_event != nullptr && m_event->acceptsCommand(cmd)) return true;
    if (EventExec* camera = cameraExecutor(*this); camera != nullptr && camera->acceptsCommand(cmd))
        return true;
    if (m_elements != nullptr && m_elements->acceptsCommand(cmd)) return true;
    if (m_contrast != nullptr && m_contrast->acceptsCommand(cmd)) return true;
    return m_pictures != nullptr && m_pictures->acceptsCommand(cmd);
}

// All five queues advance on each call, in the same order in which commands are offered.
void FMWorld::runQueue(float dt) {
    if (m_event != nullptr) m_event->runQueue(dt);
    if (EventExec* camera = cameraExecutor(*this)) camera->runQueue(dt);
    if (m_elements != nullptr) m_elements->runQueue(dt);
    if (m_contrast != nullptr) m_contrast->runQueue(dt);
    if (m_pictures != nullptr) m_pictures->runQueue(dt);
}

bool FMWorld::queryWait(const EventCommand& cmd, bool& done) {
    if (!cmd.empty() && cmd[0] == kLightColorWait) {
        // The flag is only ever raised here, so the caller must clear it before asking. Without a
        // stage there is no curve to wait for and the wait is over.
        if (m_stage == nullptr || m_stage->isLightColorCurveFinished()) done = true;
        return true;
    }
    if (m_event != nullptr && m_event->queryWait(cmd, done)) return true;
    if (EventExec* camera = cameraExecutor(*this);
        camera != nullptr && camera->queryWait(cmd, done))
        return true;
    if (m_elements != nullptr && m_elements->queryWait(cmd, done)) return true;
    if (m_contrast != nullptr && m_contrast->queryWait(cmd, done)) return true;
    return m_pictures != nullptr && m_pictures->queryWait(cmd, done);
}

bool FMWorld::queryValue(const EventCommand& cmd, EventQueryResult* result) {
    if (m_event != nullptr && m_event->queryValue(cmd, result)) return true;
    if (EventExec* camera = cameraExecutor(*this);
        camera != nullptr && camera->queryValue(cmd, result))
        return true;
    if (m_elements != nullptr && m_elements->queryValue(cmd, result)) return true;
    if (m_contrast != nullptr && m_contrast->queryValue(cmd, result)) return true;
    return m_pictures != nullptr && m_pictures->queryValue(cmd, result);
}

// ---- Pending requests -------------------------------------------------------------------------

void FMWorld::pushUseItemRequest(const vantor::ItemInstance& item, std::int32_t userCharaId) {
    FMUseItemRecord record;
    record.item = item;
    record.userCharaId = userCharaId;
    m_useItems.push_back(record);
}

bool FMWorld::pollReadBookRequest() {
    if (currentMap != kEventHomeMap) return false;
    for (std::int32_t book = 0; book < kBookCount; ++book) {
        const std::int32_t state = getBookKnowledge(book);
        // Only states 2 and 3 count as waiting. The first such book is enough for the request,
        // which carries the constant 1 and not the book number.
        if (state == 2 || state == 3) {
            if (FMStateCore* states = FMStateCore::instance()) states->requestReadBook(1);
            return true;
        }
    }
    return false;
}

bool FMWorld::pollEncountRequest() {
    if (encounterGroup == -1 && encounterRows == -1) return false;
    // A pending group takes precedence: when the enemy data is there, the rows are looked up again
    // from the placement and any earlier value is overwritten.
    if (encounterGroup != -1) {
        if (const FMDataEnemy* enemies = FMDataEnemy::instance()) {
            const std::int32_t period = getTimeZone();
            const EnemyPlacement* placement =
                enemies->findPlacement(getFieldMapId(), period, encounterGroup);
            // The period indexes an array of four, so it is checked before use. No placement or a
            // period outside 0 to 3 gives the key -1.
            const std::int32_t key = placement != nullptr && period >= 0 && period < 4
                                         ? placement->encounterGroup[period]
                                         : -1;
            encounterRows = eventBattleServices().findEncounterByKey(key);
        }
    }
    fieldModeLink().setRepeatPass(true);
    if (FMStateCore* states = FMStateCore::instance())
        states->requestEncount(-1, -1, encounterGroup, encounterRows, 0, 1);
    // Both values are reset even when there was no state core to ask, so one pending encounter
    // leads to at most one request.
    encounterGroup = -1;
    encounterRows = -1;
    return true;
}

bool FMWorld::pollUseItemRequest() {
    if (m_useItems.empty()) return false;
    // The record is copied because clearing the queue below destroys its elements.
    const FMUseItemRecord record = m_useItems.front();
    fieldTrace("field use item " + std::to_string(record.itemId()) + " user " +
               std::to_string(record.userCharaId) + " of " + std::to_string(m_useItems.size()));
    // Only the oldest request is acted on; the ones queued behind it are dropped. This happens
    // before the item id is examined, so an item without a field use empties the queue as well.
    m_useItems.clear();
    FMStateCore* states = FMStateCore::instance();
    if (states == nullptr) return false;
    switch (record.itemId()) {
        case 356:
            states->requestUseItemUprate(record);
            return true;
        case 357:
            states->requestUseItemTent(record);
            return true;
        case 358:
            states->requestUseItemReturn(record);
            return true;
        case 359:
            states->requestUseItemAliveCart(record);
            return true;
        case 360:
            states->requestUseItemClearDrop(record);
            return true;
        default:
            return false;
    }
}

bool FMWorld::pollPresentReturnRequest() {
    // Worked out before the flag is lowered, since it reads that flag. The flag then falls in
    // every case, also away from the home map or without a present.
    const bool due = presentCheckArmed && presentValue != -1 && getFieldMapId() == kEventHomeMap;
    presentCheckArmed = false;
    FMStateCore* states = FMStateCore::instance();
    if (!due || states == nullptr) return false;
    states->requestPresentReturn(presentValue, presentPerson);
    return true;
}

bool FMWorld::pollRecipeIdeaLearnRequest() {
    if (getFieldMapId() != kEventHomeMap || !recipeIdeaCheckArmed) return false;
    // Lowered only on the home map and before the evaluation, so each arming leads to one
    // evaluation and an arming made elsewhere keeps until the player is home.
    recipeIdeaCheckArmed = false;
    evaluateRecipeIdeas();
    if (!fieldWorldHooks().recipeIdeaNewResult) return false;
    if (FMStateCore* states = FMStateCore::instance()) states->requestRecipeIdea();
    return true;
}

bool FMWorld::pollRecipeIdeaRequest() {
    // The pending flag is read but not cleared here. While the player is missing, the camera is
    // inactive or a camera blend runs, the poll answers false and can succeed in a later frame.
    if (!fieldWorldHooks().recipeIdeaPending) return false;
    FMCharacterCore* characters = m_elements != nullptr ? m_elements->characterCore() : nullptr;
    if (characters == nullptr || characters->getPlayer() == nullptr) return false;
    // The player's free-to-act, busy and blocking answers and the camera's lock come with the
    // player character and the camera.
    if (!isFieldCameraActive() || cameraBlendRunning()) return false;
    if (FMStateCore* states = FMStateCore::instance()) states->requestRecipeIdeaProcess();
    return true;
}

bool FMWorld::pollShopAutoRepRequest() {
    if (getFieldMapId() != kEventHomeMap || !autoReplenishCheckArmed) return false;
    // The check stays armed while no replenishing is due. Only a request lowers it.
    if (!fieldWorldHooks().replenishDue) return false;
    if (FMStateCore* states = FMStateCore::instance()) states->requestShopAutoRep();
    autoReplenishCheckArmed = false;
    return true;
}

// From the clock at (hour, minute) to the start of period 0 at (startHour, startMinute).
void calendarWaitUntil(std::int32_t hour, std::int32_t minute, std::int32_t startHour,
                       std::int32_t startMinute, std::int32_t& hours, std::int32_t& minutes) {
    // A start hour earlier than the clock's belongs to the next day: from 23 to 5 is -18, which
    // becomes 6.
    std::int32_t d = startHour - hour;
    if (d < 0) d += 24;
    // Equal minutes need no borrow, so 6:00 to 6:00 gives 0 hours and 0 minutes.
    if (startMinute - minute >= 0) {
        hours = d;
        minutes = startMinute - minute;
    } else {
        // One hour is borrowed for the minutes. From 23:30 to 5:01 the hour difference is 6, which
        // leaves 5 hours and 1 + 60 - 30 = 31 minutes.
        hours = d - 1 > 0 ? d - 1 : 0;
        minutes = startMinute + 60 - minute;
    }
}

bool FMWorld::pollCalendarRequest() {
    if (currentMap != kEventHomeMap) return false;
    std::int32_t kind = -1;
    std::int32_t id = -1;
    std::int32_t flag = 0;
    getLastLocation(kind, id, flag);
    // Needs a known last location that is not one of the field maps this test excludes. The id is
    // only examined for kind 0.
    if (kind == -1 || (kind == 0 && FMDataInfomation::isFieldMapKind19to21(id))) return false;
    if (getTimeZone() != kEventNightPeriod) return false;
    const TimeOfDay now = getClockTime();
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    calendarWaitUntil(now.hour, now.minute, kPeriodZeroHour, kPeriodZeroMinute, hours, minutes);
    if (FMStateCore* states = FMStateCore::instance())
        states->requestCalendarWithTime(0, hours, minutes);
    return true;
}

bool FMWorld::pollThrowContainerRequest() {
    if (getFieldMapId() != kEventHomeMap || !containerCheckArmed) return false;
    containerCheckArmed = false;
    // With nothing to give up, the battle request flag is cleared and no state is asked for. The
    // check is already disarmed at this point, so it does not repeat next frame.
    if (fieldWorldHooks().containerItemsToGiveUp == 0) {
        clearBattleRequestFlag();
        return false;
    }
    if (FMStateCore* states = FMStateCore::instance()) states->requestThrowContainer();
    return true;
}
