// Style kinds: reading their attributes from a "uis_" element and the per-image queries.
#include "ui/style/ui_style.h"

#include <strings.h>
#include <tinyxml2.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "ui/node/dollmake_xml.h"
#include "ui/node/ui_enums.h"
#include "ui/node/ui_xml_values.h"

namespace vantor {
namespace {

void uiStyleReadString(const tinyxml2::XMLElement* element, const char* name, std::string& value) {
    // A missing attribute leaves the value as it was, so defaults and earlier settings hold. An
    // attribute that is present but empty does set an empty string.
    if (const char* text = element->Attribute(name)) value = text;
}

void uiStyleReadFlag(const tinyxml2::XMLElement* element, const char* name, std::int32_t& value) {
    // The style fields keep flags as integers while the reader works on a bool, so the value goes
    // through a local. It is written back, as 0 or 1, only when the reader reports that it read
    // something.
    bool on = value != 0;
    if (uiReadBool(element, name, on)) value = on ? 1 : 0;
}

void uiStyleReadRect(const tinyxml2::XMLElement* element, const char* name, UIStyleRect& rect) {
    // The current rectangle is passed as the fallback value, so the rectangle holds when the
    // element has no such attribute.
    const Vector4 v = readXmlVector4(element, name, Vector4{rect.x, rect.y, rect.z, rect.w});
    rect = UIStyleRect{v.x, v.y, v.z, v.w};
}

// What an image list without entries answers with.
const UIStyleImage& uiStyleDefaultImage() {
    // Built on first use and kept until the program ends, so references handed out by the image
    // list's queries stay valid even when the list is empty.
    static const UIStyleImage image;
    return image;
}

}  // namespace

// ---- UIStyle -------------------------------------------------------------------------------

void UIStyle::destroy(UIStyle* style) {
    if (style == nullptr) return;
    // The heap is read out before the style is destroyed, because it is still needed to give back
    // the memory that held the style.
    mgfx::IMemoryAllocator* heap = style->m_heap;
    defaultHeapDestroy(style, heap);
}

void UIStyle::readXml(UIStyleLibrary* /*library*/, const tinyxml2::XMLElement* element,
                      std::int32_t /*resolution*/) {
    // The base reads just the name, for all kinds of style. It accepts a null element, so the
    // derived readers call it first and make their own null test afterwards.
    if (element != nullptr) uiStyleReadString(element, "name", m_name);
}

// ---- UIStyleImage --------------------------------------------------------------------------

void UIStyleImage::readXml(UIStyleLibrary* library, const tinyxml2::XMLElement* element,
                           std::int32_t resolution) {
    UIStyle::readXml(library, element, resolution);
    if (element == nullptr) return;
    uiStyleReadString(element, "texture", textureName);
    uiReadInt(element, "texture_index", textureIndex);
    uiStyleReadRect(element, "uvwh", uvwh);
    uiStyleReadRect(element, "edge_margin", edgeMargin);
    uiReadStyleColor(element, "color", color);
    uiStyleReadFlag(element, "tex_min_linear", texMinLinear);
    uiStyleReadFlag(element, "tex_mag_linear", texMagLinear);
    // The name is looked up only when the attribute exists. Without it the current mode stays.
    if (const char* text = element->Attribute("alpha_blend")) alphaBlend = uiAlphaBlendByName(text);
    if (const char* text = element->Attribute("prim_type")) primType = uiImageDrawModeByName(text);
    // The element speaks of wrapping but the fields store clamping, so the value is turned round:
    // a true "u_wrap" gives uClamp 0. The local is shared by both directions, yet it is used only
    // after a successful read, so the u value cannot slip into v.
    bool wrap = false;
    if (uiReadBool(element, "u_wrap", wrap)) uClamp = wrap ? 0 : 1;
    if (uiReadBool(element, "v_wrap", wrap)) vClamp = wrap ? 0 : 1;

    // Rectangles authored for a higher resolution are brought back to base units in place. At
    // twice the base resolution a width of 100 becomes 100 * base / (2 * base) = 50. At the base
    // resolution or below the numbers are kept as read, and the image is marked as low resolution.
    if (resolution > kUIStyleBaseResolution) {
        const float base = static_cast<float>(kUIStyleBaseResolution);
        const float size = static_cast<float>(resolution);
        for (UIStyleRect* r : {&uvwh, &edgeMargin}) {
            r->x = r->x * base / size;
            r->y = r->y * base / size;
            r->z = r->z * base / size;
            r->w = r->w * base / size;
        }
    } else {
        lowResolution = true;
    }
}

// A single image ignores the image number in this and the following queries, so any number, even a
// negative one, gives the same answer.
std::int32_t UIStyleImage::getPrimType(std::int32_t) const { return primType; }
const std::string& UIStyleImage::getTextureName(std::int32_t) const { return textureName; }
std::int32_t UIStyleImage::getTextureIndex(std::int32_t) const { return textureIndex; }
UIStyleRect UIStyleImage::getUvwh(std::int32_t) const { return uvwh; }
UIStyleRect UIStyleImage::getEdgeMargin(std::int32_t) const { return edgeMargin; }
UIStyleColor UIStyleImage::getColor(std::int32_t) const { return color; }
std::int32_t UIStyleImage::getAlphaBlend(std::int32_t) const { return alphaBlend; }
// This is the highest valid image number and not a count, so one image answers 0.
std::int32_t UIStyleImage::getMaxImageNo() const { return 0; }
std::int32_t UIStyleImage::isTexMinLinear(std::int32_t) const { return texMinLinear; }
std::int32_t UIStyleImage::isTexMagLinear(std::int32_t) const { return texMagLinear; }
std::int32_t UIStyleImage::isUClamp(std::int32_t) const { return uClamp; }
std::int32_t UIStyleImage::isVClamp(std::int32_t) const { return vClamp; }
bool UIStyleImage::isLowResolution(std::int32_t) const { return lowResolution; }

// ---- UIStyleImageList ----------------------------------------------------------------------

UIStyleImageList::~UIStyleImageList() {
    // The list owns its entries. They were made with UIStyle::make, so they go back through
    // UIStyle::destroy, which returns each one to the heap it came from.
    for (UIStyleImage* image : m_entries) UIStyle::destroy(image);
}

void UIStyleImageList::readXml(UIStyleLibrary* library, const tinyxml2::XMLElement* element,
                               std::int32_t resolution) {
    UIStyle::readXml(library, element, resolution);
    if (element == nullptr) return;
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        // Other child elements are passed over without using up a number. The children "image",
        // "note", "image" become entries 0 and 1.
        if (std::string_view(child->Name()) != "image") continue;
        UIStyleImage* image = UIStyle::make<UIStyleImage>();
        // A failed allocation adds no entry, so the list never holds a null pointer. entry()
        // relies on this, as it dereferences without a test.
        if (image == nullptr) continue;
        image->readXml(library, child, resolution);
        m_entries.push_back(image);
    }
}

