// The field sound core: a map's placed and line sounds, and the listener at the field camera.
#include "field/world/fm_sound_core.h"

#include <cmath>
#include <string>

#include "camera/camera/camera.h"
#include "camera/camera/camera_controller.h"
#include "field/chara/fm_camera.h"
#include "field/data/fm_sound_table.h"
#include "field/world/fm_portal_core.h"
#include "scene/stage/field_stage.h"
#include "scene/stage/map_parts.h"
#include "sound/calls/sound_calls.h"
#include "sound/calls/sound_geometry.h"
#include "sound/system/sound_system.h"

namespace fm_sound_core_detail {

using msnd::SVector4;

// Room reserved up front, not a limit: the voice lists grow past it when a map has more sounds.
constexpr std::size_t kReservedVoices = 16;

// The game camera when its controller is the field camera's; else null.
Camera* fieldCamera() {
    // Any missing link gives null: no holder, no camera, no controller, or a controller of another
    // kind. While another controller drives the camera, update therefore leaves the listener and
    // the line sounds where they were.
    const FMCamera* holder = FMCamera::instance();
    Camera* camera = holder != nullptr ? holder->camera() : nullptr;
    if (camera == nullptr || camera->controller() == nullptr) return nullptr;
    return camera->controller()->getKind() == FMCamera::kFieldMapController ? camera : nullptr;
}

const FMSoundTable* table() { return FMSoundCore::getSoundTables(); }

vantor::VNFieldStage* stage() {
    const FMPortalCore* portal = FMPortalCore::instance();
    return portal != nullptr ? portal->fieldStage() : nullptr;
}

// The stage's parts whose names contain the text; none without a stage.
std::vector<vantor::VNFieldObject*> partsNamed(const std::string& name) {
    std::vector<vantor::VNFieldObject*> found;
    // A null stage leaves the list empty, so a sound tied to a named object then starts no voice.
    if (vantor::VNFieldStage* s = stage()) s->parts().selectParts(name.c_str(), found, 0);
    return found;
}

// w is 1 for a position; the facing direction built in update has w 0.
SVector4 point(float x, float y, float z) { return {x, y, z, 1.0f}; }
// Sound table lengths are multiplied by kTableScale to reach the units of the stage and camera.
// Positions taken from parts or the camera are in those units already and must not pass through
// here.
SVector4 scaled(const vantor::Vector3& v) {
    return point(v.x * FMSoundCore::kTableScale, v.y * FMSoundCore::kTableScale,
                 v.z * FMSoundCore::kTableScale);
}
SVector4 plus(const Vector4& a, const SVector4& b) {
    // Builds a new point instead of adding w as well, since two positions would otherwise sum to w
    // 2.
    return point(a.x + b.x, a.y + b.y, a.z + b.z);
}
SVector4 fromArray(const float* v) { return {v[0], v[1], v[2], v[3]}; }
Vector4 toVector(const SVector4& v) { return {v.x, v.y, v.z, v.w}; }

std::int32_t playAt(std::int32_t id, const SVector4& at, float volume, float maxDistance,
                    float minDistance) {
    // The volume applies to the next sound started, so no other play call may come between these
    // two lines. The position must arrive scaled, while the two distances are scaled here.
    setNextSeVolume(volume);
    return playSeAt(id, at, maxDistance * FMSoundCore::kTableScale,
                    minDistance * FMSoundCore::kTableScale);
}

// The line position of the group's first ten segments for the listener and direction; false
// without segments.
bool linePosition(SVector4* out, const FMLineSoundList& rows, const SVector4& listener,
                  const SVector4& direction) {
    SVector4 points[2 * FMSoundCore::kLineSegments];
    std::int32_t pairs[2 * FMSoundCore::kLineSegments];
    std::int32_t count = 0;
    for (const FMLineSound& row : rows) {
        // Stops before a further row would write past the two arrays, which hold two entries per
        // segment.
        if (static_cast<std::size_t>(count) == FMSoundCore::kLineSegments) break;
        points[2 * count] = scaled(row.startPos);
        points[2 * count + 1] = scaled(row.endPos);
        // Segment n uses points 2n and 2n + 1, so segment 3 reads points 6 and 7. No points are
        // shared, even where segments touch.
        pairs[2 * count] = 2 * count;
        pairs[2 * count + 1] = 2 * count + 1;
        ++count;
    }
    return placeLineSource(out, listener, direction, points, pairs, count);
}

}  // namespace fm_sound_core_detail

