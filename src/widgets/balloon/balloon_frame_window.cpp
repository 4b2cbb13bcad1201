// The balloon frame window: layout choice, name plate, panel size, placement and animations.
#include "widgets/balloon/balloon_frame_window.h"

#include <algorithm>

#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"
#include "widgets/balloon/buc_frame.h"
#include "widgets/widget_event_services.h"

namespace {

// The screen regions: one fifth and four fifths of the 1280 x 720 layout space.
constexpr float kBfwRegionLeft = 256.0f;
// The regions are tested with less-than, so a point on a border belongs to the region right of it
// or below it: x = 256 is in the middle column and x = 1024 in the right one.
constexpr float kBfwRegionRight = 1024.0f;
constexpr float kBfwRegionTop = 144.0f;
constexpr float kBfwRegionBottom = 576.0f;
// The title-safe area, 2.5 % to 97.5 % of each side.
constexpr float kBfwSafeLeft = 32.0f;
constexpr float kBfwSafeRight = 1248.0f;
// For the height of 720, 2.5 % is 18 and 97.5 % is 702.
constexpr float kBfwSafeTop = 18.0f;
constexpr float kBfwSafeBottom = 702.0f;

// Kinds 0 and 1 size the panel around the text, this much wider.
constexpr float kBfwPanelMargin = 25.0f;
// These minimums are applied to window kind 0 only; a call-out may be smaller.
constexpr float kBfwTalkMinWidth = 350.0f;
constexpr float kBfwTalkMinHeight = 85.0f;

// Speaker names are 0..95.
constexpr std::int32_t kBfwSpeakerNames = 96;

// The alignment codes by region, top row first.
constexpr std::int32_t kBfwAlignment[3][3] = {{5, 6, 7}, {4, 2, 8}, {3, 2, 9}};

}  // namespace

BalloonFrameWindow::BalloonFrameWindow(vantor::UINode* parentNode) : m_parentNode(parentNode) {
    m_minPanelSize[0] = kBfwTalkMinWidth;
    m_minPanelSize[1] = kBfwTalkMinHeight;
}

BalloonFrameWindow::~BalloonFrameWindow() {
    m_layoutPath.clear();
    m_layout.unload();
}

// The order matters: loadLayout brings in the nodes that the later steps look up and may replace
// the alignment, and placePanel must fix the panel size before place shifts the window by it.
void BalloonFrameWindow::setup(const BalloonWindowSettings& settings, const Vector4& position,
                               const Vector4& textSize) {
    m_settings = settings;
    loadLayout(position);
    setNamePlate();
    placePanel(textSize);
    if (vantor::UINode* skip = findNode("skip_icon")) {
        skip->setVisible(false);
        m_skipIconShown = 0;
    }
    place(position);
}

void BalloonFrameWindow::loadLayout(const Vector4& position) {
    const std::int32_t kind = m_settings.windowKind;
    switch (kind) {
        case 0:
            m_layoutPath = kNpcTalk;
            m_minPanelSize[0] = kBfwTalkMinWidth;
            m_minPanelSize[1] = kBfwTalkMinHeight;
            break;
        case 1:
            // The minimum size is left alone because placePanel does not use it for this kind.
            m_layoutPath = kCallOut;
            break;
        case 2:
        case 3:
        case 4:
            m_layoutPath = kBox20x03;
            break;
        default:
            break;  // any other kind keeps the path it had
    }
    // Events widen the message box; the letterbox turns every frame but the call-out into its
    // cinema form.
    const bool knownKind = kind >= 0 && kind <= 4;
    // Both changes need a running event. In an event, kind 3 goes from the 20x03 box to the 25x02
    // box, and with the letterbox shown to the plain cinema frame; kinds 0, 2 and 4 get the cinema
    // frame with a name. Unknown kinds are kept out because their path is left over from an
    // earlier setup.
    if (knownKind && m_layoutPath != kCallOut && widgetEventServices().isEventRunning()) {
        if (m_layoutPath == kBox20x03) m_layoutPath = kBox25x02;
        if (isBucFrameShown()) m_layoutPath = kind == 3 ? kCinema : kCinemaWithName;
    }

    // This overwrites the alignment given in the settings. It is worked out only here, so a later
    // place with another position still uses the region of the position passed to this load.
    if (m_settings.anchorMode == 1)
        m_settings.alignment = balloonAlignmentFor(position.x, position.y);

    // An empty path loads nothing, and a layout that is already loaded under the same path is
    // kept.
    if (!m_layoutPath.empty() &&
        (m_layout.getRoot() == nullptr || m_layout.fileName() != m_layoutPath)) {
        m_layout.unload();
        m_layout.load(m_layoutPath.c_str());
    }

    // The name plate of a call-out is left as its layout has it.
    if (kind == 1) return;
    showNode("name_base", kind != 3);
}

