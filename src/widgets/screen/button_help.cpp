// The button-help bar: the help texts built from the frame's pad labels, their slides and the
// shade behind them.
#include "widgets/screen/button_help.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "app/input/input.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"

namespace {

// Turns the input layer's pad labels into a row of help texts that ends at x 1240, and slides one
// text node per slot toward its place in it. update() first takes the pending park and hide
// requests, then builds the texts, works out the targets from right to left, moves the nodes and
// fits the shade to the leftmost one drawn. drawOnce() renders the result, the shade before the
// texts, and does nothing more until the next update.
constexpr float kMaxStep = 0.1f;
// The right end of the rightmost text, the gap between texts and the shade's margin left of
// the leftmost one.
constexpr float kRightEnd = 1240.0f;
constexpr float kTextGap = 8.0f;
constexpr float kShadeMargin = 50.0f;
// A text slides in by ten times its distance per second and out at a constant speed.
constexpr float kSlideInRate = 10.0f;
constexpr float kSlideOutSpeed = 4000.0f;

// Slots of the direction, stick and shoulder texts.
constexpr int kSlotAllDirections = 0;
constexpr int kSlotUpDown = 1;
constexpr int kSlotLeftRight = 2;
constexpr int kSlotLeftStick = 3;
constexpr int kSlotRightStick = 4;
constexpr int kSlotBothShoulders = 5;
constexpr int kSlotShoulder4 = 6;
constexpr int kSlotShoulder7 = 7;

constexpr int kButtonLeft = 12;
constexpr int kButtonRight = 13;
constexpr int kButtonUp = 14;
constexpr int kButtonDown = 15;
constexpr int kButtonShoulder4 = 4;
constexpr int kButtonShoulder7 = 7;

// The face buttons in the order their icons are written when they share a label, with each
// one's icon and the slot of a group it leads.
struct FaceButton {
    int button;
    const char* icon;
    int slot;
};
// The order counts twice: the first button with a label gives the slot, and the icons follow in
// table order. If buttons 1 and 0 share a label, slot 13 gets IM00, IM04 and the label.
constexpr FaceButton kFaceButtons[] = {
    {1, "<IM00>", 13}, {10, "<IM20>", 8}, {11, "<IM19>", 9},
    {0, "<IM04>", 10}, {3, "<IM06>", 11}, {2, "<IM02>", 14},
};
constexpr int kFaceCount = static_cast<int>(std::size(kFaceButtons));

bool sameLabel(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// A text that lays out no glyph (nothing of it in the font) reports a width below zero; it
// takes no room.
float laidOutWidth(vantor::UIText& node) {
    const float width = node.getJText()->getWidth();
    return width > 0.0f ? width : 0.0f;
}

}  // namespace

ButtonHelp::ButtonHelp()
    : vantor::VNSingleton<ButtonHelp>(this),
      m_textLayout(std::make_unique<vantor::UIDataBase>()),
      m_shadeLayout(std::make_unique<vantor::UIDataBase>()) {
    m_textLayout->clear(true);
    vantor::UINode* root = m_textLayout->getRoot();
    if (root == nullptr) return;
    root->setVisible(true);
    // The loop variable refers to the array element, so each node is stored as it is made. One
    // that could not be made stays null, and the later loops skip it.
    for (vantor::UIText*& text : m_texts) {
        text = vantor::UIText::create(m_textLayout.get());
        if (text == nullptr) continue;
        text->attachTo(root, true);
        text->setName("text");
        text->position.x = kRestX;
        text->position.y = kRestY;
        text->getJText()->setFontSize(kFontSize);
        text->setVisible(false);
    }
}

ButtonHelp::~ButtonHelp() {
    // These point at nodes of the two layouts, so they are dropped before the layouts unload.
    m_texts.fill(nullptr);
    m_shade = nullptr;
    m_base = nullptr;
    m_textLayout->unload();
    m_shadeLayout->unload();
}

bool ButtonHelp::loadShade() {
    // Cleared before the layout is, so that a failed load leaves no pointer to an old node.
    m_shade = nullptr;
    m_base = nullptr;
    m_shadeLayout->clear(false);
    const bool loaded = m_shadeLayout->load(kShadeLayout);
    vantor::UINode* root = m_shadeLayout->getRoot();
    if (root == nullptr) return false;
    root->setVisible(true);
    m_shade = root->findNode("shade");
    m_base = root->findNode("base");
    return loaded;
}

const char* ButtonHelp::pickLabel(int button) {
    const auto b = static_cast<std::uint32_t>(button);
    const char* label = vantor::getPadButtonLabel(b);
    if (vantor::isPadLabelShown(label)) return label;
    label = vantor::getPadButtonDisplacedLabel(b);
    return vantor::isPadLabelShown(label) ? label : nullptr;
}

void ButtonHelp::buildHelpText(HelpTexts& texts) {
    for (std::string& text : texts) text.clear();

    // Only the left and up labels are shown; right and down merely have to be there.
    const char* left = pickLabel(kButtonLeft);
    const char* right = pickLabel(kButtonRight);
    const char* up = pickLabel(kButtonUp);
    const char* down = pickLabel(kButtonDown);
    // One text for all four directions needs all four labels, but only left and up are compared.
    // Otherwise each axis stands alone and needs both of its ends: with just left and right
    // labelled, only the left-right slot is filled.
    if (left && right && up && down && sameLabel(left, up)) {
        texts[kSlotAllDirections] = std::string("<IM10>") + left;
    } else {
        if (up && down) texts[kSlotUpDown] = std::string("<IM09>") + up;
        if (left && right) texts[kSlotLeftRight] = std::string("<IM08>") + left;
    }

    const char* stick = vantor::getPadStickLabel(0);
    if (vantor::isPadLabelShown(stick)) texts[kSlotLeftStick] = std::string("<IM26>") + stick;
    stick = vantor::getPadStickLabel(1);
    if (vantor::isPadLabelShown(stick)) texts[kSlotRightStick] = std::string("<IM27>") + stick;

    const char* shoulder4 = pickLabel(kButtonShoulder4);
    const char* shoulder7 = pickLabel(kButtonShoulder7);
    if (shoulder4 && shoulder7 && sameLabel(shoulder4, shoulder7)) {
        texts[kSlotBothShoulders] = std::string("<IM11><IM15>") + shoulder4;
    } else {
        // Unlike a direction, a single shoulder button is enough for a text.
        if (shoulder4) texts[kSlotShoulder4] = std::string("<IM11>") + shoulder4;
        if (shoulder7) texts[kSlotShoulder7] = std::string("<IM15>") + shoulder7;
    }

    // Face buttons that share a label make one text in the slot of the first of them.
    const char* labels[kFaceCount];
    // Holds for each face button the index of the first one with the same label, itself included,
    // or -1 when it has no label.
    int leader[kFaceCount];
    for (int i = 0; i < kFaceCount; ++i) {
        labels[i] = pickLabel(kFaceButtons[i].button);
        leader[i] = labels[i] != nullptr ? i : -1;
    }
    for (int i = 0; i < kFaceCount; ++i) {
        if (leader[i] != i) continue;
        for (int j = i + 1; j < kFaceCount; ++j) {
            // Requiring leader[j] == j leaves out the buttons already joined and those without a
            // label, so no null reaches the comparison. Labels A, B, A, none, B, A give the
            // leaders 0, 1, 0, -1, 1, 0.
            if (leader[j] == j && sameLabel(labels[i], labels[j])) leader[j] = i;
        }
    }
    for (int i = 0; i < kFaceCount; ++i) {
        if (leader[i] != i) continue;
        std::string& text = texts[kFaceButtons[i].slot];
        for (int j = i; j < kFaceCount; ++j) {
            if (leader[j] == i) text += kFaceButtons[j].icon;
        }
        text += labels[i];
    }
}

bool ButtonHelp::update(float dt) {
    if (dt > kMaxStep) dt = kMaxStep;
    // Reads and clears the flag in one step, so a request another thread makes just afterwards is
    // kept for the next update.
    if (m_parkRequested.exchange(false)) placeTextsAtRest();
    // The request is copied before it is cleared, because drawOnce() runs later and needs this
    // frame's answer.
    m_hiddenThisFrame = m_hideRequest != 0;
    m_hideRequest = 0;

    HelpTexts texts;
    buildHelpText(texts);
    std::string line;
    for (const std::string& text : texts) {
        if (text.empty()) continue;
        if (!line.empty()) line += ' ';
        line += text;
    }
    // While the line changes no text moves: new texts start from where their nodes are.
    const bool same = line == m_lastLine;
    m_lastLine = std::move(line);

    float targets[kTextCount] = {};
    float cursor = kRightEnd;
    // Placed from the right, each text starting where the one after it leaves off. With widths
    // 100.6 and 50 the last text goes to 1240 - 100 = 1140 and the one before it to 1132 - 50 =
    // 1082. Empty slots take neither room nor gap.
    for (int slot = kTextCount - 1; slot >= 0; --slot) {
        vantor::UIText* node = m_texts[static_cast<std::size_t>(slot)];
        if (node == nullptr || texts[static_cast<std::size_t>(slot)].empty()) continue;
        // Set before the width is measured. An emptied slot never gets here, so its node keeps its
        // old words while it slides out.
        node->setText(texts[static_cast<std::size_t>(slot)].c_str());
        targets[slot] = cursor - std::trunc(laidOutWidth(*node));
        cursor = targets[slot] - kTextGap;
    }

    for (int slot = 0; slot < kTextCount; ++slot) {
        vantor::UIText* node = m_texts[static_cast<std::size_t>(slot)];
        if (node == nullptr) continue;
        float& x = node->position.x;
        if (!texts[static_cast<std::size_t>(slot)].empty()) {
            node->setVisible(true);
            const float target = targets[slot];
            // Compares whole pixels, so a text that has reached its target's pixel stops moving.
            if (same && std::trunc(x) != std::trunc(target)) {
                // The step is a share of the distance left, so the text slows as it nears its
                // place: at 1/60 s, one going from 1280 to 1140 first moves about 23. At the 0.1 s
                // cap the step is the whole distance, and the last branch puts it on the target.
                const float step = std::fabs(x - target) * kSlideInRate * dt;
                if (x < target - step) {
                    x += step;
                } else if (x > target + step) {
                    x -= step;
                } else {
                    x = target;
                }
            }
        } else if (x >= kRestX) {
            // Hidden only once it is back at the edge, so a text whose label is gone slides out in
            // view.
            node->setVisible(false);
        } else if (same) {
            const float step = kSlideOutSpeed * dt;
            // The room left is checked before the step is added, so the text stops exactly at the
            // resting place. The next update without a label then hides it.
            x = kRestX - x < step ? kRestX : x + step;
        }
    }

    // Starts at the resting place; if no drawn text lies left of it, the value stays there and
    // placeShade hides the shade.
    float left = kRestX;
    for (const vantor::UIText* node : m_texts) {
        if (node != nullptr && node->isDrawn() && node->position.x < left) left = node->position.x;
    }
    placeShade(left);

    m_shadeLayout->animate(dt);
    m_textLayout->animate(dt);
    // Lets drawOnce() render again.
    m_drawn = false;
    return true;
}

void ButtonHelp::placeShade(float left) {
    const bool shown = left < kRestX;
    if (m_shade != nullptr) m_shade->setVisible(shown);
    if (!shown || m_base == nullptr) return;
    // With the leftmost text at 1140 the base starts at 1090 and is 1280 - 1090 = 190 wide, so it
    // reaches the right edge.
    const float baseX = left - kShadeMargin;
    m_base->position.x = baseX;
    if (vantor::UIImage* image = m_base->asImage()) image->setWidth(kRestX - baseX);
}

void ButtonHelp::drawOnce() {
    if (m_drawn) return;
    // Set before the hide check, so a hidden frame is used up too: later calls return at once and
    // the frame is not counted as drawn.
    m_drawn = true;
    if (m_hiddenThisFrame) return;
    ++m_drawnFrames;
    m_shadeLayout->render(false);
    m_textLayout->render(false);
}

void ButtonHelp::setVisible(bool on) {
    // Either root may be missing, so each is checked on its own.
    if (vantor::UINode* root = m_textLayout->getRoot()) root->setVisible(on);
    if (vantor::UINode* root = m_shadeLayout->getRoot()) root->setVisible(on);
}

bool ButtonHelp::isVisible() const {
    const vantor::UINode* root = m_textLayout->getRoot();
    return root != nullptr && root->isVisible();
}

void ButtonHelp::parkTexts() { m_parkRequested.store(true); }

vantor::UIText* ButtonHelp::textNode(int slot) const {
    return slot >= 0 && slot < kTextCount ? m_texts[static_cast<std::size_t>(slot)] : nullptr;
}

// Runs before the frame's texts are built, so a slot without a text is hidden in the same update,
// and one with a text starts its slide from the edge.
void ButtonHelp::placeTextsAtRest() {
    for (vantor::UIText* node : m_texts) {
        if (node == nullptr) continue;
        node->position.x = kRestX;
        node->position.y = kRestY;
    }
}
