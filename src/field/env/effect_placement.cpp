// A map's placed weather effects: the file, the effects started from it and the ground drop.
#include "field/env/effect_placement.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/memory/random.h"
#include "camera/effect/effect_manager.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_effect_core.h"
#include "field/env/field_math.h"
#include "field/world/field_trace.h"
#include "field/world/fm_portal_core.h"
#include "scene/collision/collision_scene.h"
#include "scene/effect/numbered_resource_table.h"
#include "system/files/data/xml_document.h"
#include "system/files/engine_files.h"
#include "system/files/file_faults.h"
#include "ui/node/dollmake_xml.h"

namespace {

// Keeps a map's list of placed effects in step with its XML file and with the effects running on a
// manager. Loading fills the placements, starting turns each into an effect and keeps its handle,
// and placement i and handle i belong together by index alone. Placements stay in metres and
// degrees; the change to scene units and radians happens on the way to the manager. A ground drop
// only extends the list, so it plays after the next start. This root name is used for writing,
// while loading accepts any.
constexpr const char* kRootElement = "root";
constexpr const char* kEffectElement = "effect";
constexpr const char* kFileWhat = "effect placement file";
constexpr float kMetresToScene = 100.0f;
constexpr float kSceneToMetres = 0.01f;
// The ray down from the dropped point, and how far the effect stands off the ground.
constexpr float kGroundRayLength = 1000.0f;
// In scene units, measured along the ground's normal; 3 units are 0.03 metres in the stored
// position.
constexpr float kGroundOffset = 3.0f;
// The collision groups of the ground (those the field's other ground probes test).
constexpr std::uint32_t kGroundMask = 7;
constexpr std::int32_t kYawSteps = 36;
constexpr float kYawStepDegrees = 10.0f;

Vector4 scaled(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }

void writeVector(tinyxml2::XMLElement& element, const char* name, const Vector4& v) {
    // Room for three floats of the largest size: each takes at most 43 characters with its sign
    // and decimals, so 129, two commas and the terminator make 132.
    char text[160];
    std::snprintf(text, sizeof text, "%0.2f,%0.2f,%0.2f", static_cast<double>(v.x),
                  static_cast<double>(v.y), static_cast<double>(v.z));
    element.SetAttribute(name, text);
}

// Rows: x, the normal as up, z; x from the normal and the world's z (the world's x where the
// normal lies along z), z completing a right-handed frame.
Matrix4 orientationOnNormal(const Vector4& normal) {
    // For flat ground, normal (0, 1, 0), x comes out as (1, 0, 0) and z as (0, 0, 1), which is the
    // identity.
    Vector4 up{};
    vector3Normalize(up, Vector4{normal.x, normal.y, normal.z, 0.0f});
    const float worldZ[3] = {0.0f, 0.0f, 1.0f};
    float x[3];
    mgfx::cross3(x, &up.x, worldZ);
    // The length is the sine of the angle between the normal and the world's z. It is below 1 on
    // ground tilted toward z, so x must be scaled back, and near 0 the direction of x is lost.
    const float length = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    if (length > 1e-6f) {
        for (float& c : x) c /= length;
    } else {
        x[0] = 1.0f;
        x[1] = 0.0f;
        x[2] = 0.0f;
    }
    float z[3];
    mgfx::cross3(z, x, &up.x);
    return Matrix4{{x[0], x[1], x[2], 0.0f, up.x, up.y, up.z, 0.0f, z[0], z[1], z[2], 0.0f, 0.0f,
                    0.0f, 0.0f, 1.0f}};
}

}  // namespace

std::string EffectPlacementSet::filePath(std::int32_t mapIndex) {
    const FMDataInfomation* table = FMDataInfomation::instance();
    const FMMapEntryRow* row = table != nullptr ? table->getMapEntry(mapIndex) : nullptr;
    // The table, the row and the name may each be missing. The empty path that results is what
    // load and save test for.
    if (row == nullptr || row->name == nullptr) return {};
    return std::string("Saves/FieldMap/sky/effect/") + row->name + ".xml";
}

