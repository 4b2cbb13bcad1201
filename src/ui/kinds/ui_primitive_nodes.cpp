// The sprite, quads and lines nodes: their primitives' life and their draw.
#include "ui/kinds/ui_primitive_nodes.h"

#include <cstring>
#include <new>

#include "app/memory/memory_allocator.h"
#include "scene/prim2d/prim2d.h"
#include "ui/render/ui_traversers.h"

namespace vantor {
namespace {

// Places the primitive at the node and draws it unless the node's world alpha is 0.
void uiPrimNodeDraw(VNPrimBase2D* primitive, const UINode& node, UIRendererBase* renderer) {
    // The matrix is copied before the alpha test, so the primitive follows the node even on calls
    // that draw nothing. The size comes from the destination array, so the node's matrix must hold
    // at least that many bytes.
    std::memcpy(primitive->worldMatrix, node.getWorldMatrix().data(),
                sizeof primitive->worldMatrix);
    // Only an alpha of exactly 0 skips the draw; 1 still draws. A null renderer is accepted and
    // also draws nothing.
    if (node.getWorldColor().a != 0 && renderer != nullptr) primitive->draw(renderer->device);
}

}  // namespace

// ---- Sprite ---------------------------------------------------------------------------------

UISprite* UISprite::create(UIDataBase* database) { return createNode<UISprite>(database); }

UISprite::UISprite(UIDataBase* database) : UINode(database) {
    // The call also records in m_primitiveHeap which heap served the primitive, and the destructor
    // hands the block back to that same heap.
    m_primitive = defaultHeapNew<VNPrimSprite2D>(m_primitiveHeap);
}

UISprite::~UISprite() { defaultHeapDestroy(m_primitive, m_primitiveHeap); }

void UISprite::draw(UIRendererBase* renderer) {
    if (m_primitive == nullptr) return;
    // This runs on every draw, so a vertex colour the game set on the primitive through
    // getPrimitive is replaced by the node's.
    m_primitive->setVertexColor(getWorldColor().word());
    uiPrimNodeDraw(m_primitive, *this, renderer);
}

// ---- Quads ----------------------------------------------------------------------------------

UIQuads* UIQuads::create(UIDataBase* database) { return createNode<UIQuads>(database); }

UIQuads::UIQuads(UIDataBase* database) : UINode(database) {
    m_primitive = defaultHeapNew<VNPrimQuads2D>(m_primitiveHeap);
}

UIQuads::~UIQuads() { defaultHeapDestroy(m_primitive, m_primitiveHeap); }

void UIQuads::draw(UIRendererBase* renderer) {
    if (m_primitive == nullptr) return;
    m_primitive->setVertexColor(getWorldColor().word());
    uiPrimNodeDraw(m_primitive, *this, renderer);
}

// ---- Lines ----------------------------------------------------------------------------------

UILines* UILines::create(UIDataBase* database) { return createNode<UILines>(database); }

UILines::UILines(UIDataBase* database) : UINode(database) {
    m_primitive = defaultHeapNew<VNPrimLines2D>(m_primitiveHeap);
}

UILines::~UILines() { defaultHeapDestroy(m_primitive, m_primitiveHeap); }

void UILines::draw(UIRendererBase* renderer) {
    if (m_primitive == nullptr) return;
    // No setVertexColor here, unlike the sprite and the quads: it would overwrite the colours the
    // game gave its lines.
    uiPrimNodeDraw(m_primitive, *this, renderer);
}

}  // namespace vantor