void BalloonFrameWindow::setNamePlate() {
    if (m_layout.getRoot() == nullptr) return;
    const std::int32_t kind = m_settings.windowKind;
    if (kind == 3) {
        showNode("name_base", false);
        return;
    }
    if (kind != 0 && kind != 2 && kind != 4) return;
    const std::int32_t id = m_settings.speakerNameId;
    // An id outside 0 to 95, such as the unfilled -1, never reaches the services and counts as
    // having no name.
    const char* name =
        id >= 0 && id < kBfwSpeakerNames ? widgetEventServices().speakerNameOf(id) : nullptr;
    // Without a name the whole plate is hidden, so neither an empty plate nor the previous
    // speaker's name stays on screen.
    if (name == nullptr) {
        showNode("name_base", false);
        return;
    }
    if (vantor::UIText* text = vantor::UINode::findText(m_layout.getRoot(), "name_text"))
        text->setText(name);
    showNode("name_base", true);
    showNode("name_text", true);
}

void BalloonFrameWindow::placePanel(const Vector4& textSize) {
    const std::int32_t kind = m_settings.windowKind;
    if (kind < 0 || kind > 4) return;
    vantor::UINode* node = findNode("panel");
    vantor::UIImage* panel = node != nullptr ? node->asImage() : nullptr;
    // The margin widens the panel but adds no height. A text of 400 x 60 gives 425 x 85 for kind
    // 0, where the minimum height applies, and 425 x 60 for kind 1. The size is stored even when
    // the layout has no panel node, since place needs it.
    if (kind == 0 || kind == 1) {
        m_panelSize = textSize;
        m_panelSize.x += kBfwPanelMargin;
        if (kind == 0) {
            m_panelSize.x = std::max(m_panelSize.x, m_minPanelSize[0]);
            m_panelSize.y = std::max(m_panelSize.y, m_minPanelSize[1]);
        }
        if (panel != nullptr) {
            panel->setWidth(m_panelSize.x);
            panel->setHeight(m_panelSize.y);
        }
        return;
    }
    // The message boxes and cinema frames keep the layout's own panel.
    if (panel != nullptr) {
        // The text size plays no part here; without a panel node the previous size stays.
        m_panelSize.x = panel->getWidth();
        m_panelSize.y = panel->getHeight();
    }
}

void BalloonFrameWindow::place(const Vector4& position) {
    // With the letterbox up, the root stays where it is and m_position keeps its old value,
    // whatever the window kind.
    if (isBucFrameShown()) return;
    // In other anchor modes the position is used as it is, with no shift by the alignment and no
    // limit to the title-safe area.
    m_position =
        m_settings.anchorMode == 1
            ? balloonAnchoredPosition(position, m_settings.alignment, m_panelSize.x, m_panelSize.y)
            : position;
    if (vantor::UINode* root = m_layout.getRoot()) root->position = m_position;
}

vantor::JText& BalloonFrameWindow::getText() {
    if (vantor::JText* text = vantor::UINode::findJText(m_layout.getRoot(), "msg_text"))
        return *text;
    // The substitute text is made on first need and emptied on each call, so words a caller puts
    // into it don't last until the next call.
    if (!m_emptyText) m_emptyText = std::make_unique<vantor::JText>(0);
    m_emptyText->setText("");
    return *m_emptyText;
}

vantor::UIText* BalloonFrameWindow::getSpeakerName() {
    return vantor::UINode::findText(m_layout.getRoot(), "speaker_name");
}

