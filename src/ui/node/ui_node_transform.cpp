// The UI node's per-frame passes: local and world matrices, world colour and cull mode.
#include <cmath>

#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"

namespace vantor {

namespace {

// Walks the node tree from parent to children and turns each node's own settings into a world
// matrix, a world colour and a cull mode. The three passes are separate, and each reads the result
// the parent has just stored, so a parent must be current before its children are visited.
// Matrices act on row vectors, with translation in elements 12 to 14, so a local matrix stands
// left of the parent's world matrix. A node that isn't drawn stops a pass from descending, except
// a forced transform pass; its descendants then keep their earlier values.
const Matrix4 kUINodeIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// The comparison is exact: a matrix off by a rounding error counts as non-identity and just takes
// the full multiplication.
bool uiNodeIsIdentity(const Matrix4& m) {
    for (int i = 0; i < 16; ++i) {
        if (m.m[i] != kUINodeIdentity.m[i]) return false;
    }
    return true;
}

// Treats 255 as one and rounds down: 200 with 128 gives 25600 / 255 = 100.
std::uint8_t uiNodeModulate(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(a) * b / 255u);
}

float uiNodeRowLength(const Matrix4& m, int row) {
    const float x = m.m[4 * row], y = m.m[4 * row + 1], z = m.m[4 * row + 2];
    return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

void UINode::updateLocalMatrix() {
    Vector4 p = getEffectivePosition();
    const Vector4 r = getEffectiveRotation();
    const Vector4 s = getEffectiveScale();
    const bool pivot = (m_flags & UI_FLAG_PIVOT_ENABLE) != 0;
    // A ratio of 0.5 under an image 200 wide adds 100 to x. Pivot nodes ignore the ratio, and
    // without an image ancestor it adds nothing.
    if (!pivot && (m_posRatio[0] != 0.0f || m_posRatio[1] != 0.0f)) {
        // A fraction of the nearest image ancestor's size.
        UINode* ancestor = findAncestorByKind(UI_KIND_IMAGE);
        if (UIImage* image = ancestor != nullptr ? ancestor->asImage() : nullptr) {
            p.x += image->getWidth() * m_posRatio[0];
            p.y += image->getHeight() * m_posRatio[1];
        }
    }

    // S(s) . R(r): the rotation rows scaled by the scale components.
    Matrix4 m = matrixRotationXYZ(r.x, r.y, r.z);
    const float factors[3] = {s.x, s.y, s.z};
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) m.m[4 * row + c] *= factors[row];
        m.m[4 * row + 3] = 0.0f;
    }
    float t[3] = {0.0f, 0.0f, 0.0f};
    // With pivot x = 10, scale 2 and no rotation, t is -20 + 10 = -10, so the point at 10 goes to
    // 20 - 10 and stays put.
    if (pivot) {
        // T(-pivot) . S . R . T(pivot): rotate and scale about the pivot.
        const float q[3] = {-pivotPos.x, -pivotPos.y, -pivotPos.z};
        const float pv[3] = {pivotPos.x, pivotPos.y, pivotPos.z};
        for (int c = 0; c < 3; ++c)
            t[c] = q[0] * m.m[c] + q[1] * m.m[4 + c] + q[2] * m.m[8 + c] + pv[c];
    }
    m.m[12] = t[0] + p.x;
    m.m[13] = t[1] + p.y;
    m.m[14] = t[2] + p.z;
    m.m[15] = 1.0f;
    m_localMatrix = m;
}

void UINode::updateWorldTransform(bool force) {
    if (!force && !isDrawn()) return;
    updateLocalMatrix();
    if (m_parent == nullptr) {
        m_worldMatrix = m_localMatrix;
    } else if ((m_flags & UI_FLAG_PARENT_ROT_CANCEL) != 0) {
        // Keep the parent's scale and where the local position lands, drop its rotation.
        const Matrix4& pw = m_parent->m_worldMatrix;
        const float t[3] = {m_localMatrix.m[12], m_localMatrix.m[13], m_localMatrix.m[14]};
        Matrix4 tm = kUINodeIdentity;
        tm.m[12] = t[0];
        tm.m[13] = t[1];
        tm.m[14] = t[2];
        Matrix4 moved;
        mgfx::multiplyMatrix(moved.m, tm.m, pw.m);
        // Row lengths recover the parent's scale without its rotation: a parent turned 90 degrees
        // with scale 2 still gives 2. They carry no sign.
        Matrix4 n = kUINodeIdentity;
        n.m[0] = uiNodeRowLength(moved, 0);
        n.m[5] = uiNodeRowLength(moved, 1);
        n.m[10] = uiNodeRowLength(moved, 2);
        n.m[12] = moved.m[12];
        n.m[13] = moved.m[13];
        n.m[14] = moved.m[14];
        // Takes out the local translation before n is applied, since n already holds the final
        // position and it would otherwise count twice.
        Matrix4 back = kUINodeIdentity;
        back.m[12] = -t[0];
        back.m[13] = -t[1];
        back.m[14] = -t[2];
        Matrix4 result;
        if (uiNodeIsIdentity(m_localMatrix)) {
            mgfx::multiplyMatrix(result.m, back.m, n.m);
        } else {
            mgfx::multiplyMatrix(result.m, m_localMatrix.m, back.m);
            mgfx::multiplyMatrix(result.m, result.m, n.m);
        }
        m_worldMatrix = result;
    } else if (uiNodeIsIdentity(m_localMatrix)) {
        m_worldMatrix = m_parent->m_worldMatrix;
    } else if (uiNodeIsIdentity(m_parent->m_worldMatrix)) {
        m_worldMatrix = m_localMatrix;
    } else {
        mgfx::multiplyMatrix(m_worldMatrix.m, m_localMatrix.m, m_parent->m_worldMatrix.m);
    }
    for (UINode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        child->updateWorldTransform(force);
}

// The node's own colour is refreshed even when it isn't drawn; just the descent stops.
void UINode::updateWorldColor() {
    UIColor own;
    own.r = uiNodeModulate(color.r, animColor.r);
    own.g = uiNodeModulate(color.g, animColor.g);
    own.b = uiNodeModulate(color.b, animColor.b);
    own.a = uiNodeModulate(color.a, animColor.a);
    if (m_parent != nullptr) {
        const UIColor& pc = m_parent->m_worldColor;
        own.r = uiNodeModulate(pc.r, own.r);
        own.g = uiNodeModulate(pc.g, own.g);
        own.b = uiNodeModulate(pc.b, own.b);
        own.a = uiNodeModulate(pc.a, own.a);
    }
    m_worldColor = own;
    if (!isDrawn()) return;
    for (UINode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        child->updateWorldColor();
}

void UINode::updateCullMode() {
    if (!isDrawn()) return;
    // 0 means inherit, which at the root gives 1.
    if (cullMode != 0)
        effectiveCullMode = cullMode;
    else if (m_parent != nullptr)
        effectiveCullMode = m_parent->effectiveCullMode;
    else
        effectiveCullMode = 1;
    for (UINode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        child->updateCullMode();
}

}  // namespace vantor
