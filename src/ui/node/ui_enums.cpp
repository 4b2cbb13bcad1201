// Name and number tables of the UI vocabularies and the node and style factories.
#include "ui/node/ui_enums.h"

#include <cstring>

#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/kinds/ui_fan.h"
#include "ui/kinds/ui_primitive_nodes.h"
#include "ui/kinds/ui_scroll_bar.h"
#include "ui/kinds/ui_selector.h"
#include "ui/menu/ui_menu.h"
#include "ui/menu/ui_menu_item.h"
#include "ui/model/ui_model.h"
#include "ui/node/ui_node.h"
#include "ui/style/ui_style.h"
#include "ui/text/ui_text.h"
#include "ui/text/ui_text_slider.h"

namespace vantor {
namespace {

// An entry's position is its number: uiEnumIndexOf turns a name into its position and uiEnumNameOf
// turns a position back into the name. Inserting or swapping an entry therefore renumbers what
// follows, and the order must also stay in step with the UI_KIND_ constants that
// createUINodeByKind switches on.
const char* const kUIEnumNodeKindNames[] = {
    "node",       "text", "image",    "menu", "menu_item",   "anim_ctrl", "model", "model_node",
    "scroll_bar", "feed", "selector", "fan",  "text_slider", "sprite",    "quads", "lines",
};
// Stops the build when a kind is added without a name or the reverse. It checks the count only, so
// two swapped names would still compile.
static_assert(sizeof kUIEnumNodeKindNames / sizeof kUIEnumNodeKindNames[0] == UI_KIND_COUNT);

// No size check guards this table; its order has to be kept equal to the UI_STYLE_ constants by
// hand.
const char* const kUIEnumStyleKindNames[] = {"image", "image_list", "menu", "scroll_bar"};
// Read only from number to name. uiAlphaBlendByName compares with its own literals, so a new or
// respelled blend has to be entered in both places; the cull, mask and tri-state tables work the
// same way.
const char* const kUIEnumAlphaBlendNames[] = {"non", "ave", "add", "sub"};
// Shares its index with kUIEnumAlphaBlendNames. The four words differ from each other, which is
// what lets uiAlphaBlendFromWord get the number back.
const std::uint32_t kUIEnumAlphaBlendWords[] = {0x1100, 0x554400, 0x114400, 0x114422};
const char* const kUIEnumCullModeNames[] = {"none", "off", "cw", "ccw"};
const char* const kUIEnumMaskModeNames[] = {"none", "create", "masked"};
// Index = state + 1 (the first entry is "not given").
const char* const kUIEnumTriStateNames[] = {"", "keep", "true", "false"};
// Serves both directions, so a name added here can be read and written at once.
const char* const kUIEnumImageDrawModeNames[] = {"sprite", "wrap", "stretch"};
// From index 3 on the entries run in threes (in, out, inout), so family k, counted from 0, starts
// at 3 + 3k: "easing_inquad" is 6, and the last family, k = 9, ends with "easing_inoutbounce" at
// 32.
const char* const kUIEnumInterpolationNames[] = {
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
// Ties the table to the count published in the header; changing one without the other fails to
// compile.
static_assert(sizeof kUIEnumInterpolationNames / sizeof kUIEnumInterpolationNames[0] ==
              kUIInterpolationCount);

// N is deduced from the array, so a table can grow without touching the search. It is a linear
// scan, and the caller chooses the number that means "not found".
template <std::size_t N>
std::int32_t uiEnumIndexOf(const char* const (&table)[N], const char* name, std::int32_t missing) {
    // strcmp must not be given null. None of the tables passed here holds an empty entry, so a
    // null name ends up at missing.
    if (name == nullptr) name = "";
    for (std::size_t i = 0; i < N; ++i)
        if (std::strcmp(table[i], name) == 0) return static_cast<std::int32_t>(i);
    return missing;
}

// The names returned are string literals from the tables or the caller's fallback; callers must
// not free or change them.
template <std::size_t N>
const char* uiEnumNameOf(const char* const (&table)[N], std::int32_t n, const char* missing) {
    // The sign is tested before the cast to unsigned. With the 16 node kinds, 15 gives "lines"
    // while 16 and -1 give missing.
    return n >= 0 && static_cast<std::size_t>(n) < N ? table[n] : missing;
}

}  // namespace

// ---- Node kinds ----------------------------------------------------------------------------

std::int32_t uiNodeKindByName(const char* name) {
    // The fallback is -1 because 0 is already a real kind, "node".
    return uiEnumIndexOf(kUIEnumNodeKindNames, name, -1);
}

const char* uiNodeKindName(std::int32_t kind) {
    return uiEnumNameOf(kUIEnumNodeKindNames, kind, "");
}

// The database pointer is handed on unchecked to the create function of the chosen class. A new
// kind needs a case here as well as a name in the table, since without the case it falls to
// default and gives null.
UINode* createUINodeByKind(UIDataBase* database, std::int32_t kind) {
    switch (kind) {
        case UI_KIND_NODE:
            return UINode::create(database);
        case UI_KIND_TEXT:
            return UIText::create(database);
        case UI_KIND_IMAGE:
            return UIImage::create(database);
        case UI_KIND_MENU:
            return UIMenu::create(database);
        case UI_KIND_MENU_ITEM:
            return UIMenuItem::create(database);
        case UI_KIND_ANIM_CTRL:
            return UIAnimCtrl::create(database);
        case UI_KIND_MODEL:
            return UIModel::create(database);
        case UI_KIND_MODEL_NODE:
            return UIModelNode::create(database);
        case UI_KIND_SCROLL_BAR:
            return UIScrollBar::create(database);
        case UI_KIND_FEED:
            return UIFeed::create(database);
        case UI_KIND_SELECTOR:
            return UISelector::create(database);
        case UI_KIND_FAN:
            return UIFan::create(database);
        case UI_KIND_TEXT_SLIDER:
            return UITextSlider::create(database);
        case UI_KIND_SPRITE:
            return UISprite::create(database);
        case UI_KIND_QUADS:
            return UIQuads::create(database);
        case UI_KIND_LINES:
            return UILines::create(database);
        default:
            return nullptr;
    }
}

// An unknown name needs no test of its own: "Text" becomes -1, which lands in the default case and
// gives null.
UINode* createUINodeByKindName(UIDataBase* database, const char* name) {
    return createUINodeByKind(database, uiNodeKindByName(name));
}

// ---- Style kinds ---------------------------------------------------------------------------

std::int32_t uiStyleKindByName(const char* name) {
    return uiEnumIndexOf(kUIEnumStyleKindNames, name, -1);
}

const char* uiStyleKindName(std::int32_t kind) {
    return uiEnumNameOf(kUIEnumStyleKindNames, kind, "");
}

// Unlike the node factory it takes no database, so the caller holds the only pointer this function
// hands out.
UIStyle* createUIStyleByKind(std::int32_t kind) {
    switch (kind) {
        case UI_STYLE_IMAGE:
            return UIStyle::make<UIStyleImage>();
        case UI_STYLE_IMAGE_LIST:
            return UIStyle::make<UIStyleImageList>();
        case UI_STYLE_MENU:
            return UIStyle::make<UIStyleMenu>();
        case UI_STYLE_SCROLL_BAR:
            return UIStyle::make<UIStyleScrollBar>();
        default:
            return nullptr;
    }
}

// ---- Alpha blend ---------------------------------------------------------------------------

std::int32_t uiAlphaBlendByName(const char* name) {
    // Null has to be ruled out before strlen reads the name. "ave" itself passes the length test,
    // matches none of the comparisons below and reaches the last return like any unknown name.
    if (name == nullptr || std::strlen(name) != 3) return UI_ALPHA_BLEND_AVE;
    if (std::strcmp(name, "add") == 0) return UI_ALPHA_BLEND_ADD;
    if (std::strcmp(name, "sub") == 0) return UI_ALPHA_BLEND_SUB;
    if (std::strcmp(name, "non") == 0) return UI_ALPHA_BLEND_NON;
    return UI_ALPHA_BLEND_AVE;
}

const char* uiAlphaBlendName(std::int32_t blend) {
    return uiEnumNameOf(kUIEnumAlphaBlendNames, blend, kUIEnumAlphaBlendNames[UI_ALPHA_BLEND_AVE]);
}

std::uint32_t uiAlphaBlendToWord(std::int32_t blend) {
    // The bound 4 is written out, so it must grow with the word table. A number such as 9 or -1
    // takes the word of "ave", 0x554400.
    return blend >= 0 && blend < 4 ? kUIEnumAlphaBlendWords[blend]
                                   : kUIEnumAlphaBlendWords[UI_ALPHA_BLEND_AVE];
}

std::int32_t uiAlphaBlendFromWord(std::uint32_t word) {
    // Whole words are compared, not single bits: 0x114401 differs from the word of "add" in one
    // bit and still reads as "ave". Writing it back then gives 0x554400, so an unlisted word does
    // not survive a round trip.
    if (word == kUIEnumAlphaBlendWords[UI_ALPHA_BLEND_NON]) return UI_ALPHA_BLEND_NON;
    if (word == kUIEnumAlphaBlendWords[UI_ALPHA_BLEND_ADD]) return UI_ALPHA_BLEND_ADD;
    if (word == kUIEnumAlphaBlendWords[UI_ALPHA_BLEND_SUB]) return UI_ALPHA_BLEND_SUB;
    return UI_ALPHA_BLEND_AVE;
}

// ---- Cull and mask modes -------------------------------------------------------------------

std::int32_t uiCullModeByName(const char* name) {
    if (name == nullptr) return UI_CULL_NONE;
    if (std::strcmp(name, "cw") == 0) return UI_CULL_CW;
    if (std::strcmp(name, "ccw") == 0) return UI_CULL_CCW;
    if (std::strcmp(name, "off") == 0) return UI_CULL_OFF;
    // "none" shares this return with unknown names, so a caller cannot tell the two apart.
    return UI_CULL_NONE;
}

const char* uiCullModeName(std::int32_t mode) {
    return uiEnumNameOf(kUIEnumCullModeNames, mode, kUIEnumCullModeNames[UI_CULL_NONE]);
}

std::int32_t uiMaskModeByName(const char* name) {
    if (name == nullptr) return UI_MASK_NONE;
    if (std::strcmp(name, "create") == 0) return UI_MASK_CREATE;
    if (std::strcmp(name, "masked") == 0) return UI_MASK_MASKED;
    return UI_MASK_NONE;
}

const char* uiMaskModeName(std::int32_t mode) {
    return uiEnumNameOf(kUIEnumMaskModeNames, mode, kUIEnumMaskModeNames[UI_MASK_NONE]);
}

// ---- Tri-state -----------------------------------------------------------------------------

std::int32_t uiTriStateByName(const char* name) {
    // "Not given" is kept apart from "keep": a missing or misspelled value gives -1, while only
    // the exact word "keep" gives 0.
    if (name == nullptr) return UI_TRI_STATE_NOT_GIVEN;
    if (std::strcmp(name, "true") == 0) return UI_TRI_STATE_TRUE;
    if (std::strcmp(name, "false") == 0) return UI_TRI_STATE_FALSE;
    if (std::strcmp(name, "keep") == 0) return UI_TRI_STATE_KEEP;
    return UI_TRI_STATE_NOT_GIVEN;
}

const char* uiTriStateName(std::int32_t state) {
    // The range test must come before the shifted index below: -1 maps to entry 0 and 2 to entry
    // 3, the last one, so anything outside would read past the table.
    if (state < UI_TRI_STATE_NOT_GIVEN || state > UI_TRI_STATE_FALSE) return "";
    return kUIEnumTriStateNames[state + 1];
}

// ---- Image draw mode and interpolation -----------------------------------------------------

std::int32_t uiImageDrawModeByName(const char* name) {
    return uiEnumIndexOf(kUIEnumImageDrawModeNames, name, -1);
}

const char* uiImageDrawModeName(std::int32_t mode) {
    return uiEnumNameOf(kUIEnumImageDrawModeNames, mode, "");
}

std::int32_t uiInterpolationByName(const char* name) {
    // Falling back to 0 makes an unknown name look exactly like "linear"; the draw mode look-up
    // above reports -1 instead.
    return uiEnumIndexOf(kUIEnumInterpolationNames, name, 0);
}

const char* uiInterpolationName(std::int32_t interpolation) {
    // An unlisted number gives the empty name rather than "linear", yet that empty name reads back
    // as 0.
    return uiEnumNameOf(kUIEnumInterpolationNames, interpolation, "");
}

}  // namespace vantor