bool EffectPlacementSet::load(std::int32_t mapIndex) {
    // Emptied before the first way out, so every failure leaves no placements of an earlier map
    // behind. The handles stay, as their effects are still running and must be stopped later.
    placements.clear();
    const std::string path = filePath(mapIndex);
    if (path.empty()) return false;
    const std::string rooted = "ROOT:" + path;
    // The existence check takes the path with its root prefix, while loadRootFile and saveRootFile
    // take it without. Testing first keeps a map that has no file from being reported as
    // unreadable.
    if (!vantor::fileExists(rooted.c_str())) return true;
    vantor::VNXMLDocument document;
    if (document.loadRootFile(path.c_str()) != vantor::XML_ID_SUCCESS) {
        vantor::reportUnreadableFile(kFileWhat, rooted.c_str());
        return false;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr) {
        vantor::reportFileFault(kFileWhat, rooted.c_str(), vantor::FileFault::notOfFormat);
        return false;
    }
    const Vector4 zero{0.0f, 0.0f, 0.0f, 0.0f};
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(kEffectElement); e != nullptr;
         e = e->NextSiblingElement(kEffectElement)) {
        EffectPlacement p;
        // An element without eff_no gets number 0, not the -1 a fresh EffectPlacement starts with.
        // A missing scale likewise reads as 0, not 1.
        p.effectNumber = vantor::readXmlInt(e, "eff_no", 0);
        p.position = vantor::readXmlVector3(e, "pos", zero);
        p.rotation = vantor::readXmlVector3(e, "rot", zero);
        p.scale = vantor::readXmlVector3(e, "scale", zero);
        placements.push_back(p);
    }
    return true;
}

bool EffectPlacementSet::save(std::int32_t mapIndex) const {
    const std::string path = filePath(mapIndex);
    if (path.empty()) return false;
    vantor::VNXMLDocument document;
    // The document owns the elements it makes, so nothing is deleted here; each has to be inserted
    // to become part of the saved text.
    tinyxml2::XMLElement* root = document.NewElement(kRootElement);
    document.InsertEndChild(root);
    for (const EffectPlacement& p : placements) {
        tinyxml2::XMLElement* e = document.NewElement(kEffectElement);
        char number[16];
        std::snprintf(number, sizeof number, "%d", p.effectNumber);
        e->SetAttribute("eff_no", number);
        // Two decimals are kept, so a position is stored to the centimetre, and a scale of 0.004
        // is written as 0.00.
        writeVector(*e, "pos", p.position);
        writeVector(*e, "rot", p.rotation);
        writeVector(*e, "scale", p.scale);
        root->InsertEndChild(e);
    }
    return document.saveRootFile(path.c_str()) == vantor::XML_ID_SUCCESS;
}

// Sets position, rotation and scale outright rather than adding to them, so it can be repeated for
// the same handle. Both callers hand over the kept handles as they are, -1 included.
void EffectPlacementSet::place(EffectManager& effects, std::int32_t handle,
                               const EffectPlacement& p) const {
    effects.setPosition(handle, scaled(p.position, kMetresToScene));
    Vector4 radians = toRadians4(p.rotation);
    radians.w = 0.0f;
    effects.setRotation(handle, radians);
    effects.setScale(handle, p.scale);
}

void EffectPlacementSet::startAll(EffectManager& effects) {
    // Without this a second start would drop the old handles while their effects went on emitting.
    stopAll(effects);
    const EffectCreateParams defaults;
    for (const EffectPlacement& p : placements) {
        const std::int32_t handle = effects.createEffect(p.effectNumber, defaults);
        if (handle >= 0) effects.setPosition(handle, scaled(p.position, kMetresToScene));
        place(effects, handle, p);
        // A failed start is stored as -1 to keep the indices aligned. If the second of three
        // fails, the third placement still finds its handle at index 2.
        m_handles.push_back(handle);
    }
}

void EffectPlacementSet::startAllInField() {
    FMEffectCore* core = FMEffectCore::instance();
    EffectManager* effects = core != nullptr ? core->effectManager() : nullptr;
    // Leaves the kept handles untouched when there is no manager.
    if (effects == nullptr) return;
    startAll(*effects);
    for (std::size_t i = 0; i < placements.size() && i < m_handles.size(); ++i) {
        // Effects that did not start get no trace line; the positions traced are in metres, as in
        // the file.
        if (m_handles[i] < 0) continue;
        const Vector4& at = placements[i].position;
        char line[96];
        std::snprintf(line, sizeof line, "field placed effect %d at %.2f %.2f %.2f",
                      static_cast<int>(placements[i].effectNumber), static_cast<double>(at.x),
                      static_cast<double>(at.y), static_cast<double>(at.z));
        fieldTrace(line);
    }
}

