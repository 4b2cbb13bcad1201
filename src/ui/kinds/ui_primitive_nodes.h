// Node kinds that each own one engine 2D primitive, so that game code can draw free-form 2D
// content inside a UI tree: the node places, tints and culls it like any other node, the game
// fills the primitive through its own interface. They read only the node attributes, and
// copying a node copies its settings, not its primitive's content.
//
// The primitive comes from the engine's default heap when the node is constructed (null when
// that fails; the node then draws nothing) and is deleted with the node. Game thread only.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"

namespace mgfx {
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {

class VNPrimLines2D;
class VNPrimQuads2D;
class VNPrimSprite2D;

// A sprite drawn with the node's world matrix and world colour as its vertex colour.
class UISprite : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UISprite* create(UIDataBase* database);

    explicit UISprite(UIDataBase* database);
    ~UISprite() override;

    void draw(UIRendererBase* renderer) override;
    std::int32_t getKind() const override { return UI_KIND_SPRITE; }
    UISprite* asSprite() override { return this; }

    VNPrimSprite2D* getPrimitive() const { return m_primitive; }

private:
    VNPrimSprite2D* m_primitive = nullptr;
    mgfx::IMemoryAllocator* m_primitiveHeap = nullptr;  // null: the C runtime
};

// Quads drawn with the node's world matrix and world colour as their vertex colour.
class UIQuads : public UINode {
public:
    static UIQuads* create(UIDataBase* database);

    explicit UIQuads(UIDataBase* database);
    ~UIQuads() override;

    void draw(UIRendererBase* renderer) override;
    std::int32_t getKind() const override { return UI_KIND_QUADS; }
    UIQuads* asQuads() override { return this; }

    VNPrimQuads2D* getPrimitive() const { return m_primitive; }

private:
    VNPrimQuads2D* m_primitive = nullptr;
    mgfx::IMemoryAllocator* m_primitiveHeap = nullptr;
};

// Lines drawn with the node's world matrix; they keep the vertex colours the game gave them
// and only the node's world alpha decides whether they draw.
class UILines : public UINode {
public:
    static UILines* create(UIDataBase* database);

    explicit UILines(UIDataBase* database);
    ~UILines() override;

    void draw(UIRendererBase* renderer) override;
    std::int32_t getKind() const override { return UI_KIND_LINES; }
    UILines* asLines() override { return this; }

    VNPrimLines2D* getPrimitive() const { return m_primitive; }

private:
    VNPrimLines2D* m_primitive = nullptr;
    mgfx::IMemoryAllocator* m_primitiveHeap = nullptr;
};

}  // namespace vantor
