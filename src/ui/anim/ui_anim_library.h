// UI animations from "uia_" files: named sets of keyed curves, each driving one attribute of a
// node, evaluated at any time; and the library of a layout that holds them by name. Every
// library operation holds the library's re-entrant lock; evaluation takes none.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gfx/model/gfx_math.h"

namespace tinyxml2 {
class XMLElement;
}
namespace mgfx {
class CDX9CriticalSection;
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {

// Attribute bits of the curves ("attr").
enum UIAnimAttr : std::uint32_t {
    UI_ANIM_POS = 0x1,
    UI_ANIM_ROT = 0x2,
    UI_ANIM_SCALE = 0x4,
    UI_ANIM_COLOR = 0x8,
    UI_ANIM_IMAGE_NO = 0x10,
    UI_ANIM_OFFSET_UVWH = 0x20,
    UI_ANIM_WIDTH = 0x40,
    UI_ANIM_HEIGHT = 0x80,
    UI_ANIM_SCALE_WIDTH = 0x100,
    UI_ANIM_SCALE_HEIGHT = 0x200,
    UI_ANIM_SCALE_TEX_WIDTH = 0x400,
    UI_ANIM_SCALE_TEX_HEIGHT = 0x800,
    UI_ANIM_SCALE_TEX_WIDTH_REV = 0x1000,
    UI_ANIM_SCALE_TEX_HEIGHT_REV = 0x2000,
};

// Interpolation numbers ("interpolate"): 0 "linear", 1 "constant", 2 "spline", 3..32 the easing
// kinds 1..30 ("easing_insine" .. "easing_inoutbounce").
enum UIAnimInterpolation : std::int32_t {
    UI_ANIM_LINEAR = 0,
    UI_ANIM_CONSTANT = 1,
    UI_ANIM_SPLINE = 2,
    UI_ANIM_EASING_FIRST = 3,
    UI_ANIM_EASING_LAST = 32,
};
// The number of the name (exact); 0 (linear) for null or an unknown name.
std::int32_t uiAnimInterpolationByName(const char* name);
// The attribute bit of the name (exact); 0 for null or an unknown name.
std::uint32_t uiAnimAttrByName(const char* name);

struct UIAnimKey {
    float time = 0.0f;  // seconds
    Vector4 value{0.0f, 0.0f, 0.0f, 1.0f};
    float easing = 0.5f;
    float edging = 0.0f;
};

struct UIAnimCurve {
    Vector4 defaultValue{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t attribute = 0;
    std::int32_t interpolation = UI_ANIM_LINEAR;
    std::vector<UIAnimKey> keys;  // times never decrease

    // The value at t seconds (a negative t counts as 0); the default without keys.
    Vector4 evaluate(float t) const;
};

// What an animation gives at a time; only the fields whose bits stand in mask are evaluated.
struct UIAnimValues {
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 rotation{0.0f, 0.0f, 0.0f, 0.0f};  // radians
    Vector4 scale{1.0f, 1.0f, 1.0f, 0.0f};
    std::uint32_t color = 0xFFFFFFFFu;  // red in the lowest byte
    std::uint32_t mask = 0;
    std::int32_t imageNo = 0;
    Vector4 offsetUvwh{0.0f, 0.0f, 0.0f, 0.0f};
    float width = 0.0f;
    float height = 0.0f;
    float scaleWidth = 0.0f;
    float scaleHeight = 0.0f;
    float scaleTexWidth = 0.0f;
    float scaleTexHeight = 0.0f;
    float scaleTexWidthRev = 0.0f;
    float scaleTexHeightRev = 0.0f;
};

struct UIAnim {
    std::string name = "none";
    std::vector<UIAnimCurve> curves;
    float length = 0.0f;  // the largest last-key time
    std::uint32_t mask = 0;

    // Reads an "anim" element: its curves, then length and mask.
    void readXml(const tinyxml2::XMLElement* element);
    // Every curve at t (a negative t counts as 0), stored by its attribute.
    void evaluate(float t, UIAnimValues& out) const;
};

class UIAnimLibrary {
public:
    UIAnimLibrary();
    ~UIAnimLibrary();
    UIAnimLibrary(const UIAnimLibrary&) = delete;
    UIAnimLibrary& operator=(const UIAnimLibrary&) = delete;

    // Reads one "uia_" file (relative to "ROOT:"). True when read or read before; false,
    // recording nothing, when it cannot be read or its first element is not "root". The first
    // definition of a name stays.
    bool loadFile(const char* path);
    // The animation of exactly that name, or null; valid until clear.
    const UIAnim* find(const char* name);
    // Deletes every animation and forgets the loaded paths.
    void clear();

private:
    // An owned animation and the heap it came from.
    struct Entry {
        UIAnim* anim = nullptr;
        mgfx::IMemoryAllocator* heap = nullptr;
    };
    std::map<std::string, Entry> m_anims;
    std::vector<std::string> m_loaded;
    mgfx::CDX9CriticalSection* m_lock = nullptr;
};

}  // namespace vantor
