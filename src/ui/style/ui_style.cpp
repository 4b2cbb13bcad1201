// Style kinds: reading their attributes from a "uis_" element and the per-image queries.
#include "ui/style/ui_style.h"

#include <strings.h>
#include <tinyxml2.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "dollmake/dollmake_xml.h"
#include "ui/node/ui_enums.h"

namespace vantor {
namespace {

void uiStyleReadString(const tinyxml2::XMLElement* element, const char* name, std::string& value) {
    if (const char* text = element->Attribute(name)) value = text;
}

// Decimal text to an integer; text that is no number gives 0, numbers past the range hold at
// its ends.
void uiStyleReadInt(const tinyxml2::XMLElement* element, const char* name, std::int32_t& value) {
    const char* text = element->Attribute(name);
    if (text == nullptr) return;
    const long long n = std::strtoll(text, nullptr, 10);
    if (n < INT32_MIN) {
        value = INT32_MIN;
    } else if (n > INT32_MAX) {
        value = INT32_MAX;
    } else {
        value = static_cast<std::int32_t>(n);
    }
}

void uiStyleReadFloat(const tinyxml2::XMLElement* element, const char* name, float& value) {
    if (const char* text = element->Attribute(name)) value = std::strtof(text, nullptr);
}

// False exactly for "false" in any case; absent keeps the value.
bool uiStyleReadBool(const tinyxml2::XMLElement* element, const char* name, bool& value) {
    const char* text = element->Attribute(name);
    if (text == nullptr) return false;
    value = strcasecmp(text, "false") != 0;
    return true;
}

void uiStyleReadFlag(const tinyxml2::XMLElement* element, const char* name, std::int32_t& value) {
    bool on = value != 0;
    if (uiStyleReadBool(element, name, on)) value = on ? 1 : 0;
}

void uiStyleReadRect(const tinyxml2::XMLElement* element, const char* name, UIStyleRect& rect) {
    const Vector4 v = readXmlVector4(element, name, Vector4{rect.x, rect.y, rect.z, rect.w});
    rect = UIStyleRect{v.x, v.y, v.z, v.w};
}

// The integer part of value + 0.5, kept in one byte; what is no number gives 0.
std::uint8_t uiStyleColorByte(float value) {
    const float rounded = std::trunc(value + 0.5f);
    if (!std::isfinite(rounded)) return 0;
    const long long n = static_cast<long long>(std::fmod(rounded, 256.0f));
    return static_cast<std::uint8_t>(n & 0xff);
}

void uiStyleReadColor(const tinyxml2::XMLElement* element, const char* name, UIStyleColor& color) {
    if (element->Attribute(name) == nullptr) return;
    const Vector4 current{static_cast<float>(color.r), static_cast<float>(color.g),
                          static_cast<float>(color.b), static_cast<float>(color.a)};
    const Vector4 c = readXmlVector4(element, name, current);
    color = UIStyleColor{uiStyleColorByte(c.x), uiStyleColorByte(c.y), uiStyleColorByte(c.z),
                         uiStyleColorByte(c.w)};
}

// What an image list without entries answers with.
const UIStyleImage& uiStyleDefaultImage() {
    static const UIStyleImage image;
    return image;
}

}  // namespace

// ---- UIStyle -------------------------------------------------------------------------------

void UIStyle::destroy(UIStyle* style) {
    if (style == nullptr) return;
    mgfx::IMemoryAllocator* heap = style->m_heap;
    defaultHeapDestroy(style, heap);
}

void UIStyle::readXml(UIStyleLibrary* /*library*/, const tinyxml2::XMLElement* element,
                      std::int32_t /*resolution*/) {
    if (element != nullptr) uiStyleReadString(element, "name", m_name);
}

// ---- UIStyleImage --------------------------------------------------------------------------

void UIStyleImage::readXml(UIStyleLibrary* library, const tinyxml2::XMLElement* element,
                           std::int32_t resolution) {
    UIStyle::readXml(library, element, resolution);
    if (element == nullptr) return;
    uiStyleReadString(element, "texture", textureName);
    uiStyleReadInt(element, "texture_index", textureIndex);
    uiStyleReadRect(element, "uvwh", uvwh);
    uiStyleReadRect(element, "edge_margin", edgeMargin);
    uiStyleReadColor(element, "color", color);
    uiStyleReadFlag(element, "tex_min_linear", texMinLinear);
    uiStyleReadFlag(element, "tex_mag_linear", texMagLinear);
    if (const char* text = element->Attribute("alpha_blend")) alphaBlend = uiAlphaBlendByName(text);
    if (const char* text = element->Attribute("prim_type")) primType = uiImageDrawModeByName(text);
    bool wrap = false;
    if (uiStyleReadBool(element, "u_wrap", wrap)) uClamp = wrap ? 0 : 1;
    if (uiStyleReadBool(element, "v_wrap", wrap)) vClamp = wrap ? 0 : 1;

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

std::int32_t UIStyleImage::getPrimType(std::int32_t) const { return primType; }
const std::string& UIStyleImage::getTextureName(std::int32_t) const { return textureName; }
std::int32_t UIStyleImage::getTextureIndex(std::int32_t) const { return textureIndex; }
UIStyleRect UIStyleImage::getUvwh(std::int32_t) const { return uvwh; }
UIStyleRect UIStyleImage::getEdgeMargin(std::int32_t) const { return edgeMargin; }
UIStyleColor UIStyleImage::getColor(std::int32_t) const { return color; }
std::int32_t UIStyleImage::getAlphaBlend(std::int32_t) const { return alphaBlend; }
std::int32_t UIStyleImage::getMaxImageNo() const { return 0; }
std::int32_t UIStyleImage::isTexMinLinear(std::int32_t) const { return texMinLinear; }
std::int32_t UIStyleImage::isTexMagLinear(std::int32_t) const { return texMagLinear; }
std::int32_t UIStyleImage::isUClamp(std::int32_t) const { return uClamp; }
std::int32_t UIStyleImage::isVClamp(std::int32_t) const { return vClamp; }
bool UIStyleImage::isLowResolution(std::int32_t) const { return lowResolution; }

// ---- UIStyleImageList ----------------------------------------------------------------------

UIStyleImageList::~UIStyleImageList() {
    for (UIStyleImage* image : m_entries) UIStyle::destroy(image);
}

void UIStyleImageList::readXml(UIStyleLibrary* library, const tinyxml2::XMLElement* element,
                               std::int32_t resolution) {
    UIStyle::readXml(library, element, resolution);
    if (element == nullptr) return;
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::string_view(child->Name()) != "image") continue;
        UIStyleImage* image = UIStyle::make<UIStyleImage>();
        if (image == nullptr) continue;
        image->readXml(library, child, resolution);
        m_entries.push_back(image);
    }
}