void EffectPlacementSet::stopAll(EffectManager& effects) {
    // Only emission ends here, so what was already emitted may run out. Forgetting the handles
    // afterwards makes a second call do nothing.
    for (const std::int32_t handle : m_handles) effects.stopEmit(handle);
    m_handles.clear();
}

void EffectPlacementSet::stopAllInField() {
    FMEffectCore* core = FMEffectCore::instance();
    EffectManager* effects = core != nullptr ? core->effectManager() : nullptr;
    // Without a manager the handles are kept, not forgotten.
    if (effects != nullptr) stopAll(*effects);
}

// Pairs by index without comparing effect numbers. After a reload, handle 2 takes the transform of
// whatever placement is now at index 2, while the effect it plays stays the same.
void EffectPlacementSet::refreshTransforms(EffectManager& effects) {
    // A handle without a placement (the placements were reloaded since) is left as it is.
    for (std::size_t i = 0; i < m_handles.size() && i < placements.size(); ++i)
        place(effects, m_handles[i], placements[i]);
}

void EffectPlacementSet::addAtGround(const Vector4& point) {
    EffectPlacement p;
    p.effectNumber = kGroundEffectNumber;
    // The answer for no stage or no hit, set first and replaced below when the ray meets ground.
    p.position = {point.x * kSceneToMetres, point.y * kSceneToMetres, point.z * kSceneToMetres,
                  0.0f};
    p.rotation = {0.0f, 0.0f, 0.0f, 0.0f};
    p.scale = {1.0f, 1.0f, 1.0f, 0.0f};

    const FMPortalCore* stage = FMPortalCore::instance();
    vantor::VNCollisionScene* scene = stage != nullptr ? stage->collisionScene() : nullptr;
    if (scene != nullptr) {
        const Vector4 start{point.x, point.y, point.z, 0.0f};
        const Vector4 end{point.x, point.y - kGroundRayLength, point.z, 0.0f};
        const vantor::VNCollisionHit hit = scene->castRay(start, end, 0.0f, kGroundMask);
        if (hit.hit) {
            const Vector4& h = hit.position;
            const Vector4& n = hit.normal;
            p.position = {(h.x + n.x * kGroundOffset) * kSceneToMetres,
                          (h.y + n.y * kGroundOffset) * kSceneToMetres,
                          (h.z + n.z * kGroundOffset) * kSceneToMetres, 0.0f};
            // The draw is 0 to 35, so the yaw runs from 0 to 350 degrees and a full turn does not
            // appear twice.
            const float yawDegrees =
                static_cast<float>(vantor::randomInt(kYawSteps)) * kYawStepDegrees;
            const Vector4 yawAngles = toRadians4({0.0f, yawDegrees, 0.0f, 0.0f});
            const Matrix4 yaw = matrixRotationXYZ(yawAngles.x, yawAngles.y, yawAngles.z);
            // The yaw first, in the ground's frame, then the frame standing on the normal.
            Matrix4 combined{};
            // The order matters on a slope: a turn about the ground's own up axis leaves that axis
            // on the normal, while the other order would swing the normal around the world's y.
            matrixMultiply(combined, orientationOnNormal(n), yaw);
            const Vector4 angles = matrixToEulerXYZ(combined);
            p.rotation = {radToDeg(angles.x), radToDeg(angles.y), radToDeg(angles.z), 0.0f};
        }
    }
    placements.push_back(p);
}

void EffectPlacementSet::acquireWeatherResources() {
    // Acquisitions are counted, so each one needs its own release. Starting effects does not
    // acquire the pack.
    vantor::VNNumberedResourceTable::acquire(kWeatherPack, false);
}

void EffectPlacementSet::releaseWeatherResources() {
    vantor::VNNumberedResourceTable::release(kWeatherPack, false);
}