void BalloonFrameWindow::setPromptIcon(bool shown) { showNode("prompt_icon", shown); }

void BalloonFrameWindow::setSkipIcon(bool shown) {
    vantor::UINode* skip = findNode("skip_icon");
    if (skip == nullptr) return;
    skip->setVisible(shown);
    m_skipIconShown = shown ? 1 : 0;
}

void BalloonFrameWindow::playEnter(float /*duration*/) {
    vantor::UIAnimCtrl* anim = enterAnim();
    if (anim == nullptr) return;
    // The direction is set before the rewind because the rewind depends on it: forward starts at
    // the beginning, and playLeave starts at the end.
    anim->reverse = false;
    anim->rewind();
    anim->play(true);
}

void BalloonFrameWindow::playLeave(float /*duration*/) {
    vantor::UIAnimCtrl* anim = enterAnim();
    if (anim == nullptr) return;
    anim->reverse = true;
    anim->rewind();
    anim->play(true);
}

void BalloonFrameWindow::finishEnter() {
    vantor::UIAnimCtrl* anim = enterAnim();
    if (anim == nullptr) return;
    anim->reverse = false;
    anim->rewind();
    anim->play(true);
    // The time is set after the rewind, which would otherwise undo it. Applying it at once shows
    // the open pose without waiting for the next update.
    anim->time = anim->getLength();
    anim->applyCurrentTime();
}

bool BalloonFrameWindow::isAnimating() const {
    const vantor::UIAnimCtrl* anim = enterAnim();
    // A layout without the animation counts as not animating, so waiting for it to end cannot
    // hang.
    return anim != nullptr && anim->isPlaying();
}

void BalloonFrameWindow::update(float dt) { m_layout.animate(dt); }

void BalloonFrameWindow::draw() { m_layout.render(false); }

// Nodes are looked up on every call and not stored, because loadLayout may unload the layout they
// belong to.
vantor::UINode* BalloonFrameWindow::findNode(const char* name) const {
    vantor::UINode* root = m_layout.getRoot();
    return root != nullptr ? root->findNode(name) : nullptr;
}

void BalloonFrameWindow::showNode(const char* name, bool shown) const {
    if (vantor::UINode* node = findNode(name)) node->setVisible(shown);
}

vantor::UIAnimCtrl* BalloonFrameWindow::enterAnim() const {
    vantor::UINode* node = findNode("anim_enter");
    return node != nullptr ? node->asAnimCtrl() : nullptr;
}

std::int32_t balloonAlignmentFor(float x, float y) {
    // Points off the screen fall into the outer regions. For example, (1100, 100) is in column 2
    // and row 0, which gives code 7.
    const int column = x < kBfwRegionLeft ? 0 : (x < kBfwRegionRight ? 1 : 2);
    const int row = y < kBfwRegionTop ? 0 : (y < kBfwRegionBottom ? 1 : 2);
    return kBfwAlignment[row][column];
}

Vector4 balloonAnchoredPosition(const Vector4& position, std::int32_t alignment, float w, float h) {
    Vector4 p = position;
    // The code names the point of the window that lies at the position: 5 is the top left corner
    // and needs no shift, 2 the middle of the bottom edge. With a 425 x 85 panel at (640, 360),
    // code 2 gives (427.5, 275). A code outside 2 to 9 shifts nothing and is only kept inside the
    // area.
    if (alignment == 2 || alignment == 6) p.x -= w * 0.5f;
    if (alignment == 7 || alignment == 8 || alignment == 9) p.x -= w;
    if (alignment == 2 || alignment == 3 || alignment == 9) p.y -= h;
    if (alignment == 4 || alignment == 8) p.y -= h * 0.5f;
    // The upper bounds come last: a window larger than the area keeps to the right and bottom.
    p.y = std::max(p.y, kBfwSafeTop);
    p.y = std::min(p.y, kBfwSafeBottom - h);
    p.x = std::max(p.x, kBfwSafeLeft);
    // A panel 1300 wide ends at x = -52, past the left limit of 32, because this bound wins.
    p.x = std::min(p.x, kBfwSafeRight - w);
    return p;
}