namespace fsc = fm_sound_core_detail;

FMSoundCore::FMSoundCore() : VNSingleton(this) {
    m_placed.reserve(fsc::kReservedVoices);
    m_plain.reserve(fsc::kReservedVoices);
}

// Stops the voices still playing through the internal enable, which adds nothing to the call log.
FMSoundCore::~FMSoundCore() { enable(false); }

FMSoundTable* FMSoundCore::getSoundTables() { return FMSoundTable::instance(); }

void FMSoundCore::initialize() { calls.add("initialize"); }

void FMSoundCore::loadMapSounds(std::int32_t map) {
    calls.add("loadMapSounds " + std::to_string(map));
    // The public calls log and then hand over to load or enable. Those two also call each other,
    // and keeping the log out of them gives one entry per outside call.
    load(map);
}

void FMSoundCore::setEnabled(bool enabled) {
    calls.add(std::string("setEnabled ") + (enabled ? "1" : "0"));
    enable(enabled);
}

void FMSoundCore::release() {
    calls.add("release");
    enable(false);
    environmentChange = false;
    // The voices are stopped first, then the map is forgotten. Enabling again without a new map
    // would load the sounds of map 0.
    m_map = 0;
}

void FMSoundCore::update(float /*dt*/) {
    calls.add("update");
    Camera* camera = fsc::fieldCamera();
    if (camera == nullptr) return;
    const fsc::SVector4 eye = fsc::point(camera->eye[0], camera->eye[1], camera->eye[2]);
    // Facing is target minus eye, brought to length 1: an offset of (3, 0, 4) has length 5 and
    // gives (0.6, 0, 0.8).
    const float dx = camera->target[0] - eye.x;
    const float dy = camera->target[1] - eye.y;
    const float dz = camera->target[2] - eye.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // An eye on its target has no direction: the listener keeps facing as before.
    const Vector4 front =
        length > 0.0f ? Vector4{dx / length, dy / length, dz / length, 0.0f} : m_listener.front;
    const Vector4 top{camera->up[0], camera->up[1], camera->up[2], camera->up[3]};
    // Kept for the next frame too, where its front stands in if the eye and the target coincide.
    m_listener = {true, fsc::toVector(eye), front, top};
    vantor::setSoundListener(eye, {0.0f, 0.0f, 0.0f, 0.0f}, {front.x, front.y, front.z, front.w},
                             {top.x, top.y, top.z, top.w});
    updateLineSounds();
}

void FMSoundCore::load(std::int32_t map) {
    // Skips a map that is already playing. The flag is set by enable(true) alone, so loading the
    // same map again before that call stops and restarts its sounds.
    if (m_enabled && map == m_map) return;
    // Must run before the new voices are added: it stops and clears everything in the three lists,
    // and it also leaves m_enabled false.
    enable(false);
    m_map = map;
    const FMSoundTable* sounds = fsc::table();
    const FMPointSoundList* rows = sounds != nullptr ? sounds->findPointSounds(map) : nullptr;
    // Without a stage no point sound starts, not even one placed by its offset alone. The line
    // sounds below are loaded in either case.
    if (rows != nullptr && fsc::stage() != nullptr) {
        for (const FMPointSound& row : *rows) {
            // Equal distances: a plain sound as well as the positioned one below.
            if (row.maxDistance == row.minDistance) {
                setNextSeVolume(row.volume);
                playSe(row.seIndex);
                // Plain sounds are remembered by sound id and positioned ones by voice handle,
                // because they are stopped through different calls.
                m_plain.push_back(row.seIndex);
            }
            // For a row with an object name this is an offset from each matching part, with one
            // voice per part. Without a name it is the position itself.
            const fsc::SVector4 offset = fsc::scaled(row.offset);
            if (!row.objectName.empty()) {
                for (const vantor::VNFieldObject* part : fsc::partsNamed(row.objectName)) {
                    m_placed.push_back(
                        fsc::playAt(row.seIndex, fsc::plus(part->transforms[0].translation, offset),
                                    row.volume, row.maxDistance, row.minDistance));
                }
            } else {
                m_placed.push_back(
                    fsc::playAt(row.seIndex, offset, row.volume, row.maxDistance, row.minDistance));
            }
        }
    }
    loadLineSounds(map);
}

