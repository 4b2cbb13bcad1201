// The wind of a field stage: its settings, the node and vertex shakers, and the controller.
#include "field/element/fm_wind.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "app/modes/core/object_heap.h"
#include "field/chara/fm_character_core.h"
#include "field/env/field_math.h"
#include "gfx/cloth/chara/vector_helpers.h"
#include "platform/win32/win32.h"
#include "scene/chara/chara_base.h"
#include "scene/manager/model_layer_set.h"
#include "scene/stage/field_stage.h"

namespace {

// Drives the sway of stage and sky parts from wind settings read from XML. Setup parses the
// settings, collects parts by name prefix and gives them a node shaker, which turns the part
// itself, or a vertex shaker, which feeds material parameters. An update adds up the waves into
// one wind vector, checks whether the player has moved, and steps the shakers with it. The shakers
// point into the settings' lists, so they have to be dropped before the settings are parsed again
// or deleted.
constexpr float kWindHour = 3600.0f;
// Lengths and powers in the settings are multiplied by this: a range of 2 becomes 200 field units.
constexpr float kWindMetre = 100.0f;
constexpr float kWindDegree = 0.017453292f;
constexpr float kWindTwoPi = 6.2831855f;
// Longest step the node shakers take; a frame of 0.1 seconds moves them by 1/30 only, which keeps
// the spring from overshooting on slow frames.
constexpr float kWindMaxStep = 1.0f / 30.0f;
// Distance between two updates, in field units, from which the player counts as moving.
constexpr float kWindPlayerMoved = 1.0f;

// A name prefix and the kind of shaker its parts get: node true for a turned part, false for
// material parameters.
struct WindGroup {
    const char* prefix;
    bool node;
};
constexpr WindGroup kWindGroups[] = {
    {"xN1_", true},  {"xN2_", true},  {"xV1_", false}, {"xV2_", false},
    {"xV3_", false}, {"xV4_", false}, {"xV5_", false},
};

// Numbers are read in the C locale's form whatever the process locale is.
const char* windNumber(const char* text, float& value) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    // std::from_chars accepts a minus sign but no leading plus, so the plus is skipped here.
    if (*text == '+') ++text;
    float parsed = 0.0f;
    const std::from_chars_result r =
        std::from_chars(text, text + std::strlen(text), parsed, std::chars_format::general);
    // On failure the value stays untouched, so the caller's default survives, and null tells a
    // list reader to stop.
    if (r.ec != std::errc() || !std::isfinite(parsed)) return nullptr;
    value = parsed;
    return r.ptr;
}

// The attribute as a number; the default when absent or not a number.
float windFloat(const tinyxml2::XMLElement* e, const char* name, float fallback) {
    const char* text = e->Attribute(name);
    float value = fallback;
    if (text != nullptr) windNumber(text, value);
    return value;
}

// "x,y,z": the components the text gives replace the default's; w stays the default's.
Vector4 windVector3(const tinyxml2::XMLElement* e, const char* name, const Vector4& fallback) {
    Vector4 v = fallback;
    const char* text = e->Attribute(name);
    float* out[3] = {&v.x, &v.y, &v.z};
    // A failed component ends the reading: "1,,3" sets x to 1 and leaves y and z at their
    // defaults. Spaces are skipped before a number but not before a comma, so "1 ,2" also stops
    // after x.
    for (int i = 0; i < 3 && text != nullptr; ++i) {
        if (i > 0) {
            if (*text != ',') break;
            ++text;
        }
        text = windNumber(text, *out[i]);
    }
    return v;
}

float windDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float windLength3(const Vector4& v) { return std::sqrt(windDot3(v, v)); }

Vector4 windNormalized3(const Vector4& v) {
    Vector4 out;
    vector3Normalize(out, v);
    return out;
}

// v (x, y, z) times the 3x3 part of m, row vector; w 0.
Vector4 windTurn(const Vector4& v, const Matrix4& m) {
    // The fourth row is left out, so this turns directions; a caller with a point adds the
    // translation itself.
    return {v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0),
            v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1),
            v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2), 0.0f};
}

