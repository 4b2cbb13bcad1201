// The names that layout, style and animation files give to node kinds, style kinds and
// enumerated attribute values, their numbers, and the factories that build a node or a style
// from its kind number.
//
// Every look-up compares whole names exactly and case-sensitively; a null name reads as empty.
// A name not in a vocabulary gives that vocabulary's fallback number (listed per function).
// The conversions are pure and thread-safe; the factories follow their kinds' rules (the node
// factory registers in the database's node list under its lock).
#pragma once

#include <cstdint>

namespace vantor {

class UIDataBase;
class UINode;
class UIStyle;

// ---- Node kinds ("node" 0 .. "lines" 15, the numbers of UINodeKind) ------------------------

// The kind of an element name; -1 when the name is no kind.
std::int32_t uiNodeKindByName(const char* name);
// The element name of a kind; empty for a number outside 0..15.
const char* uiNodeKindName(std::int32_t kind);
// A new node of the kind for the database (engine heap, tag 45), registered in the database's
// node list and not linked into the tree; null for a number outside 0..15 or when memory fails.
UINode* createUINodeByKind(UIDataBase* database, std::int32_t kind);
// createUINodeByKind of the name's kind: null for a name that is no kind.
UINode* createUINodeByKindName(UIDataBase* database, const char* name);

// ---- Style kinds (0 "image", 1 "image_list", 2 "menu", 3 "scroll_bar") -----------------------

// -1 when the name is no style kind.
std::int32_t uiStyleKindByName(const char* name);
// Empty for a number outside 0..3.
const char* uiStyleKindName(std::int32_t kind);
// A new empty style of kind 0..3 from the engine's default heap (UIStyle::make; free it with
// UIStyle::destroy); null for any other number or when memory fails.
UIStyle* createUIStyleByKind(std::int32_t kind);

// ---- Alpha blend (0 "non", 1 "ave", 2 "add", 3 "sub") ------------------------------------------

enum : std::int32_t {
    UI_ALPHA_BLEND_NON = 0,
    UI_ALPHA_BLEND_AVE = 1,
    UI_ALPHA_BLEND_ADD = 2,
    UI_ALPHA_BLEND_SUB = 3,
};
// Only three-character names are compared ("add", "sub", "non"); everything else is 1 ("ave").
std::int32_t uiAlphaBlendByName(const char* name);
// "ave" for an unlisted number.
const char* uiAlphaBlendName(std::int32_t blend);
// The device blend word: 0x1100, 0x554400, 0x114400, 0x114422; "ave"'s word for an unlisted
// number.
std::uint32_t uiAlphaBlendToWord(std::int32_t blend);
// 0, 2 and 3 for the words of "non", "add" and "sub"; 1 for every other word.
std::int32_t uiAlphaBlendFromWord(std::uint32_t word);

// ---- Cull mode (0 "none" = inherit, 1 "off", 2 "cw", 3 "ccw") ----------------------------------

enum : std::int32_t {
    UI_CULL_NONE = 0,
    UI_CULL_OFF = 1,
    UI_CULL_CW = 2,
    UI_CULL_CCW = 3,
};
// 0 for an unlisted name.
std::int32_t uiCullModeByName(const char* name);
// "none" for an unlisted number.
const char* uiCullModeName(std::int32_t mode);

// ---- Mask mode (0 "none", 1 "create", 2 "masked") ----------------------------------------------

enum : std::int32_t {
    UI_MASK_NONE = 0,
    UI_MASK_CREATE = 1,
    UI_MASK_MASKED = 2,
};
// 0 for an unlisted name.
std::int32_t uiMaskModeByName(const char* name);
// "none" for an unlisted number.
const char* uiMaskModeName(std::int32_t mode);

// ---- Tri-state (-1 not given, 0 "keep", 1 "true", 2 "false") -----------------------------------

enum : std::int32_t {
    UI_TRI_STATE_NOT_GIVEN = -1,
    UI_TRI_STATE_KEEP = 0,
    UI_TRI_STATE_TRUE = 1,
    UI_TRI_STATE_FALSE = 2,
};
// -1 for an unlisted name, the empty one included.
std::int32_t uiTriStateByName(const char* name);
// Empty for -1 and every unlisted number (which reads back as -1).
const char* uiTriStateName(std::int32_t state);

// ---- Image draw mode (0 "sprite", 1 "wrap", 2 "stretch") ---------------------------------------

// -1 for an unlisted name.
std::int32_t uiImageDrawModeByName(const char* name);
// Empty for an unlisted number.
const char* uiImageDrawModeName(std::int32_t mode);

// ---- Interpolation (0 "linear" .. 32 "easing_inoutbounce") -------------------------------------

constexpr std::int32_t kUIInterpolationCount = 33;
// 0 ("linear") for an unlisted name.
std::int32_t uiInterpolationByName(const char* name);
// Empty for an unlisted number.
const char* uiInterpolationName(std::int32_t interpolation);

}  // namespace vantor