void FMSoundCore::enable(bool enabled) {
    if (enabled) {
        load(m_map);
        // Set after load, because load itself calls enable(false), which would clear the flag
        // again.
        m_enabled = true;
        return;
    }
    for (const std::int32_t handle : m_placed) stop3dSeVoice(handle);
    for (const LineVoice& line : m_lines) stop3dSeVoice(line.handle);
    for (const std::int32_t id : m_plain) stopSe(id);
    m_placed.clear();
    m_plain.clear();
    m_lines.clear();
    soundDeviceUpdate();
    m_enabled = false;
}

void FMSoundCore::loadLineSounds(std::int32_t map) {
    const FMSoundTable* sounds = fsc::table();
    const FMMapLineSounds* lines = sounds != nullptr ? sounds->findMapLines(map) : nullptr;
    if (lines == nullptr) return;
    Camera* camera = fsc::fieldCamera();
    const Camera* any = FMCamera::instance() != nullptr ? FMCamera::instance()->camera() : nullptr;
    // The up vector may come from whichever camera the holder has, while the listener position
    // below needs the field camera. With no camera at all, up is the y axis.
    const fsc::SVector4 up = any != nullptr ? fsc::fromArray(any->up) : fsc::SVector4{0, 1, 0, 0};
    fsc::SVector4 listener{0.0f, 0.0f, 0.0f, 1.0f};
    FMLineSoundList rows;
    for (const auto& entry : *lines) {
        const std::int32_t id = entry.first;
        for (std::int32_t group = 0; group < kLineGroups; ++group) {
            sounds->collectLineGroup(map, id, group, rows);
            // The first empty group ends the search for this sound, so groups must be numbered
            // from 0 without gaps: with groups 0, 1 and 3, group 3 would not be played.
            if (rows.empty()) break;
            if (camera != nullptr)
                listener = fsc::point(camera->eye[0], camera->eye[1], camera->eye[2]);
            fsc::SVector4 at{};
            if (!fsc::linePosition(&at, rows, listener, up)) continue;
            // Without the field camera the next group hears from this position.
            listener = at;
            // The first row speaks for its whole group: volume, distances and object name are
            // taken from it, and later rows add just their segments. The reference is good until
            // rows is refilled.
            const FMLineSound& first = rows.front();
            auto start = [&](const fsc::SVector4& position) {
                const std::int32_t handle =
                    fsc::playAt(id, position, first.volume, first.maxDistance, first.minDistance);
                // Group and id are stored with the handle so that updateLineSounds can collect the
                // same rows again each frame.
                m_lines.push_back({handle, group, id, fsc::toVector(position)});
            };
            if (first.objectName.empty()) {
                start(at);
            } else {
                for (const vantor::VNFieldObject* part : fsc::partsNamed(first.objectName))
                    start(fsc::plus(part->transforms[0].translation, at));
            }
        }
    }
}

void FMSoundCore::updateLineSounds() {
    const FMSoundTable* sounds = fsc::table();
    Camera* camera = fsc::fieldCamera();
    // A voice already started keeps its last position while the field camera is not in control.
    if (sounds == nullptr || camera == nullptr) return;
    const fsc::SVector4 eye = fsc::point(camera->eye[0], camera->eye[1], camera->eye[2]);
    const fsc::SVector4 up = fsc::fromArray(camera->up);
    FMLineSoundList rows;
    for (LineVoice& line : m_lines) {
        // Uses m_map, so the voices in m_lines must belong to the current map; load keeps this by
        // clearing them before it changes the map.
        sounds->collectLineGroup(m_map, line.id, line.group, rows);
        fsc::SVector4 at{};
        if (!fsc::linePosition(&at, rows, eye, up)) continue;
        setSe3DVoicePosition(line.handle, at);
        line.position = fsc::toVector(at);
    }
}