Vector4 windCross(const Vector4& a, const Vector4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// v (x, y, z) turned by the unit quaternion q.
Vector4 windRotate(const Vector4& q, const Vector4& v) {
    // Two cross products do the work of q * v * conjugate(q): v + 2w(q x v) + 2q x (q x v). This
    // holds for a unit q only.
    const Vector4 t = windCross(q, v);
    const Vector4 t2{2.0f * t.x, 2.0f * t.y, 2.0f * t.z, 0.0f};
    const Vector4 u = windCross(q, t2);
    return {v.x + q.w * t2.x + u.x, v.y + q.w * t2.y + u.y, v.z + q.w * t2.z + u.z, 0.0f};
}

// The axis turned by exactly the limit toward the direction.
Vector4 windLimitedDirection(const Vector4& axis, const Vector4& direction, float limit) {
    Vector4 c = windCross(axis, direction);
    if (windLength3(c) <= 1e-6f) {
        // Straight behind the axis (or no direction at all): turn about any perpendicular.
        c = windCross(axis, std::fabs(axis.x) < 0.9f ? Vector4{1, 0, 0, 0} : Vector4{0, 1, 0, 0});
    }
    c = windNormalized3(c);
    // A quaternion holds half the angle: a limit of 90 degrees gives sine and cosine of 45
    // degrees, both about 0.707.
    const float s = std::sin(limit * 0.5f);
    const Vector4 q{c.x * s, c.y * s, c.z * s, std::cos(limit * 0.5f)};
    Vector4 out = windRotate(q, axis);
    // The rotation returns w 0, so the axis's own w is put back.
    out.w = axis.w;
    return out;
}

template <class Setting>
const Setting* windFind(const std::vector<Setting>& list, const char* text) {
    const char* haystack = text != nullptr ? text : "";
    for (const Setting& s : list) {
        // The keyword is looked for inside the text, not the other way round: "N1" matches "xN1_".
        // With several matches the first in list order wins.
        if (std::strstr(haystack, s.keyword.c_str()) != nullptr) return &s;
    }
    return nullptr;
}

Vector4 windPlayerPosition() {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    return characters != nullptr ? characters->getPlayerPosition() : Vector4{0, 0, 0, 0};
}

}  // namespace

// Wraps a time into 0 to 3600 so that it keeps its float precision: 3601 gives 1, -1 gives 3599,
// and 3600 itself stays. A value that is not finite restarts at 0.
float keepWithinWindHour(float t) {
    if (!std::isfinite(t)) return 0.0f;
    if (t > kWindHour) return std::fmod(t, kWindHour);
    if (t < 0.0f) return std::fmod(t, kWindHour) + kWindHour;
    return t;
}

// ---- Settings ---------------------------------------------------------------------------------

void FMNodeShakerSetting::parse(const tinyxml2::XMLElement* element) {
    *this = FMNodeShakerSetting{};
    if (element == nullptr) return;
    if (const char* text = element->Attribute("keyword")) keyword = text;
    // The wind force is divided by the weight, so values below 1 are raised to 1.
    weight = std::max(windFloat(element, "weight", weight), 1.0f);
    axis = windNormalized3(windVector3(element, "axis", axis));
    // Scaled after reading, so the default of 500 becomes 50000 just as a written 500 would.
    axisPower = windFloat(element, "axis_power", 500.0f) * kWindMetre;
    maxAngle = windFloat(element, "max_angle", maxAngle);
    playerRange = windFloat(element, "char_range", 0.0f) * kWindMetre;
    playerPower = windFloat(element, "char_power", playerPower);
}

void FMWindWave::parse(const tinyxml2::XMLElement* element) {
    *this = FMWindWave{};
    if (element == nullptr) return;
    direction = windVector3(element, "dir", direction);
    power = windFloat(element, "power", 0.0f) * kWindMetre;
    // Too short to give a usable direction: the wave gets a valid unit vector but no power, so it
    // adds nothing to the sum.
    if (windLength3(direction) < 0.01f) {
        direction = {0.0f, 0.0f, 1.0f, 0.0f};
        power = 0.0f;
    } else {
        direction = windNormalized3(direction);
    }
    // The period is a divisor in the wave's sine, so it is kept above zero.
    period = std::max(windFloat(element, "freq", period), 0.001f);
    shift = windFloat(element, "shift", shift);
}

