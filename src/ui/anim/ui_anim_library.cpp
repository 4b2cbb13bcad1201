// UI animation files: reading, curve and animation evaluation, and the library by name.
#include "ui/anim/ui_anim_library.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/memory/memory_allocator.h"
#include "ui/node/dollmake_xml.h"
#include "scene/curve/easing.h"
#include "system/files/data/xml_document.h"
#include "system/mgfx/system.h"
#include "ui/node/ui_xml_values.h"

namespace vantor {
namespace {

constexpr std::int32_t kUIAnimInterpolationCount = 33;
// A name's position in this table is its interpolation number, so the order must match
// UIAnimInterpolation. "easing_inquad" stands at 6, which UIAnimCurve::evaluate passes on as
// easing kind 4.
const char* const kUIAnimInterpolationNames[kUIAnimInterpolationCount] = {
    "linear",           "constant",          "spline",
    "easing_insine",    "easing_outsine",    "easing_inoutsine",
    "easing_inquad",    "easing_outquad",    "easing_inoutquad",
    "easing_incubic",   "easing_outcubic",   "easing_inoutcubic",
    "easing_inquart",   "easing_outquart",   "easing_inoutquart",
    "easing_inquint",   "easing_outquint",   "easing_inoutquint",
    "easing_inexpo",    "easing_outexpo",    "easing_inoutexpo",
    "easing_incirc",    "easing_outcirc",    "easing_inoutcirc",
    "easing_inback",    "easing_outback",    "easing_inoutback",
    "easing_inelastic", "easing_outelastic", "easing_inoutelastic",
    "easing_inbounce",  "easing_outbounce",  "easing_inoutbounce",
};

// One row ties the text of "attr" to its mask bit and to the value a curve of that attribute
// yields when it has no keys.
struct UIAnimAttrEntry {
    const char* name;
    std::uint32_t bit;
    Vector4 defaultValue;
};
// Single-number attributes use x alone, so the scale_ rows carry their neutral 1 there. Color is
// held in 0 to 255 units, not 0 to 1.
const UIAnimAttrEntry kUIAnimAttrs[] = {
    {"pos", UI_ANIM_POS, {0.0f, 0.0f, 0.0f, 1.0f}},
    {"rot", UI_ANIM_ROT, {0.0f, 0.0f, 0.0f, 1.0f}},
    {"scale", UI_ANIM_SCALE, {1.0f, 1.0f, 1.0f, 1.0f}},
    {"color", UI_ANIM_COLOR, {255.0f, 255.0f, 255.0f, 255.0f}},
    {"image_no", UI_ANIM_IMAGE_NO, {0.0f, 0.0f, 0.0f, 1.0f}},
    {"offset_uvwh", UI_ANIM_OFFSET_UVWH, {0.0f, 0.0f, 0.0f, 1.0f}},
    {"width", UI_ANIM_WIDTH, {0.0f, 0.0f, 0.0f, 1.0f}},
    {"height", UI_ANIM_HEIGHT, {0.0f, 0.0f, 0.0f, 1.0f}},
    {"scale_width", UI_ANIM_SCALE_WIDTH, {1.0f, 0.0f, 0.0f, 0.0f}},
    {"scale_height", UI_ANIM_SCALE_HEIGHT, {1.0f, 0.0f, 0.0f, 0.0f}},
    {"scale_tex_width", UI_ANIM_SCALE_TEX_WIDTH, {1.0f, 0.0f, 0.0f, 0.0f}},
    {"scale_tex_height", UI_ANIM_SCALE_TEX_HEIGHT, {1.0f, 0.0f, 0.0f, 0.0f}},
    {"scale_tex_width_rev", UI_ANIM_SCALE_TEX_WIDTH_REV, {1.0f, 0.0f, 0.0f, 0.0f}},
    {"scale_tex_height_rev", UI_ANIM_SCALE_TEX_HEIGHT_REV, {1.0f, 0.0f, 0.0f, 0.0f}},
};
// The default of a curve whose attribute is unknown.
constexpr Vector4 kUIAnimUnknownDefault{0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kUIAnimFramesPerSecond = 30.0f;
constexpr float kUIAnimDegreesToRadians = 0.017453292f;

// Returns a row of the static table, so the pointer never expires. The null check matters because
// readXml passes on the result of Attribute(), which is null when the attribute is absent, and
// strcmp must not get null.
const UIAnimAttrEntry* uiAnimAttrEntry(const char* name) {
    if (name == nullptr) return nullptr;
    for (const UIAnimAttrEntry& e : kUIAnimAttrs)
        if (std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
}

// v truncated to a 32-bit integer, held at the type's ends; 0 for NaN.
std::int32_t uiAnimToInt(float v) {
    // These checks come before the cast because converting NaN or an out-of-range float to an
    // integer is undefined. The bound is 2^31 because INT32_MAX itself has no exact float.
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

Vector4 uiAnimLerp(const Vector4& a, const Vector4& b, float d) {
    return {b.x * d + a.x * (1.0f - d), b.y * d + a.y * (1.0f - d), b.z * d + a.z * (1.0f - d),
            b.w * d + a.w * (1.0f - d)};
}

// The spline's key difference: (0, 0, 0, 1) when a key is missing or the times do not advance.
Vector4 uiAnimKeyDiff(const UIAnimKey* k1, const UIAnimKey* k0) {
    if (k1 == nullptr || k0 == nullptr || !(k1->time > k0->time)) return {0.0f, 0.0f, 0.0f, 1.0f};
    return {k1->value.x - k0->value.x, k1->value.y - k0->value.y, k1->value.z - k0->value.z,
            k1->value.w - k0->value.w};
}

// The spline segment ending at key i (1 <= i < n) at fraction d.
Vector4 uiAnimSpline(const std::vector<UIAnimKey>& keys, std::size_t i, float d) {
    // Builds a cubic Hermite segment from k0 to k1. The neighbours on either side serve only to
    // shape the tangents.
    const UIAnimKey& k0 = keys[i - 1];
    const UIAnimKey& k1 = keys[i];
    // The first segment has no key before it and the last has none after it; the null then makes
    // uiAnimKeyDiff return its fixed result instead of reading past the vector.
    const UIAnimKey* before = i >= 2 ? &keys[i - 2] : nullptr;
    const UIAnimKey* after = i + 1 < keys.size() ? &keys[i + 1] : nullptr;
    const Vector4 dIn = uiAnimKeyDiff(&k0, before);
    const Vector4 dMid = uiAnimKeyDiff(&k1, &k0);
    const Vector4 dOut = uiAnimKeyDiff(after, &k1);
    // Edging, blended between the two keys, pulls the curve towards a straight line: 0 leaves the
    // pure spline, 1 gives the pure line. The negated test below also turns NaN into 0.
    float w = k0.edging * (1.0f - d) + k1.edging * d;
    if (!(w >= 0.0f)) w = 0.0f;
    if (w > 1.0f) w = 1.0f;
    const float d2 = d * d;
    const float d3 = d2 * d;
    Vector4 out{};
    for (int j = 0; j < 4; ++j) {
        const float a = k0.value.data()[j];
        const float b = k1.value.data()[j];
        // Easing weighs the difference before a key against the one after it. With values 0, 10,
        // 30 and easing 0.5, the tangent at 10 is 10 * 0.5 + 20 * 0.5 = 15. The differences are
        // not divided by time, so uneven key spacing does not change them.
        const float t0 = dIn.data()[j] * (1.0f - k0.easing) + dMid.data()[j] * k0.easing;
        const float t1 = dMid.data()[j] * (1.0f - k1.easing) + dOut.data()[j] * k1.easing;
        // At d = 0 this reduces to a, and at d = 1 the tangent terms cancel and leave b, so
        // neighbouring segments meet at their shared key.
        const float h = a + t0 * d + (3.0f * b - 3.0f * a - 2.0f * t0 - t1) * d2 +
                        (2.0f * a - 2.0f * b + t0 + t1) * d3;
        const float l = b * d + a * (1.0f - d);
        out.data()[j] = h * (1.0f - w) + l * w;
    }
    return out;
}

}  // namespace

std::int32_t uiAnimInterpolationByName(const char* name) {
    if (name == nullptr) return UI_ANIM_LINEAR;
    for (std::int32_t i = 0; i < kUIAnimInterpolationCount; ++i)
        if (std::strcmp(kUIAnimInterpolationNames[i], name) == 0) return i;
    return UI_ANIM_LINEAR;
}

// No attribute has bit 0, so 0 can stand for "unknown".
std::uint32_t uiAnimAttrByName(const char* name) {
    const UIAnimAttrEntry* e = uiAnimAttrEntry(name);
    return e != nullptr ? e->bit : 0;
}

// Finds the two keys around t, turns t into a fraction d of that span and blends by the curve's
// interpolation. Outside the keys the nearest end value holds; nothing is extrapolated.
Vector4 UIAnimCurve::evaluate(float t) const {
    const std::size_t n = keys.size();
    if (n == 0) return defaultValue;
    if (!(t > 0.0f)) t = 0.0f;  // negative and NaN
    // The search stops at the first key whose time is not below t. Two keys may share a time to
    // make a jump: with keys at 0, 1, 1 and 2, t = 1 gives the first key at 1, while t = 1.1
    // blends from the second.
    std::size_t i = 0;
    while (i < n && !(keys[i].time >= t)) ++i;
    if (i == 0) return keys[0].value;
    if (i == n) return keys[n - 1].value;
    const UIAnimKey& a = keys[i - 1];
    const UIAnimKey& b = keys[i];
    const float span = b.time - a.time;
    float d = span > 0.0f ? (t - a.time) / span : 0.0f;
    // The negated comparison also catches a NaN fraction, which infinite key times would give.
    if (!(d >= 0.0f)) d = 0.0f;
    if (d > 1.0f) d = 1.0f;
    // The earlier value holds for the whole span and switches only when t reaches the later key's
    // time, where d is exactly 1.
    if (interpolation == UI_ANIM_CONSTANT) return d < 1.0f ? a.value : b.value;
    if (interpolation == UI_ANIM_SPLINE) return uiAnimSpline(keys, i, d);
    if (interpolation >= UI_ANIM_EASING_FIRST && interpolation <= UI_ANIM_EASING_LAST) {
        Vector4 out{};
        for (int j = 0; j < 4; ++j) {
            const float from = a.value.data()[j];
            const float to = b.value.data()[j];
            // Subtracting 2 maps numbers 3 to 32 onto easing kinds 1 to 30. A component that is
            // equal in both keys skips the easing call and keeps its exact value.
            out.data()[j] =
                from == to ? from : evaluateEasing(interpolation - 2, d, from, to, 1.0f);
        }
        return out;
    }
    // Linear, and also the fallback for any number outside the known range.
    return uiAnimLerp(a.value, b.value, d);
}

// Curves, length and mask are reset first, so an object can be read into again. The name is not
// reset: without a "name" attribute the old one stays, "none" on a fresh object.
void UIAnim::readXml(const tinyxml2::XMLElement* element) {
    curves.clear();
    length = 0.0f;
    mask = 0;
    if (element == nullptr) return;
    if (const char* text = element->Attribute("name")) name = text;
    for (const tinyxml2::XMLElement* c = element->FirstChildElement("curve"); c != nullptr;
         c = c->NextSiblingElement("curve")) {
        UIAnimCurve curve;
        // A curve with an unknown attribute is still stored and still counts towards length, but
        // adds no mask bit and is skipped by evaluate.
        const UIAnimAttrEntry* attr = uiAnimAttrEntry(c->Attribute("attr"));
        curve.attribute = attr != nullptr ? attr->bit : 0;
        curve.defaultValue = attr != nullptr ? attr->defaultValue : kUIAnimUnknownDefault;
        curve.interpolation = uiAnimInterpolationByName(c->Attribute("interpolate"));
        for (const tinyxml2::XMLElement* k = c->FirstChildElement("key"); k != nullptr;
             k = k->NextSiblingElement("key")) {
            UIAnimKey key;
            float frame = 0.0f;
            // "frame" counts at 30 per second, so frame 45 becomes 1.5 s. "time" is read after it
            // and so wins when both are given.
            if (uiReadFloat(k, "frame", frame)) key.time = frame / kUIAnimFramesPerSecond;
            uiReadFloat(k, "time", key.time);
            key.value = readXmlVector4(k, "value", curve.defaultValue);
            uiReadFloat(k, "easing", key.easing);
            uiReadFloat(k, "edging", key.edging);
            // Times never go back (a NaN time counts as going back).
            const float last = curve.keys.empty() ? 0.0f : curve.keys.back().time;
            // UIAnimCurve::evaluate relies on this order. Times of -1, 0.5, 0.2 and 0.5 keep only
            // the two keys at 0.5; a negative first time is dropped because the comparison starts
            // from 0.
            if (!(key.time >= last)) continue;
            curve.keys.push_back(key);
        }
        // Keys are in order, so the last one has the curve's largest time.
        if (!curve.keys.empty() && curve.keys.back().time > length) length = curve.keys.back().time;
        mask |= curve.attribute;
        curves.push_back(std::move(curve));
    }
}

// Writes only the fields that have a curve; the rest of out keeps what the caller put there. If
// two curves share an attribute, the later one wins. A curve without keys still writes its
// default.
void UIAnim::evaluate(float t, UIAnimValues& out) const {
    if (!(t > 0.0f)) t = 0.0f;
    for (const UIAnimCurve& curve : curves) {
        if (curve.attribute == 0) continue;
        const Vector4 v = curve.evaluate(t);
        switch (curve.attribute) {
            case UI_ANIM_POS:
                out.position = {v.x, v.y, v.z, 0.0f};
                break;
            case UI_ANIM_ROT:
                // Keys hold degrees; the result is in radians.
                out.rotation = {v.x * kUIAnimDegreesToRadians, v.y * kUIAnimDegreesToRadians,
                                v.z * kUIAnimDegreesToRadians, 0.0f};
                break;
            case UI_ANIM_SCALE:
                out.scale = {v.x, v.y, v.z, 0.0f};
                break;
            case UI_ANIM_COLOR:
                // Packs x, y, z, w from the lowest byte up, so bytes FF, 80, 00, FF become
                // 0xFF0080FF. Widening to 32 bits unsigned before the shift keeps the top byte out
                // of a signed int's sign bit.
                out.color = std::uint32_t{uiWrappedColorByte(v.x)} |
                            std::uint32_t{uiWrappedColorByte(v.y)} << 8 |
                            std::uint32_t{uiWrappedColorByte(v.z)} << 16 |
                            std::uint32_t{uiWrappedColorByte(v.w)} << 24;
                break;
            case UI_ANIM_IMAGE_NO:
                // Truncates rather than rounds, so a blended 2.9 still shows image 2.
                out.imageNo = uiAnimToInt(v.x);
                break;
            case UI_ANIM_OFFSET_UVWH:
                out.offsetUvwh = v;
                break;
            case UI_ANIM_WIDTH:
                out.width = v.x;
                break;
            case UI_ANIM_HEIGHT:
                out.height = v.x;
                break;
            case UI_ANIM_SCALE_WIDTH:
                out.scaleWidth = v.x;
                break;
            case UI_ANIM_SCALE_HEIGHT:
                out.scaleHeight = v.x;
                break;
            case UI_ANIM_SCALE_TEX_WIDTH:
                out.scaleTexWidth = v.x;
                break;
            case UI_ANIM_SCALE_TEX_HEIGHT:
                out.scaleTexHeight = v.x;
                break;
            case UI_ANIM_SCALE_TEX_WIDTH_REV:
                out.scaleTexWidthRev = v.x;
                break;
            case UI_ANIM_SCALE_TEX_HEIGHT_REV:
                out.scaleTexHeightRev = v.x;
                break;
            default:
                break;
        }
    }
    // Replaces the caller's mask instead of adding to it, so after several animations into one out
    // only the last one's bits remain.
    out.mask = mask;
}

UIAnimLibrary::UIAnimLibrary() {
    if (mgfx::CDX9System* system = mgfx::getSystem()) m_lock = mgfx::createCriticalSection(system);
}

UIAnimLibrary::~UIAnimLibrary() {
    // Must come before the release, since clear takes the lock itself.
    clear();
    if (m_lock != nullptr) m_lock->release();
    m_lock = nullptr;
}

bool UIAnimLibrary::loadFile(const char* path) {
    if (path == nullptr) return false;
    mgfx::CScopedLock lock(m_lock);
    // Paths are compared as exact text. Another spelling of the same file is read again, but names
    // already present are dropped below.
    for (const std::string& loaded : m_loaded)
        if (loaded == path) return true;
    VNXMLDocument doc;
    // Failures return before the path is recorded, so a later call tries the file again.
    if (doc.loadRootFile(path) != 0) return false;
    const tinyxml2::XMLElement* root = doc.FirstChildElement();
    if (root == nullptr || std::strcmp(root->Name(), "root") != 0) return false;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement("anim"); e != nullptr;
         e = e->NextSiblingElement("anim")) {
        // The heap is stored beside the pointer because defaultHeapDestroy needs both.
        mgfx::IMemoryAllocator* heap = nullptr;
        UIAnim* anim = defaultHeapNew<UIAnim>(heap);
        if (anim == nullptr) continue;
        anim->readXml(e);
        // The name is known only after readXml, so a duplicate is found late and must be destroyed
        // here; the map owns only what it holds.
        if (m_anims.count(anim->name) != 0) {
            defaultHeapDestroy(anim, heap);
            continue;
        }
        m_anims.emplace(anim->name, Entry{anim, heap});
    }
    m_loaded.emplace_back(path);
    return true;
}

// The library keeps ownership of the result. Later loads leave the pointer valid, since each
// animation is its own allocation and existing names are never replaced.
const UIAnim* UIAnimLibrary::find(const char* name) {
    if (name == nullptr) return nullptr;
    mgfx::CScopedLock lock(m_lock);
    const auto it = m_anims.find(name);
    return it != m_anims.end() ? it->second.anim : nullptr;
}

void UIAnimLibrary::clear() {
    mgfx::CScopedLock lock(m_lock);
    // The map holds raw pointers, so the animations must be destroyed before its entries go.
    for (auto& [name, entry] : m_anims) defaultHeapDestroy(entry.anim, entry.heap);
    m_anims.clear();
    // With the paths forgotten, loadFile reads the same files afresh.
    m_loaded.clear();
}

}  // namespace vantor
