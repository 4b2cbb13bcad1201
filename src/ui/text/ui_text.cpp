// The text node: its attributes, copies, layout passes and draw.
#include "ui/text/ui_text.h"

#include <strings.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/memory/text.h"
#include "ui/node/ui_enums.h"
#include "ui/node/ui_xml_values.h"
#include "ui/render/ui_traversers.h"
#include "ui/text/font_manager.h"

namespace vantor {
namespace {

// Lowest finite float, standing for a missing word_space or line_space. The reader assigns this
// same constant and compares it exactly, so 0 and ordinary negative spacings remain usable values.
constexpr float kUITextAbsentSpace = -3.4028235e38f;
constexpr float kUITextDefaultWidthScale = 0.7f;

// Only "false", in any letter case, turns a flag off; "0", "no" and an empty value all count as
// true.
bool uiTextBool(const char* value) { return strcasecmp(value, "false") != 0; }

// Text with no leading number gives 0, so a malformed attribute overwrites the old value with 0
// instead of keeping it.
float uiTextFloat(const char* value) { return static_cast<float>(std::atof(value)); }

// The attribute "r,g,b,a" on 0..255 over the given colour word; components not given stay.
std::uint32_t uiTextColorWord(const tinyxml2::XMLElement* element, const char* name,
                              std::uint32_t current) {
    // The word is split from its lowest byte up: 0x80402010 gives 0x10, 0x20, 0x40, 0x80. These
    // bytes are the defaults that the attribute then overrides.
    UIColor color{static_cast<std::uint8_t>(current), static_cast<std::uint8_t>(current >> 8),
                  static_cast<std::uint8_t>(current >> 16),
                  static_cast<std::uint8_t>(current >> 24)};
    uiReadColor(element, name, color);
    return color.word();
}

// Matching is case-sensitive, unlike the booleans, and an unknown name falls back to the normal
// blend.
std::uint32_t uiTextBlendWordByName(const char* name) {
    if (std::strcmp(name, "non") == 0) return kUITextBlendNon;
    if (std::strcmp(name, "add") == 0) return kUITextBlendAdd;
    if (std::strcmp(name, "sub") == 0) return kUITextBlendSub;
    return kUITextBlendNormal;
}

}  // namespace

UIText* UIText::create(UIDataBase* database) { return createNode<UIText>(database); }

UIText::UIText(UIDataBase* database) : UINode(database), m_text(std::make_unique<JText>(0)) {}

UIText::~UIText() = default;

// The base part is copied first, whatever the source is. A source that is null, this node itself
// or not a text node adds nothing more. Settings go one by one into the JText this node already
// owns, so the two nodes never share a layout object.
void UIText::copyFrom(const UINode* source) {
    UINode::copyFrom(source);
    if (source == nullptr || source == this) return;
    // asText() is not const, hence the cast; the source is only read.
    const UIText* other = const_cast<UINode*>(source)->asText();
    if (other == nullptr) return;
    m_menuItemColorCancel = other->m_menuItemColorCancel;
    const JText* from = other->m_text.get();
    JText* to = m_text.get();
    if (from == nullptr || to == nullptr) return;
    to->setAlign(from->align());
    to->setWordSpace(from->wordSpace());
    to->reposition();
    to->setText(from->text().c_str());
    to->setMarkupEnabled(from->markupEnabled());
    to->setLimitWidth(from->limitWidth());
    to->setLineSpace(from->getLineSpace());
    to->setLineCharLength(from->lineCharLength());
    to->setFontSize(from->getFontSize());
    to->setWidthScale(from->widthScale());
    to->setDropShadow(from->dropShadow());
    to->setNumberFont(from->getPage());
    to->setBlendWord(from->blendWord());
    to->setScreenClip(from->screenClip());
    to->setColor(from->getColor());
    to->setCullMode(from->cullMode());
    to->setBoldSize(from->boldSize());
    to->setBoldColor(from->boldColor());
}

// Time plays no part in a text node: this and updatePrimitive() run the same JText pass.
void UIText::update(float /*dt*/) {
    if (m_text) m_text->update();
}

void UIText::updatePrimitive() {
    if (m_text) m_text->update();
}

// Hands the node's world state to the JText just before drawing. Cull mode, material colour and
// matrix stay set there afterwards; only the blend word is put back.
void UIText::draw(UIRendererBase* renderer) {
    if (!m_text || renderer == nullptr) return;
    JText& text = *m_text;
    // Mode 0 is treated as 1. A value outside 0 to 3 leaves the JText with the cull mode it
    // already has, for instance the one from an earlier draw or from copyFrom().
    switch (getEffectiveCullMode()) {
        case 0:
        case 1:
            text.setCullMode(1);
            break;
        case 2:
            text.setCullMode(2);
            break;
        case 3:
            text.setCullMode(3);
            break;
        default:
            break;
    }
    // A nonzero renderer override applies to this draw only. Without the restore below,
    // getAlphaBlend() and later copies would report the override as the node's own blend.
    const std::uint32_t ownBlend = text.blendWord();
    if (renderer->blendOverride != 0) text.setBlendWord(renderer->blendOverride);
    text.setMaterialColor(getWorldColor().word());
    text.setMatrix(getWorldMatrix().data());
    text.draw(renderer->device);
    text.setBlendWord(ownBlend);
}

// The text attributes are read even when the base read fails, but the result is the base's alone.
bool UIText::readXml(UIDataBase* database, const tinyxml2::XMLElement* element) {
    const bool ok = UINode::readXml(database, element);
    if (element != nullptr) readTextAttributes(element);
    return ok;
}

// A missing attribute is handled in one of three ways. Most leave the current value alone; align
// and the two spacings go back to their defaults unless the node is a copy; font_width_scale goes
// back to its default on every node.
void UIText::readTextAttributes(const tinyxml2::XMLElement* element) {
    if (!m_text) return;
    JText& text = *m_text;
    const bool copied = (m_flags & UI_FLAG_COPIED) != 0;

    if (const char* v = element->Attribute("menu_item_color_cancel"))
        m_menuItemColorCancel = uiTextBool(v);
    if (const char* v = element->Attribute("font")) {
        // A negative page means the font name was not found, and the current font stays.
        const std::int32_t page = getNumberFontPage(v);
        if (page >= 0) text.setNumberFont(page);
    }
    if (const char* v = element->Attribute("align")) {
        // An unknown name acts like a missing attribute: left on a fresh node, the inherited
        // alignment on a copied one.
        if (std::strcmp(v, "left") == 0)
            text.setAlign(0);
        else if (std::strcmp(v, "center") == 0)
            text.setAlign(1);
        else if (std::strcmp(v, "right") == 0)
            text.setAlign(2);
        else if (!copied)
            text.setAlign(0);
    } else if (!copied) {
        text.setAlign(0);
    }
    if (const char* v = element->Attribute("font_size")) text.setFontSize(uiTextFloat(v));
    if (const char* v = element->Attribute("font_width_scale"))
        text.setWidthScale(uiTextFloat(v));
    else
        text.setWidthScale(kUITextDefaultWidthScale);

    const char* wordSpace = element->Attribute("word_space");
    // With word_space="2" the spacing becomes 2. Without the attribute a fresh node gets 0 and a
    // copied node keeps what it inherited. line_space below follows the same rule.
    const float word = wordSpace != nullptr ? uiTextFloat(wordSpace) : kUITextAbsentSpace;
    if (word != kUITextAbsentSpace)
        text.setWordSpace(word);
    else if (!copied)
        text.setWordSpace(0.0f);
    const char* lineSpace = element->Attribute("line_space");
    const float line = lineSpace != nullptr ? uiTextFloat(lineSpace) : kUITextAbsentSpace;
    if (line != kUITextAbsentSpace)
        text.setLineSpace(line);
    else if (!copied)
        text.setLineSpace(0.0f);

    if (const char* v = element->Attribute("event_disp_flag")) text.setMarkupEnabled(uiTextBool(v));
    if (const char* v = element->Attribute("limit_width")) text.setLimitWidth(uiTextFloat(v));
    if (const char* v = element->Attribute("line_char_length"))
        text.setLineCharLength(static_cast<std::int32_t>(std::atol(v)));
    if (const char* v = element->Attribute("drop_shadow")) text.setDropShadow(uiTextBool(v));
    if (const char* v = element->Attribute("bold_size")) text.setBoldSize(uiTextFloat(v));
    // The present colour is passed in as the base, so a list with fewer components changes just
    // those it names. font_color works the same way.
    if (element->Attribute("bold_color") != nullptr)
        text.setBoldColor(uiTextColorWord(element, "bold_color", text.boldColor()));
    if (element->Attribute("font_color") != nullptr)
        text.setColor(uiTextColorWord(element, "font_color", text.getColor()));
    // Without the attribute the current word is taken through the blend enum and back, which
    // leaves the word the enum maps to.
    if (const char* v = element->Attribute("alpha_blend"))
        text.setBlendWord(uiTextBlendWordByName(v));
    else
        text.setBlendWord(uiAlphaBlendToWord(uiAlphaBlendFromWord(text.blendWord())));
    if (const char* v = element->Attribute("screen_clip")) text.setScreenClip(uiTextBool(v));
    // The text is set last, when font, size, spacing and limits are already in place. XML strings
    // are UTF-8 while JText takes code page 932, hence the conversion; the temporary string lives
    // until setText() returns.
    text.reposition();
    if (const char* v = element->Attribute("text")) text.setText(utf8ToShiftJis(v).c_str());
}

std::int32_t UIText::getAlphaBlend() const {
    return m_text ? uiAlphaBlendFromWord(m_text->blendWord()) : 0;
}

void UIText::setText(const char* text) {
    if (m_text) m_text->setText(text);
}

void UIText::setNumber(std::int32_t value) {
    if (m_text) m_text->setNumber(value);
}

void UIText::setTextColor(std::uint32_t color) {
    if (m_text) m_text->setColor(color);
}

// Null covers three cases alike: no start node, no node at the path, or a node there that is not a
// text.
UIText* UINode::findText(UINode* start, const char* path) {
    if (start == nullptr) return nullptr;
    UINode* node = start->findNode(path);
    return node != nullptr ? node->asText() : nullptr;
}

// The result is still owned by its UIText, so callers must not delete it or keep it beyond the
// node's life.
JText* UINode::findJText(UINode* start, const char* path) {
    UIText* text = findText(start, path);
    return text != nullptr ? text->getJText() : nullptr;
}

}  // namespace vantor