void FMVertexShakerSetting::parse(const tinyxml2::XMLElement* element) {
    *this = FMVertexShakerSetting{};
    if (element == nullptr) return;
    if (const char* text = element->Attribute("keyword")) keyword = text;
    height = windFloat(element, "height", 0.5f) * kWindMetre;
    rootHeight = windFloat(element, "root_height", 0.0f) * kWindMetre;
    shakeTime = windFloat(element, "shake_time", shakeTime);
    // The time of one sway is a divisor in the step, so zero and negative values become 0.01.
    if (!(shakeTime > 0.01f)) shakeTime = 0.01f;
    shiftX = windFloat(element, "shift_x", shiftX);
    shiftZ = windFloat(element, "shift_z", shiftZ);
    weight = windFloat(element, "weight", weight);
    if (!(weight > 0.01f)) weight = 0.01f;
}

// Replaces the lists. Pointers handed out by the find methods end here, which is why setup drops
// the shakers first.
void FMWindSettings::parse(const tinyxml2::XMLElement* root) {
    nodeShakers.clear();
    waves.clear();
    vertexShakers.clear();
    if (root == nullptr) return;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e != nullptr;
         e = e->NextSiblingElement()) {
        const char* name = e->Name();
        if (std::strcmp(name, "n_shaker") == 0) {
            nodeShakers.emplace_back().parse(e);
        } else if (std::strcmp(name, "wind") == 0) {
            waves.emplace_back().parse(e);
        } else if (std::strcmp(name, "v_shaker") == 0) {
            vertexShakers.emplace_back().parse(e);
        }
    }
}

const FMNodeShakerSetting* FMWindSettings::findNodeShaker(const char* text) const {
    return windFind(nodeShakers, text);
}

const FMVertexShakerSetting* FMWindSettings::findVertexShaker(const char* text) const {
    return windFind(vertexShakers, text);
}

// ---- Node shaker ------------------------------------------------------------------------------

void FMNodeShaker::step(float dt, float strength, const Vector4& windDirection,
                        const Vector4* player) {
    if (setting == nullptr) return;
    const FMNodeShakerSetting& s = *setting;
    // Only the upper end is limited; shorter frames keep their own length.
    const float h = std::min(dt, kWindMaxStep);
    // The wind and the player come in world space while direction and axis are in part space, so
    // both go through the inverse of the rest matrix.
    const Matrix4 inverse = matrixInverse(rest);

    // Wind force, except along the current direction (or when there is no wind).
    const Vector4 local = windNormalized3(windTurn(windDirection, inverse));
    // A cosine of 0.9 is about 26 degrees: a part already within that angle of the wind, with or
    // against it, gets no further push.
    if (strength > 0.0f && std::fabs(windDot3(direction, local)) < 0.9f) {
        const float k = strength * h / s.weight;
        velocity.x += local.x * k;
        velocity.y += local.y * k;
        velocity.z += local.z * k;
        velocity.w += windDirection.w * k;
    }

    // The player's jolt, measured in part space from the part's pivot.
    if (player != nullptr) {
        const Vector4 at = windTurn(*player, inverse);
        // Adding the fourth row completes the transform of a point, since windTurn covers the
        // rotation part alone.
        const Vector4 p{at.x + inverse(3, 0), at.y + inverse(3, 1), at.z + inverse(3, 2), 0.0f};
        const Vector4 d{p.x - direction.x, p.y - direction.y, p.z - direction.z, 0.0f};
        // The distance is taken from the tip of the direction vector, one unit from the pivot, not
        // from the pivot itself.
        if (windLength3(d) < s.playerRange) {
            float r[3];
            // Gives -1.0 to 0.98 in steps of 0.02; the three numbers make a random direction for
            // the jolt.
            for (float& v : r) v = static_cast<float>(win32::rand() % 100 - 50) / 50.0f;
            const Vector4 n = windNormalized3({r[0], r[1], r[2], 0.0f});
            const float k = s.playerPower * h;
            velocity.x += n.x * k;
            velocity.y += n.y * k;
            velocity.z += n.z * k;
        }
    }

    // Spring back to the axis.
    const float spring = s.axisPower * h;
    // The pull grows with the distance from the axis and is zero when the part rests on it.
    velocity.x += (s.axis.x - direction.x) * spring;
    velocity.y += (s.axis.y - direction.y) * spring;
    velocity.z += (s.axis.z - direction.z) * spring;
    velocity.w += (s.axis.w - direction.w) * spring;

    const Vector4 old = direction;
    // Uses the velocity just updated above, so this frame's forces already move the part.
    direction = {direction.x + velocity.x * h, direction.y + velocity.y * h,
                 direction.z + velocity.z * h, direction.w + velocity.w * h};
    direction = windNormalized3(direction);

    const float limit = s.maxAngle * kWindDegree;
    // A smaller cosine means a larger angle: with a limit of 30 degrees (0.866), a dot product of
    // 0.8 is about 37 degrees and is brought back to 30.
    if (windDot3(direction, s.axis) < std::cos(limit)) {
        direction = windLimitedDirection(s.axis, direction, limit);
    }

    // Taken from the move that was really made, so the part pushed away by the limit is not
    // carried over; the factor 0.99 damps the sway.
    velocity = {(direction.x - old.x) * 0.99f, (direction.y - old.y) * 0.99f,
                (direction.z - old.z) * 0.99f, (direction.w - old.w) * 0.99f};

    if (part == nullptr) return;
    // The pose is the turn from the rest axis to the current direction, so a part resting on its
    // axis gets no turn.
    const Vector4 q = quaternionFromTo(s.axis, direction);
    vantor::VNCharacterMatrix& record = part->transforms[0];
    record.quaternion[0] = q.x;
    record.quaternion[1] = q.y;
    record.quaternion[2] = q.z;
    record.quaternion[3] = q.w;
    record.quaternionMode = true;
    part->moved = true;
}