const UIStyleImage& UIStyleImageList::entry(std::int32_t imageNo) const {
    if (m_entries.empty()) return uiStyleDefaultImage();
    // The cast turns a negative number into a very large one, so the single comparison below
    // catches both ends. With three entries, 2 picks the third, while 3 and -1 both fall back to
    // the first.
    const auto index = static_cast<std::uint32_t>(imageNo);
    return *m_entries[index < m_entries.size() ? index : 0];
}

// This query and those below let entry() choose the image and pass the number on, which the chosen
// image ignores. An empty list thus answers with the defaults of a plain UIStyleImage.
std::int32_t UIStyleImageList::getPrimType(std::int32_t n) const { return entry(n).getPrimType(n); }
// The reference points into the chosen entry, so it must not be kept after the list is destroyed.
const std::string& UIStyleImageList::getTextureName(std::int32_t n) const {
    return entry(n).getTextureName(n);
}
std::int32_t UIStyleImageList::getTextureIndex(std::int32_t n) const {
    return entry(n).getTextureIndex(n);
}
UIStyleRect UIStyleImageList::getUvwh(std::int32_t n) const { return entry(n).getUvwh(n); }
UIStyleRect UIStyleImageList::getEdgeMargin(std::int32_t n) const {
    return entry(n).getEdgeMargin(n);
}
UIStyleColor UIStyleImageList::getColor(std::int32_t n) const { return entry(n).getColor(n); }
std::int32_t UIStyleImageList::getAlphaBlend(std::int32_t n) const {
    return entry(n).getAlphaBlend(n);
}
std::int32_t UIStyleImageList::getMaxImageNo() const {
    // Three entries give 2. An empty list gives -1, although the queries still answer then from
    // the default image.
    return static_cast<std::int32_t>(m_entries.size()) - 1;
}
std::int32_t UIStyleImageList::isTexMinLinear(std::int32_t n) const {
    return entry(n).isTexMinLinear(n);
}
std::int32_t UIStyleImageList::isTexMagLinear(std::int32_t n) const {
    return entry(n).isTexMagLinear(n);
}
std::int32_t UIStyleImageList::isUClamp(std::int32_t n) const { return entry(n).isUClamp(n); }
std::int32_t UIStyleImageList::isVClamp(std::int32_t n) const { return entry(n).isVClamp(n); }
bool UIStyleImageList::isLowResolution(std::int32_t n) const { return entry(n).isLowResolution(n); }

