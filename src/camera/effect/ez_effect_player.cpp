// The 2D effect timeline player: loading timelines, running plays and firing their entries.
#include "camera/effect/ez_effect_player.h"

#include <climits>
#include <cstdlib>

#include "camera/effect/effect_manager.h"
#include "camera/effect/move_data.h"
#include "sound/calls/sound_calls.h"
#include "system/files/data/xml_document.h"

namespace {

// Plays timelines of effects and sounds: load() turns the XML into groups of entries, play() adds
// an instance with a clock of its own, and update() moves each clock on and starts the entries it
// passes. An instance refers to its group by index, so clear() drops instances and groups
// together. The last play positions form a list parallel to the groups. Effects go through the
// attached manager and live on there after their instance is gone, while sounds go straight to the
// sound calls.
constexpr std::size_t kGroupRoom = 32;
constexpr std::size_t kInstanceRoom = 16;
constexpr std::int32_t kLastInstanceId = 10000;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr std::int32_t kMoveRatePercent = 100;

float floatAttribute(const tinyxml2::XMLElement* element, const char* name, float fallback) {
    const char* text = element->Attribute(name);
    // The fallback is for a missing attribute only; text that is not a number reads as 0.
    return text == nullptr ? fallback : std::strtof(text, nullptr);
}

// Integers as the C library reads them, held inside 32 bits.
std::int32_t intAttribute(const tinyxml2::XMLElement* element, const char* name,
                          std::int32_t fallback) {
    const char* text = element->Attribute(name);
    if (text == nullptr) return fallback;
    // strtoll saturates at the 64-bit limits, so even an oversized number reaches the clamp with
    // its sign intact: "3000000000" becomes 2147483647.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value < INT32_MIN) return INT32_MIN;
    if (value > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

std::int32_t scaleAttribute(const tinyxml2::XMLElement* element, const char* name) {
    const std::int32_t value = intAttribute(element, name, 100);
    // A written 0 counts as 100 percent, like a missing attribute; negative values pass through.
    return value == 0 ? 100 : value;
}

EzEffectEntry readEntry(const tinyxml2::XMLElement* e) {
    // The fallbacks below equal the defaults of EzEffectEntry, so an "eff" without attributes
    // gives the same entry as a default-built one. Change both together.
    EzEffectEntry entry;
    entry.timing = floatAttribute(e, "timing", 0.0f);
    entry.effectNumber = intAttribute(e, "eff_no", -1);
    entry.startX = floatAttribute(e, "pos_x", 0.0f);
    entry.startY = floatAttribute(e, "pos_y", 0.0f);
    entry.moveTime = floatAttribute(e, "move_time", 0.0f);
    entry.endX = floatAttribute(e, "pos_end_x", 0.0f);
    entry.endY = floatAttribute(e, "pos_end_y", 0.0f);
    entry.scaleX = scaleAttribute(e, "scale_x");
    entry.scaleY = scaleAttribute(e, "scale_y");
    entry.scaleZ = scaleAttribute(e, "scale_z");
    entry.rotX = floatAttribute(e, "rot_x", 0.0f);
    entry.rotY = floatAttribute(e, "rot_y", 0.0f);
    entry.rotZ = floatAttribute(e, "rot_z", 0.0f);
    entry.emitLife = floatAttribute(e, "emit_life", 0.0f);
    entry.particleLife = floatAttribute(e, "p_life", -1.0f);
    entry.red = intAttribute(e, "r", 128);
    entry.green = intAttribute(e, "g", 128);
    entry.blue = intAttribute(e, "b", 128);
    entry.alpha = intAttribute(e, "a", 255);
    entry.seNumber = intAttribute(e, "se_no", -1);
    entry.volume = floatAttribute(e, "vol", 1.0f);
    entry.pitch = floatAttribute(e, "pitch", 0.0f);
    return entry;
}

}  // namespace

EzEffectPlayer::EzEffectPlayer() {
    // These are starting capacities, not limits; the vectors grow past them.
    m_groups.reserve(kGroupRoom);
    m_lastPositions.reserve(kGroupRoom);
    m_instances.reserve(kInstanceRoom);
    // The eye stands 360 in front of the screen centre with a 90 degree vertical view: 360 *
    // tan(45) = 360, half of 720, and 16:9 makes the half width 640. One unit in the plane z = 0
    // is therefore one pixel, and these numbers only work together.
    const float eye[4] = {640.0f, 360.0f, 360.0f, 1.0f};
    const float target[4] = {640.0f, 360.0f, 0.0f, 1.0f};
    const float up[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    m_camera.setup(eye, target, up, 0.0f, 3.14159265f / 2.0f, 0.1f, 10000.0f, 16.0f / 9.0f, 1.0f);
    m_camera.update(true, true);
}

EzEffectPlayer::~EzEffectPlayer() = default;

void EzEffectPlayer::attachEffectManager(EffectManager* manager) {
    // After a detach the running instances stay, with their clocks stopped until a manager is
    // attached again.
    m_manager = manager;
    if (manager != nullptr) manager->claimSpareGroup();
}

void EzEffectPlayer::load(const std::string& name) {
    m_fileName = name;
    // Clearing before the read means that each early return below leaves the player empty, and
    // that no instance keeps an index into the old groups.
    clear();
    vantor::VNXMLDocument document;
    if (document.loadRootFile(name.c_str()) != vantor::XML_ID_SUCCESS) return;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr) return;
    for (const tinyxml2::XMLElement* g = root->FirstChildElement("grp"); g != nullptr;
         g = g->NextSiblingElement("grp")) {
        EzEffectGroup group;
        group.offsetX = floatAttribute(g, "pos_x", 0.0f);
        group.offsetY = floatAttribute(g, "pos_y", 0.0f);
        for (const tinyxml2::XMLElement* e = g->FirstChildElement("eff"); e != nullptr;
             e = e->NextSiblingElement("eff")) {
            group.entries.push_back(readEntry(e));
        }
        m_groups.push_back(std::move(group));
    }
    // play() checks the group against m_groups and then writes here, so both lists must have the
    // same length.
    m_lastPositions.resize(m_groups.size(), Vector4{0.0f, 0.0f, 0.0f, 0.0f});
}

void EzEffectPlayer::reload() {
    const std::string name = m_fileName;
    load(name);
}

std::int32_t EzEffectPlayer::nextInstanceId() const {
    // Takes the smallest id that no running instance holds: with 0 and 2 running it gives 1. Ids
    // of finished plays come back into use, so a kept id may later name another play.
    for (std::int32_t id = 0; id <= kLastInstanceId; ++id) {
        bool used = false;
        for (const EzEffectInstance& instance : m_instances) {
            if (instance.id == id) {
                used = true;
                break;
            }
        }
        if (!used) return id;
    }
    return kLastInstanceId + 1;
}

std::int32_t EzEffectPlayer::play(std::int32_t group, const Vector4& position, float lifeFactor,
                                  float timeOffset, const Vector4& endOffset) {
    if (group < 0 || static_cast<std::size_t>(group) >= m_groups.size()) return -1;
    EzEffectInstance instance;
    instance.id = nextInstanceId();
    // An offset of 0.5 starts the clock at -0.5, so an entry with timing 0 waits half a second. A
    // negative offset starts it above 0, and entries with an earlier timing never fire.
    instance.time = -timeOffset;
    instance.group = static_cast<std::size_t>(group);
    instance.position = position;
    instance.groupOffset = {m_groups[instance.group].offsetX, m_groups[instance.group].offsetY,
                            0.0f, 0.0f};
    instance.endOffset = endOffset;
    instance.lifeFactor = lifeFactor;
    m_instances.push_back(instance);
    m_lastPositions[instance.group] = position;
    return instance.id;
}

bool EzEffectPlayer::isPast(const EzEffectInstance& instance) const {
    // A group without entries is past at once.
    for (const EzEffectEntry& entry : m_groups[instance.group].entries) {
        if (!(instance.time >= entry.timing + entry.emitLife)) return false;
    }
    return true;
}

void EzEffectPlayer::update(float dt) {
    if (m_manager == nullptr) return;
    // The manager steps first, so effects started below do not receive this frame's dt and begin
    // at their start point.
    m_manager->update(dt, &m_camera);
    // erase() moves the next instance into slot i, so i grows only when the current one stays.
    // Advancing comes before the check, so an entry without emission life can fire in the very
    // frame that ends its instance.
    for (std::size_t i = 0; i < m_instances.size();) {
        advanceInstance(m_instances[i], dt);
        if (isPast(m_instances[i])) {
            m_instances.erase(m_instances.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void EzEffectPlayer::advanceInstance(EzEffectInstance& instance, float dt) {
    // The negated test also catches NaN; such a step fires nothing and leaves the clock alone.
    if (!(dt > 0.0f)) return;
    const float from = instance.time;
    const float to = from + dt;
    const Vector4 base{instance.position.x + instance.groupOffset.x,
                       instance.position.y + instance.groupOffset.y, instance.position.z,
                       instance.position.w};
    for (const EzEffectEntry& entry : m_groups[instance.group].entries) {
        // The window includes its start and excludes its end, and the end becomes the next start.
        // A timing on the border of two frames thus fires once, in the later one.
        if (from <= entry.timing && entry.timing < to) {
            startEntry(entry, base, instance.lifeFactor, instance.endOffset);
        }
    }
    instance.time = to;
}

void EzEffectPlayer::startEntry(const EzEffectEntry& entry, const Vector4& base, float lifeFactor,
                                const Vector4& endOffset) {
    if (entry.effectNumber >= 0) {
        EffectCreateParams params;
        // The play's factor stretches the emission: 0.5 with a factor of 2 gives a limit of 1.0.
        params.emissionLimit = entry.emitLife * lifeFactor;
        if (entry.particleLife >= 0.0f) params.particleLife = entry.particleLife;
        params.colour[0] = static_cast<float>(entry.red) / 255.0f;
        params.colour[1] = static_cast<float>(entry.green) / 255.0f;
        params.colour[2] = static_cast<float>(entry.blue) / 255.0f;
        params.colour[3] = static_cast<float>(entry.alpha) / 255.0f;
        params.drawGroup = -1;
        params.extraRotation = {entry.rotX * kDegreesToRadians, entry.rotY * kDegreesToRadians,
                                entry.rotZ * kDegreesToRadians, 0.0f};
        const std::int32_t handle = m_manager->createEffect(entry.effectNumber, params);
        m_manager->setScale(handle, {static_cast<float>(entry.scaleX) / 100.0f,
                                     static_cast<float>(entry.scaleY) / 100.0f,
                                     static_cast<float>(entry.scaleZ) / 100.0f, 0.0f});
        // File y counts down from the top while world y counts up, so a y sum of 100 becomes 720 -
        // 100 = 620.
        const Vector4 start{base.x + entry.startX, kScreenHeight - (base.y + entry.startY), base.z,
                            base.w};
        if (entry.moveTime > 0.0f) {
            // The end is a screen point of its own: it takes the play's end offset but not the
            // play position or the group offset.
            const Vector4 end{entry.endX + endOffset.x, kScreenHeight - (entry.endY + endOffset.y),
                              endOffset.z, endOffset.w};
            m_manager->setPositionMove(
                handle, MdFixAccel::create(start, end, entry.moveTime, kMoveRatePercent));
        } else {
            m_manager->setPosition(handle, start);
        }
        m_manager->applyNow(handle);
    }
    if (entry.seNumber >= 0) {
        // Both values are set before playSe, and for each sound, so an entry does not inherit
        // those of the one before.
        setNextSeVolume(entry.volume);
        setSePitch(entry.pitch);
        playSe(entry.seNumber);
    }
}

void EzEffectPlayer::draw(mgfx::CDX9GraphicsDevice* device) {
    if (m_manager == nullptr || m_manager->isIdle()) return;
    m_manager->buildDrawList(&m_camera, nullptr, nullptr);
    m_manager->draw(device);
}

bool EzEffectPlayer::isFinished(std::int32_t id) const {
    for (const EzEffectInstance& instance : m_instances) {
        // update() already erases instances that are past, so this branch can be true only between
        // updates, for example right after playing an empty group.
        if (instance.id == id) return isPast(instance);
    }
    return true;
}

void EzEffectPlayer::clear() {
    // m_fileName is kept, so reload() still works after clear().
    m_instances.clear();
    m_groups.clear();
    m_lastPositions.clear();
}

void EzEffectPlayer::removeInstance(std::int32_t id) {
    std::size_t index = 0;
    if (findInstance(id, &index) != nullptr) {
        m_instances.erase(m_instances.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

// The pointer goes into the vector and is valid only until an instance is added or removed. When
// nothing is found, *index stays as it was.
EzEffectInstance* EzEffectPlayer::findInstance(std::int32_t id, std::size_t* index) {
    for (std::size_t i = 0; i < m_instances.size(); ++i) {
        if (m_instances[i].id == id) {
            if (index != nullptr) *index = i;
            return &m_instances[i];
        }
    }
    return nullptr;
}