// ---- Vertex shaker ----------------------------------------------------------------------------

FMVertexShaker::FMVertexShaker(vantor::VNCharacterBase* m, const FMVertexShakerSetting* s)
    : model(m), setting(s) {
    if (model == nullptr) return;
    model->setMaterialParameter("g_nWindFlag", 1.0f);
    // The lookups by name are done once here; step then writes through the stored results.
    model->findMaterialParameters("g_fWindTime", windTime);
    model->findMaterialParameters("g_f3Wind", wind);
    model->findMaterialParameters("g_fInvHeight", invHeight);
    model->findMaterialParameters("g_fRootHeight", rootHeight);
    model->findMaterialParameters("g_f3Shift", shift);
}

FMVertexShaker::~FMVertexShaker() = default;
FMVertexShaker::FMVertexShaker(FMVertexShaker&&) noexcept = default;
FMVertexShaker& FMVertexShaker::operator=(FMVertexShaker&&) noexcept = default;

void FMVertexShaker::step(float dt, const Vector4& w) {
    if (model == nullptr || setting == nullptr) return;
    const FMVertexShakerSetting& s = *setting;
    // One full turn per shake time: at 2 seconds, a step of 0.5 adds a quarter turn, about 1.57.
    phase = keepWithinWindHour(phase + kWindTwoPi / s.shakeTime * dt);
    model->setMaterialParameterAtFloat(windTime, phase);
    const float inverse = 1.0f / s.weight;
    // A heavier setting weakens the wind evenly: weight 2 halves it.
    model->setMaterialParameterAtVector4(
        wind, Vector4{w.x * inverse, w.y * inverse, w.z * inverse, w.w * inverse});
    // Undoes the scaling of the parser: a height of 0.5 is stored as 50 and sent as 1 / 0.5 = 2.
    model->setMaterialParameterAtFloat(invHeight, 1.0f / (s.height / kWindMetre));
    model->setMaterialParameterAtFloat(rootHeight, s.rootHeight / kWindMetre);
    model->setMaterialParameterAtVector4(shift, Vector4{s.shiftX, 0.0f, s.shiftZ, 0.0f});
}

// ---- Controller -------------------------------------------------------------------------------

FMWind::FMWind() : m_settings(vantor::newObject<FMWindSettings>()) {
    m_nodeShakers.reserve(32);
    m_vertexShakers.reserve(32);
}

FMWind::~FMWind() {
    // Before the settings are deleted, because the shakers point into them.
    clear();
    vantor::deleteObject(m_settings);
}

// Stores where setup looks for parts, so it has to come before setup; shakers that already exist
// are not rebuilt. The last player position returns to the origin, so the next update measures the
// move from there.
void FMWind::bind(vantor::VNFieldStage* stage, vantor::VNModelLayerSet* sky) {
    m_stage = stage;
    m_sky = sky;
    m_lastPlayer = {0.0f, 0.0f, 0.0f, 0.0f};
}

