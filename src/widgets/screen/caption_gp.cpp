// The caption bar: its layout parts, the rolling change between captions and the fades.
#include "widgets/screen/caption_gp.h"

#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "widgets/widget_event_services.h"

namespace {

// Loads the caption layout, keeps pointers to its parts and drives its two animations. The
// pointers refer to nodes inside the loaded layout, so loadLayout clears them before loading and
// looks them up again. A part that isn't found stays null and is tested before use, which turns
// the operation on it into nothing. A change puts the old and the new caption on the two images
// and lets the animation move them as update advances the layout.
vantor::UIImage* captionImageNode(vantor::UINode* root, const char* name) {
    vantor::UINode* node = root != nullptr ? root->findNode(name) : nullptr;
    return node != nullptr ? node->asImage() : nullptr;
}

// From the start of its run in the given direction, playing, with that pose applied.
void playFromStart(vantor::UIAnimCtrl* anim, bool reverse) {
    if (anim == nullptr) return;
    // Set before rewind, which goes to time 0 for a forward run and to the end for a reversed one.
    anim->reverse = reverse;
    anim->rewind();
    anim->play(true);
}

}  // namespace

CaptionGp::CaptionGp(std::int32_t caption, bool defer) : m_caption(caption) {
    if (!defer) CaptionGp::load(caption);
}

CaptionGp::~CaptionGp() { m_layout.unload(); }

void CaptionGp::loadLayout(std::int32_t caption) {
    // Cleared before the load, so an early return leaves null instead of pointers into the
    // previous layout.
    m_top = nullptr;
    m_caption1 = m_caption2 = nullptr;
    m_fadeIn = m_change = nullptr;
    m_caption = caption;
    m_layout.load(kLayoutPath);
    vantor::UINode* root = m_layout.getRoot();
    if (root == nullptr) return;
    m_top = root->findNode("top");
    m_caption1 = captionImageNode(root, "caption1");
    m_caption2 = captionImageNode(root, "caption2");
    m_fadeIn = m_layout.findAnimCtrl("fade_in");
    m_change = m_layout.findAnimCtrl("caption_change");
    showCaption(m_caption1, caption);
}

void CaptionGp::showCaption(vantor::UIImage* node, std::int32_t caption) {
    if (node == nullptr || caption == kNoCaption) return;
    node->setImageNo(caption, true);
}

void CaptionGp::load(std::int32_t caption) {
    loadLayout(caption);
    if (m_change != nullptr) m_change->applyCurrentTime();
}

void CaptionGp::update(float dt) { m_layout.animate(dt); }

void CaptionGp::draw() { m_layout.render(false); }

CaptionWheel::CaptionWheel(std::int32_t caption) : CaptionGp(caption, true) {
    // The base was told to defer, so this is the single load and no start pose is applied.
    CaptionWheel::load(caption);
}

void CaptionWheel::load(std::int32_t caption) { loadLayout(caption); }

void CaptionWheel::setCaption(std::int32_t caption) {
    if (m_change != nullptr) {
        m_change->playing = false;
        // Cleared before rewind; after a reversed change it would otherwise go to the end pose.
        m_change->reverse = false;
        m_change->rewind();
        m_change->applyCurrentTime();
    }
    m_caption = caption;
    showCaption(m_caption1, caption);
}

void CaptionWheel::changeCaption(std::int32_t caption, bool reverse) {
    // Either way the old caption leaves and the new one arrives: played backwards the end pose
    // (caption2) is where the roll starts.
    showCaption(m_caption1, reverse ? caption : m_caption);
    // Both images are set before m_caption is overwritten, as it still holds the old caption.
    // Rolling from 5 back to 2 puts 2 on caption1 and 5 on caption2.
    showCaption(m_caption2, reverse ? m_caption : caption);
    m_caption = caption;
    playFromStart(m_change, reverse);
}

void CaptionWheel::fadeIn() {
    playFromStart(m_fadeIn, false);
    // Reported even when the layout has no "fade_in".
    widgetEventServices().setCalendarCaptionFlags(false);
}

void CaptionWheel::fadeOut() {
    playFromStart(m_fadeIn, true);
    widgetEventServices().setCalendarCaptionFlags(true);
}

bool CaptionWheel::isFadePlaying() const { return m_fadeIn != nullptr && m_fadeIn->isPlaying(); }

bool CaptionWheel::isChanging() const { return m_change != nullptr && m_change->isPlaying(); }

void CaptionWheel::setPosition(float x, float y) {
    if (m_top == nullptr) return;
    m_top->position = Vector4{x, y, 0.0f, 0.0f};
}

void CaptionWheel::setVisible(bool visible) {
    if (m_top != nullptr) m_top->setVisible(visible);
}
