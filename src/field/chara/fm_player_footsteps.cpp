// The player's footsteps: the walk and run points of the motion, the sound the ground gives
// (a footstep area, else the map's footstep set) and the splash on an outdoor map in the rain.
#include <cstdint>

#include "event/chara/chara.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_infomation.h"
#include "field/env/environment_manager.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "save/state/user_data_item.h"
#include "sound/calls/sound_calls.h"

namespace fm_player_footsteps_detail {

constexpr std::int32_t kMotionWalk = 48;  // MOTION_WALK
constexpr std::int32_t kMotionRun = 49;   // MOTION_RUN
constexpr std::int32_t kFootstepKindRun = 0;
constexpr std::int32_t kFootstepKindWalk = 2;
// Motion frames at which foot 0 and foot 1 touch the ground in the walk.
constexpr float kWalkPoints[2] = {0.35f, 1.0f};
// Foot 0 of the run lands at frame 0, so only foot 1 needs a constant.
constexpr float kRunPointFoot1 = 0.42f;
constexpr float kFootstepVolume = 0.5f;
constexpr float kFarDistance = 50000.0f;
constexpr float kNearDistance = 1000.0f;
constexpr std::int32_t kRainSplash = 378;
constexpr std::int32_t kWeatherRain = 2;
constexpr std::int32_t kWeatherStorm = 4;

msnd::SVector4 toSound(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

bool inWindow(float point, float from, float to) { return point >= from && point <= to; }

}  // namespace fm_player_footsteps_detail

namespace fpf = fm_player_footsteps_detail;

bool FMPlayer::updateFootsteps(float dt) {
    if (fieldHasCurrentEventId()) return true;
    if (motionTag != fpf::kMotionWalk && motionTag != fpf::kMotionRun) return true;
    const float p = getMotionFrame();

    if (motionTag == fpf::kMotionWalk) {
        for (std::int32_t foot = 0; foot < 2; ++foot) {
            // A foot sounds once until the other has stepped. The last condition is for frames
            // past 1.0 after foot 1: they are past 0.35 as well and would sound foot 0 before the
            // motion loops.
            if (p >= fpf::kWalkPoints[foot] && lastFoot != foot && !(lastFoot == 1 && p >= 1.0f)) {
                playFootstep(footstepSe(fpf::kFootstepKindWalk, foot));
                lastFoot = foot;
                // One step a call: when both points are already passed, foot 1 waits for the next
                // update.
                break;
            }
        }
        return true;
    }

    // A percentage of 0 or less would scale the points by itself (or divide by 0): it counts as
    // 100.
    const float percent = exploreSpeedPercent();
    const float s = percent > 0.0f ? percent * 0.01f : 1.0f;
    float start = 0.0f;
    float end = 0.0f;
    // Without an engine character the end stays 0, so the length is 0 and the two windows below
    // are the same.
    if (chara != nullptr) chara->motionController.getFrameRange(start, end);
    // Frames are divided by the speed to compare them in real time. At 150 percent, frame 0.45
    // becomes 0.30 and the point of foot 1 becomes 0.28.
    const float scaled = p / s;
    const float length = end / s;
    // After a motion change lastFoot is -1, so the run starts with foot 0.
    const std::int32_t next = lastFoot == 0 ? 1 : 0;
    const float point = next == 0 ? 0.0f : fpf::kRunPointFoot1 / s;
    // One update's time and a small margin, so a point passed between two updates is still found.
    // At 60 frames a second that is about 0.027.
    const float w = dt + 0.01f;
    // The second window looks one motion length ahead and finds a point near the end that was
    // passed in the step where the frame wrapped.
    if (fpf::inWindow(point, scaled - w, scaled) ||
        fpf::inWindow(point, scaled + length - w, scaled + length)) {
        playFootstep(footstepSe(fpf::kFootstepKindRun, next));
        lastFoot = next;
    }
    return true;
}

std::int32_t FMPlayer::footstepSe(std::int32_t kind, std::int32_t foot) const {
    if (const FMGimmickCore* gimmicks = FMGimmickCore::instance()) {
        if (const FMGimmick* area = gimmicks->findFootstepArea(getPosition(), collisionRadius)) {
            const std::int32_t* sound = area->getParameters();
            // An area without parameters gives silence; the map's set is not asked.
            return sound != nullptr ? sound[0] : -1;
        }
    }
    const FMDataInfomation* table = FMDataInfomation::instance();
    const FMFootstepRow* row =
        table != nullptr ? table->getFootstepSet(getCurrentFieldMapId()) : nullptr;
    // Run feet are entries 0 and 1, walk feet 2 and 3.
    const std::int32_t entry = kind + foot;
    if (row == nullptr || entry < 0 || entry > 3) return -1;
    return row->sounds[entry];
}

void FMPlayer::playFootstep(std::int32_t id) {
    // Returning here also leaves out the rain splash and lets the last footstep ring out.
    if (id == -1) return;
    stopFootstepSe();
    Vector4 at = getPosition();
    at.w = 1.0f;
    // The volume is given for the sound started next, so it must be set right before each one; the
    // splash sets it again.
    setNextSeVolume(fpf::kFootstepVolume);
    seHandle = playSeAt(id, fpf::toSound(at), fpf::kFarDistance, fpf::kNearDistance);
    // The splash's handle is not kept, so the next footstep does not cut it off.
    playRainSplash(at);
}

void FMPlayer::playRainSplash(const Vector4& position) {
    const EnvironmentManager* environment = currentFieldMap().environment;
    if (environment == nullptr || environment->isIndoorMap()) return;
    // The sky preset is not the weather itself: the tests get a splash from presets 2 and 10 but
    // none from 6.
    const std::int32_t weather = skyIndexToWeather(environment->skyPreset());
    if (weather != fpf::kWeatherRain && weather != fpf::kWeatherStorm) return;
    setNextSeVolume(fpf::kFootstepVolume);
    playSeAt(fpf::kRainSplash, fpf::toSound(position), fpf::kFarDistance, fpf::kNearDistance);
}
