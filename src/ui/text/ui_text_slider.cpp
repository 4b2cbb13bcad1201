// The text slider's cycle and the feed's picture.
#include "ui/text/ui_text_slider.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "app/memory/memory_allocator.h"
#include "gfx/device/device_resources.h"
#include "scene/prim2d/prim2d.h"
#include "ui/database/ui_database.h"
#include "ui/render/ui_traversers.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"

namespace vantor {
namespace {

// Two separate switches: the first is tested once, when the feed is built, the second on each
// draw.
constexpr std::uint32_t kFeedLoadBit = 0x1;
constexpr std::uint32_t kFeedDrawBit = 0x2;

// f in [0, 1] as an alpha byte: the low byte of the integer part of f * 255 (NaN gives 0).
std::uint8_t sliderFadeAlpha(float f) {
    // Written as a negated test because NaN fails every comparison and so lands on 0 here;
    // converting NaN to an integer would be undefined. For example, 0.5 gives 127.5, cut to 127.
    if (!(f > 0.0f)) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(f * 255.0f));
}

// The value changes only when the attribute exists and parses, so defaults and copied settings
// survive a missing or malformed one.
void sliderReadFloat(const tinyxml2::XMLElement* element, const char* name, float& value) {
    float read = 0.0f;
    if (element->QueryFloatAttribute(name, &read) == tinyxml2::XML_SUCCESS) value = read;
}

}  // namespace

// ---- Text slider ------------------------------------------------------------------------------

UITextSlider* UITextSlider::create(UIDataBase* database) {
    return createNode<UITextSlider>(database);
}

bool UITextSlider::readXml(UIDataBase* database, const tinyxml2::XMLElement* element) {
    const bool ok = UINode::readXml(database, element);
    if (element == nullptr) return ok;
    sliderReadFloat(element, "slide_area_width", slideAreaWidth);
    sliderReadFloat(element, "step00_wait_time", waitTime);
    sliderReadFloat(element, "step01_sliding_speed", slidingSpeed);
    sliderReadFloat(element, "step02_wait_time", endWaitTime);
    sliderReadFloat(element, "step03_fade_out_time", fadeOutTime);
    sliderReadFloat(element, "step04_fade_in_time", fadeInTime);
    return ok;
}

// Only the settings are copied. The current step, its timer and the last measured width remain the
// target's own.
void UITextSlider::copyFrom(const UINode* source) {
    UINode::copyFrom(source);
    if (source == nullptr) return;
    const UITextSlider* slider = const_cast<UINode*>(source)->asTextSlider();
    if (slider == nullptr) return;
    slideAreaWidth = slider->slideAreaWidth;
    waitTime = slider->waitTime;
    slidingSpeed = slider->slidingSpeed;
    endWaitTime = slider->endWaitTime;
    fadeOutTime = slider->fadeOutTime;
    fadeInTime = slider->fadeInTime;
}

float UITextSlider::textWidth(UIText* text) {
    JText* layout = text != nullptr ? text->getJText() : nullptr;
    return layout != nullptr ? layout->getWidth() : 0.0f;
}