const UIStyleImage& UIStyleImageList::entry(std::int32_t imageNo) const {
    if (m_entries.empty()) return uiStyleDefaultImage();
    const auto index = static_cast<std::uint32_t>(imageNo);
    return *m_entries[index < m_entries.size() ? index : 0];
}

std::int32_t UIStyleImageList::getPrimType(std::int32_t n) const { return entry(n).getPrimType(n); }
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
    uiStyleReadColor(element, "normal_font_color", normalFontColor);
    uiStyleReadColor(element, "selected_font_color", selectedFontColor);
    uiStyleReadColor(element, "decided_font_color", decidedFontColor);
    uiStyleReadColor(element, "inactive_font_color", inactiveFontColor);
    uiStyleReadColor(element, "normal_bold_font_color", normalBoldColor);
    uiStyleReadColor(element, "selected_bold_font_color", selectedBoldColor);
    uiStyleReadColor(element, "decided_bold_font_color", decidedBoldColor);
    uiStyleReadColor(element, "inactive_bold_font_color", inactiveBoldColor);
    uiStyleReadFloat(element, "normal_bold_font_size", normalBoldSize);
    uiStyleReadFloat(element, "selected_bold_font_size", selectedBoldSize);
    uiStyleReadFloat(element, "decided_bold_font_size", decidedBoldSize);
    uiStyleReadFloat(element, "inactive_bold_font_size", inactiveBoldSize);
    uiStyleReadFloat(element, "item_height", itemHeight);
    uiStyleReadFloat(element, "size_w", sizeW);
    uiStyleReadInt(element, "template_disp_lines", templateDispLines);
    uiStyleReadFloat(element, "min_size_w", minSizeW);
    // Without "disp_lines" the template's count holds, not an earlier value.
    dispLines = templateDispLines;
    uiStyleReadInt(element, "disp_lines", dispLines);
}

// ---- UIStyleScrollBar ----------------------------------------------------------------------

void UIStyleScrollBar::readXml(UIStyleLibrary* library, const tinyxml2::XMLElement* element,
                               std::int32_t resolution) {
    UIStyle::readXml(library, element, resolution);
    if (element == nullptr) return;
    uiStyleReadString(element, "template_xml", templateXml);
    uiStyleReadBool(element, "is_stretch_knob", stretchKnob);
}

}  // namespace vantor
