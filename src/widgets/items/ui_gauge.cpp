// The bar gauge: value clamping and the bar's width offset.
#include "widgets/items/ui_gauge.h"

#include <algorithm>

#include "ui/image/ui_image.h"
#include "ui/style/ui_style.h"

namespace {

// The full bar width: the width of image entry 0 of the bar's style; a whole-texture entry
// (negative width) falls back to the node's own width.
float gaugeBarWidth(const vantor::UIImage* bar) {
    if (bar == nullptr) return 0.0f;
    const vantor::UIStyleImageInterface* style = bar->getStyle();
    if (style == nullptr) return 0.0f;
    const float w = style->getUvwh(0).z;
    return w >= 0.0f ? w : bar->getImageParams().width;
}

}  // namespace

UIGauge::UIGauge(vantor::UIImage* bar, float value, float min, float max)
    : m_bar(bar), m_width(gaugeBarWidth(bar)), m_value(value), m_min(min), m_max(max) {}

void UIGauge::attach(vantor::UIImage* bar) {
    m_bar = bar;
    m_width = gaugeBarWidth(bar);
}

void UIGauge::setValue(float value) {
    m_value = value;
    apply();
}

void UIGauge::setRange(float value, float min, float max) {
    m_value = value;
    m_min = min;
    m_max = max;
    apply();
}

void UIGauge::setRange(int value, int min, int max) {
    setRange(static_cast<float>(value), static_cast<float>(min), static_cast<float>(max));
}

void UIGauge::apply() {
    m_value = std::min(m_value, m_max);
    m_value = std::max(m_value, m_min);
    float offset = 0.0f;
    // An empty or inverted range would divide by zero or less: the bar shows full.
    if (m_max > m_min) {
        offset = -(m_max - m_value) * m_width / (m_max - m_min);
        if (offset > 0.0f) offset = 0.0f;
        if (!(offset >= -m_width)) offset = -m_width;  // also a value that is not a number
    }
    m_offset = offset;
    if (m_bar == nullptr) return;
    const vantor::UIStyleRect& current = m_bar->getImageParams().offsetUvwh;
    if (current.x != 0.0f || current.y != 0.0f || current.z != offset || current.w != 0.0f) {
        m_bar->setOffsetUvwh(vantor::UIStyleRect{0.0f, 0.0f, offset, 0.0f});
    }
}