// ---- UIStyleMenu ---------------------------------------------------------------------------

void UIStyleMenu::readXml(UIStyleLibrary* library, const tinyxml2::XMLElement* element,
                          std::int32_t resolution) {
    UIStyle::readXml(library, element, resolution);
    if (element == nullptr) return;
    uiStyleReadString(element, "template_xml", templateXml);
    // Each of the four item states has its own plain colour, bold colour and bold size. They are
    // read independently here, so a missing one is not filled in from another state.
    uiReadStyleColor(element, "normal_font_color", normalFontColor);
    uiReadStyleColor(element, "selected_font_color", selectedFontColor);
    uiReadStyleColor(element, "decided_font_color", decidedFontColor);
    uiReadStyleColor(element, "inactive_font_color", inactiveFontColor);
    uiReadStyleColor(element, "normal_bold_font_color", normalBoldColor);
    uiReadStyleColor(element, "selected_bold_font_color", selectedBoldColor);
    uiReadStyleColor(element, "decided_bold_font_color", decidedBoldColor);
    uiReadStyleColor(element, "inactive_bold_font_color", inactiveBoldColor);
    uiReadFloat(element, "normal_bold_font_size", normalBoldSize);
    uiReadFloat(element, "selected_bold_font_size", selectedBoldSize);
    uiReadFloat(element, "decided_bold_font_size", decidedBoldSize);
    uiReadFloat(element, "inactive_bold_font_size", inactiveBoldSize);
    uiReadFloat(element, "item_height", itemHeight);
    uiReadFloat(element, "size_w", sizeW);
    // This must be read before the assignment below, which uses it as the default for dispLines.
    uiReadInt(element, "template_disp_lines", templateDispLines);
    uiReadFloat(element, "min_size_w", minSizeW);
    // Without "disp_lines" the template's count holds, not an earlier value.
    dispLines = templateDispLines;
    // With a template count of 8 and no "disp_lines" the menu gets 8 lines. With "disp_lines" at 5
    // it gets 5, and templateDispLines stays at 8.
    uiReadInt(element, "disp_lines", dispLines);
}

// ---- UIStyleScrollBar ----------------------------------------------------------------------

void UIStyleScrollBar::readXml(UIStyleLibrary* library, const tinyxml2::XMLElement* element,
                               std::int32_t resolution) {
    UIStyle::readXml(library, element, resolution);
    if (element == nullptr) return;
    uiStyleReadString(element, "template_xml", templateXml);
    // stretchKnob is a real bool, so it can go straight to the reader without the integer step of
    // uiStyleReadFlag.
    uiReadBool(element, "is_stretch_knob", stretchKnob);
}

}  // namespace vantor
