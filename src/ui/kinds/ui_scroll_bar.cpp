// The scroll bar node: reading, template parts and the knob.
#include "ui/kinds/ui_scroll_bar.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_xml_values.h"
#include "ui/render/ui_traversers.h"
#include "ui/style/ui_style.h"

namespace vantor {

namespace {

constexpr const char kScrollBarDefaultStyle[] = "default_scroll_bar";

// The integer part of a float, held in the 32-bit range (NaN gives 0): a size read from a file
// may be anything.
std::int32_t scrollBarTruncate(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

std::int32_t scrollBarClamp32(long long value) {
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

UIScrollBar* UIScrollBar::create(UIDataBase* database) { return createNode<UIScrollBar>(database); }

void UIScrollBar::copyFrom(const UINode* source) {
    UINode::copyFrom(source);
    if (source == nullptr || source == this) return;
    const UIScrollBar* other = const_cast<UINode*>(source)->asScrollBar();
    if (other != nullptr) m_settings = other->m_settings;
}

void UIScrollBar::applyTemplate(const UINode* source) {
    UINode::applyTemplate(source);
    bindParts();
    // The source's parts may already have been sized by its knob updates, so their difference
    // is no longer the template's: a clone keeps the extra length its source took.
    const UIScrollBar* other =
        source != nullptr ? const_cast<UINode*>(source)->asScrollBar() : nullptr;
    if (other != nullptr && other != this && m_knob != nullptr && other->m_knob != nullptr)
        m_knobExtraLength = other->m_knobExtraLength;
    updateKnob();
}

bool UIScrollBar::readXml(UIDataBase* database, const tinyxml2::XMLElement* element) {
    const bool ok = UINode::readXml(database, element);
    if (element == nullptr) return ok;
    if (database == nullptr) database = getDatabase();
    if (database == nullptr) return ok;

    if (const char* name = element->Attribute("style")) {
        if (const UIStyleScrollBar* found = database->findScrollBarStyle(name))
            m_settings.style = found;
    }
    if (m_settings.style == nullptr)
        m_settings.style = database->findScrollBarStyle(kScrollBarDefaultStyle);
    uiReadFloat(element, "size_h", m_settings.height);
    uiReadInt(element, "disp_lines", m_settings.displayedLines);
    uiReadInt(element, "total_lines", m_settings.totalLines);
    uiReadInt(element, "select_lines", m_settings.selectedLine);
    uiReadInt(element, "select_page_head", m_settings.pageHead);

    // A read stopped at the nesting limit fails the layout anyway: load nothing more.
    if (ok && m_settings.style != nullptr) loadTemplate(m_settings.style->templateXml.c_str());
    updateKnob();
    return ok;
}

void UIScrollBar::setSettings(const UIScrollBarSettings& settings) {
    m_settings = settings;
    updateKnob();
}

bool UIScrollBar::loadTemplate(const char* file) {
    UIDataBase* database = getDatabase();
    const bool loaded =
        database != nullptr && file != nullptr && file[0] != '\0' && database->loadInto(file, this);
    if (loaded) {
        UIFlagSetTraverser marker(UI_FLAG_TEMPLATE_PART, true, this);
        traverse(&marker);
    }
    // Parts written in the element itself still count when the file is missing.
    bindParts();
    return loaded;
}

void UIScrollBar::bindParts() {
    m_top = findNode("__uiscrollbar_top");
    UINode* base = findNode("_base");
    UINode* knob = findNode("_slider");
    m_base = base != nullptr ? base->asImage() : nullptr;
    m_knob = knob != nullptr ? knob->asImage() : nullptr;
    if (m_base == nullptr || m_knob == nullptr) {
        // One part alone is no bar.
        m_base = nullptr;
        m_knob = nullptr;
        m_knobExtraLength = 0.0f;
        return;
    }
    m_knobExtraLength = m_knob->getImageParams().height - m_base->getImageParams().height;
}

void UIScrollBar::updateKnob() {
    if (m_base == nullptr || m_knob == nullptr || m_settings.style == nullptr) return;

    if (m_base->getImageParams().height != m_settings.height) {
        UIImageParams params = m_base->getImageParams();
        params.height = m_settings.height;
        m_base->setImageParams(params);
    }
    const float range = m_knobExtraLength + m_settings.height;
    const UIStyleImageInterface* knobStyle = m_knob->getStyle();

    if (m_settings.style->stretchKnob) {
        UIScrollKnob k;
        if (knobStyle != nullptr) {
            const UIStyleRect margin = knobStyle->getEdgeMargin(0);
            k.minimum = scrollBarTruncate(margin.y + margin.w);
        }
        k.size = scrollBarTruncate(m_settings.height);
        k.start = 0;
        k.end = scrollBarTruncate(range);
        k.totalLines = m_settings.totalLines;
        k.displayedLines = m_settings.displayedLines;
        // 64-bit arithmetic: line counts come from files and callers unchecked.
        const long long span = static_cast<long long>(k.end) - k.start;
        const bool paged = k.displayedLines < k.totalLines;
        long long length = span;
        if (paged && k.totalLines != 0) length = k.displayedLines * (span / k.totalLines);
        if (length < k.minimum) length = k.minimum;
        k.length = scrollBarClamp32(length);

        long long head = m_settings.pageHead;
        const long long selected = m_settings.selectedLine;
        if (selected < head) head = selected;
        if (selected - k.displayedLines >= head) head = selected - k.displayedLines + 1;
        if (head < 0) head = 0;
        k.pageHead = scrollBarClamp32(head);
        head = k.pageHead;
        long long position = k.start;
        if (paged) {
            const long long hidden = static_cast<long long>(k.totalLines) - k.displayedLines;
            position =
                k.start + (static_cast<long long>(k.end) - k.length - k.start) * head / hidden;
        }
        k.position = scrollBarClamp32(position);
        m_lastKnob = k;

        m_knob->position.y = static_cast<float>(k.position);
        if (m_knob->getImageParams().height != static_cast<float>(k.length)) {
            UIImageParams params = m_knob->getImageParams();
            params.height = static_cast<float>(k.length);
            m_knob->setImageParams(params);
        }
        return;
    }

    // Fixed knob: the style's rectangle height; a rectangle that stands for the whole texture,
    // or a knob without a style, keeps the height the image resolves to.
    UIImageParams params = m_knob->getImageParams();
    if (knobStyle != nullptr) params.height = knobStyle->getUvwh(params.imageNo).w;
    m_knob->setImageParams(params);
    const float knobHeight = m_knob->getImageParams().height;
    float y = 0.0f;
    if (m_settings.totalLines > 1) {
        y = (range - knobHeight) * static_cast<float>(m_settings.selectedLine) /
            static_cast<float>(m_settings.totalLines - 1);
    }
    m_knob->position.y = y;
}

void UIScrollBar::forgetNodes(const std::vector<UINode*>& removed) {
    const auto gone = [&removed](const UINode* node) {
        return node != nullptr && std::binary_search(removed.begin(), removed.end(), node);
    };
    if (gone(m_top)) m_top = nullptr;
    if (gone(m_base)) m_base = nullptr;
    if (gone(m_knob)) m_knob = nullptr;
}

}  // namespace vantor
