// The screen pointer: its layout, the frame's target and the glide toward it.
#include "ui/pointer/ui_screen_pointer.h"

#include <algorithm>
#include <cmath>

#include "ui/text/ui_text_slider.h"

namespace vantor {

// Moves a pointer node toward the last feed accepted in a frame. load publishes the node,
// beginFrame clears m_frame, pointAt overwrites it with each accepted report, and update promotes
// it to m_current and glides the node there. Reports must fall between beginFrame and update, or
// the frame counts as having no target.
bool UIScreenPointer::load(bool pointerDisabled) {
    m_pointerNode.store(nullptr, std::memory_order_release);
    if (!m_database.load(kLayoutPath)) return false;
    if (pointerDisabled) return true;
    UINode* root = m_database.getRoot();
    UINode* node = root != nullptr ? root->findNode(kNodeName) : nullptr;
    m_pointerNode.store(node, std::memory_order_release);
    return true;
}

void UIScreenPointer::beginFrame() {
    m_frame = Target{};
    m_drawPending = true;
}

// Position and colour are copied here, so update compares the node's address without reading
// through it.
void UIScreenPointer::pointAt(UIFeed* node) {
    if (node == nullptr) return;
    UINode* pointer = pointerNode();
    if (pointer == nullptr || !pointer->isVisible()) return;
    if (!node->isDrawn() || node->getWorldColor().a == 0) return;
    const Matrix4& world = node->getWorldMatrix();
    m_frame.node = node;
    m_frame.position = Vector4{world(3, 0), world(3, 1), world(3, 2), 0.0f};
    m_frame.color = node->getWorldColor();
}

void UIScreenPointer::update(float dt) {
    UINode* pointer = pointerNode();
    if (pointer == nullptr) return;
    m_database.animate(dt);

    // The same node passes its new position on at once, so a moving target is followed without
    // delay; a change of node, even to none, waits.
    if (m_frame.node == m_current.node) {
        m_current = m_frame;
    } else {
        m_retargetTime += dt;
        if (m_retargetTime > kRetargetDelay) {
            m_current = m_frame;
            m_retargetTime = 0.0f;
        }
    }

    Vector4& p = pointer->position;
    const float dx = m_current.position.x - p.x;
    const float dy = m_current.position.y - p.y;
    const float dz = m_current.position.z - p.z;
    const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Leaving here also keeps a zero dist out of the divisions below.
    if (dist <= kSnapDistance) {
        p.x = m_current.position.x;
        p.y = m_current.position.y;
        p.z = m_current.position.z;
        return;
    }
    // A distance that is no number falls through to here and resets below.
    const float step = std::max(std::min(dist * kFollowRate * dt, dist), kSnapDistance);
    // With dt = 1/60, a distance of 1000 steps 166.7, while 20 would step 3.3 and is raised to 5.
    p.x += dx / dist * step;
    p.y += dy / dist * step;
    p.z += dz / dist * step;
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) p = Vector4{0, 0, 0, 0};
}

void UIScreenPointer::drawOnce() {
    if (pointerNode() == nullptr || !m_drawPending) return;
    m_database.render(false);
    m_drawPending = false;
}

void UIScreenPointer::setVisible(bool on) {
    if (UINode* pointer = pointerNode()) pointer->setVisible(on);
}

void UIScreenPointer::hide() {
    if (isVisible()) setVisible(false);
}

bool UIScreenPointer::isVisible() const {
    const UINode* pointer = pointerNode();
    return pointer != nullptr && pointer->isVisible();
}

// update writes the local position; the world one read here follows when the layout's transforms
// are next brought up to date, as by a draw.
Vector4 UIScreenPointer::getPosition() const {
    const UINode* pointer = pointerNode();
    return pointer != nullptr ? pointer->getWorldPosition() : Vector4{0, 0, 0, 0};
}

}  // namespace vantor