// Drives the first child, which must be a text node, through wait, slide, end wait, fade out, fade
// in and back to wait. The slider itself stays put; the child's x and alpha are what change.
void UITextSlider::update(float dt) {
    UINode* child = getFirstChild();
    UIText* text = child != nullptr ? child->asText() : nullptr;
    if (text == nullptr) return;

    const float width = textWidth(text);
    // A new width restarts the cycle with the text at its start and opaque. A new text of exactly
    // the same width does not restart it.
    if (width != m_lastTextWidth) {
        m_step = STEP_WAIT;
        m_stepTime = 0.0f;
        child->position.x = 0.0f;
        child->setColorComponent(3, 255);
    }
    m_lastTextWidth = width;
    // Text narrower than the area, or an area that is not positive, holds the cycle where it is.
    // Text exactly as wide as the area still runs it, with a slide range of 0.
    if (!(slideAreaWidth > 0.0f) || width < slideAreaWidth) return;

    switch (m_step) {
        case STEP_WAIT:
            if (m_stepTime >= waitTime) {
                m_step = STEP_SLIDE;
                m_stepTime = 0.0f;
            }
            break;
        case STEP_SLIDE: {
            float range = width - slideAreaWidth;
            if (range < 0.0f) range = 0.0f;
            // The child's x is minus the distance slid, so subtracting it adds this frame's step
            // to that distance. With width 300, area 200, speed 50, dt 0.1 and x at -97, the
            // offset is 5 + 97 = 102; that passes the range of 100, so x stops at -100 and the end
            // wait begins.
            float offset = slidingSpeed * dt - child->position.x;
            if (range < offset) {
                offset = range;
                m_step = STEP_END_WAIT;
                m_stepTime = 0.0f;
            }
            child->position.x = -offset;
            break;
        }
        case STEP_END_WAIT:
            if (m_stepTime >= endWaitTime) {
                m_step = STEP_FADE_OUT;
                m_stepTime = 0.0f;
            }
            break;
        case STEP_FADE_OUT:
            // A fade of no time is over at once.
            child->setColorComponent(
                3, sliderFadeAlpha(fadeOutTime > 0.0f ? 1.0f - m_stepTime / fadeOutTime : 0.0f));
            // The alpha set just above is already 0 when this holds, so the jump back to the start
            // is not seen.
            if (m_stepTime >= fadeOutTime) {
                m_step = STEP_FADE_IN;
                m_stepTime = 0.0f;
                child->position.x = 0.0f;
            }
            break;
        case STEP_FADE_IN:
            child->setColorComponent(
                3, sliderFadeAlpha(fadeInTime > 0.0f ? m_stepTime / fadeInTime : 1.0f));
            // By now the ratio has reached 1 and the alpha is 255, so the next wait starts fully
            // opaque.
            if (m_stepTime >= fadeInTime) {
                m_step = STEP_WAIT;
                m_stepTime = 0.0f;
            }
            break;
        default:
            m_step = STEP_WAIT;
            m_stepTime = 0.0f;
            break;
    }
    // Added after the step has run, so a step entered in this frame starts with dt already on its
    // timer. With a wait of 1.0 and dt 0.5, the third frame changes step and leaves the timer at
    // 0.5.
    m_stepTime += dt;
}

// ---- Feed -------------------------------------------------------------------------------------

UIFeed* UIFeed::create(UIDataBase* database) { return createNode<UIFeed>(database); }

// If the load bit is off, the sprite stays null and draw() does nothing, even if the bit is turned
// on later. A missing texture gives a sprite of zero size.
UIFeed::UIFeed(UIDataBase* database) : UINode(database) {
    if (database == nullptr || !database->isWarningEnabled(kFeedLoadBit)) return;
    m_sprite = defaultHeapNew<VNPrimSprite2D>(m_spriteHeap);
    if (m_sprite == nullptr) return;
    m_texture.load(kTextureName);
    mgfx::S_DX9_GD_TEXTURE* texture = m_texture.getTexture();
    const float w = texture != nullptr ? static_cast<float>(texture->width) : 0.0f;
    const float h = texture != nullptr ? static_cast<float>(texture->height) : 0.0f;
    m_sprite->setTexture(texture);
    m_sprite->setUV(0.0f, 0.0f, 1.0f, 1.0f);
    // Centres the picture on the node's origin: a 64 by 32 texture starts at (-32, -16).
    m_sprite->setRect(-w / 2.0f, -h / 2.0f, 0.0f, w, h);
}

UIFeed::~UIFeed() {
    // The sprite holds the texture's pointer, so it goes before the texture is cleared. It must
    // return to the heap recorded when it was allocated.
    defaultHeapDestroy(m_sprite, m_spriteHeap);
    m_sprite = nullptr;
    m_texture.clear();
}

void UIFeed::draw(UIRendererBase* renderer) {
    UIDataBase* database = getDatabase();
    if (m_sprite == nullptr || database == nullptr || !database->isWarningEnabled(kFeedDrawBit))
        return;
    m_sprite->setVertexColor(getWorldColor().word());
    std::memcpy(m_sprite->worldMatrix, getWorldMatrix().data(), sizeof m_sprite->worldMatrix);
    // A fully transparent feed skips the device call, though its colour and matrix have been
    // updated by then.
    if (getWorldColor().a != 0 && renderer != nullptr) m_sprite->draw(renderer->device);
}

}  // namespace vantor