void FMWind::setup(const tinyxml2::XMLElement* windRoot) {
    clear();
    if (m_settings == nullptr) return;
    m_settings->parse(windRoot);
    std::vector<vantor::VNCharacterBase*> parts;
    std::vector<vantor::VNFieldObject*> stageParts;
    for (const WindGroup& group : kWindGroups) {
        parts.clear();
        stageParts.clear();
        if (m_stage != nullptr) {
            m_stage->parts().selectParts(group.prefix, stageParts, 0);
            // Replaces the content of parts, so it has to come before the sky's parts are
            // collected.
            parts.assign(stageParts.begin(), stageParts.end());
        }
        if (m_sky != nullptr) m_sky->collectByPattern(group.prefix, parts);
        for (vantor::VNCharacterBase* part : parts) {
            if (part == nullptr) continue;
            if (group.node) {
                // Looked up by the group's prefix, not by the part's name, so the parts of a group
                // share one setting, and a group without a matching keyword gets no shakers.
                const FMNodeShakerSetting* s = m_settings->findNodeShaker(group.prefix);
                if (s == nullptr) continue;
                FMNodeShaker& shaker = m_nodeShakers.emplace_back();
                shaker.part = part;
                // Taken once, before a step writes its turn into the first transform: the shaker
                // measures wind and player against this pose.
                vantor::composeCharacterMatrices(part->transforms, shaker.rest);
                // Starting on the axis means that the spring does not pull until wind or player
                // has moved the part.
                shaker.direction = s->axis;
                shaker.setting = s;
            } else {
                const FMVertexShakerSetting* s = m_settings->findVertexShaker(group.prefix);
                if (s == nullptr) continue;
                m_vertexShakers.emplace_back(part, s);
            }
        }
    }
}

void FMWind::update(float dt) {
    m_clock = keepWithinWindHour(m_clock + dt);

    Vector4 sum{0.0f, 0.0f, 0.0f, 0.0f};
    if (m_settings != nullptr) {
        for (const FMWindWave& wave : m_settings->waves) {
            // The sine is moved from -1..1 to 0..1, so a wave swells and fades without turning
            // round. With period 4 and shift 0 it has half its power at clock 0, full power at 1
            // and none at 3.
            const float k = wave.power *
                            (std::sin(kWindTwoPi * (m_clock + wave.shift) / wave.period) + 1.0f) *
                            0.5f;
            sum.x += wave.direction.x * k;
            sum.y += wave.direction.y * k;
            sum.z += wave.direction.z * k;
            sum.w += wave.direction.w * k;
        }
    }
    const float strength = windLength3(sum);
    Vector4 direction{0.0f, 0.0f, 0.0f, sum.w};
    // Waves that cancel out, or no waves, leave a zero direction instead of a division by zero.
    if (strength > 0.0f) {
        direction.x = sum.x / strength;
        direction.y = sum.y / strength;
        direction.z = sum.z / strength;
    }

    const Vector4 player = windPlayerPosition();
    const Vector4 moved{player.x - m_lastPlayer.x, player.y - m_lastPlayer.y,
                        player.z - m_lastPlayer.z, 0.0f};
    // The move is measured per update: a player who stands still within range does not jolt the
    // parts.
    const Vector4* disturbance = windLength3(moved) >= kWindPlayerMoved ? &player : nullptr;

    for (FMNodeShaker& shaker : m_nodeShakers) shaker.step(dt, strength, direction, disturbance);
    // The vertex shakers take the whole sum, strength included, while the node shakers get
    // strength and direction apart.
    for (FMVertexShaker& shaker : m_vertexShakers) shaker.step(dt, sum);
    m_lastPlayer = player;
}

void FMWind::clear() {
    m_nodeShakers.clear();
    m_vertexShakers.clear();
}

// Goes through the current shakers, so it has to run before clear(), which forgets the parts. A
// later update switches the turn on again.
void FMWind::releaseSway() {
    for (FMNodeShaker& shaker : m_nodeShakers) {
        if (shaker.part == nullptr) continue;
        shaker.part->transforms[0].quaternionMode = false;
        // Marks the part as changed, as step does after writing a pose.
        shaker.part->moved = true;
    }
}
