// The renderers the drawing walk hands nodes to: the plain one, the tree-order one with alpha
// and stencil masks, and the depth-sorted one.
#include <algorithm>
#include <cmath>
#include <limits>

#include "gfx/device/graphics_device.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_enums.h"
#include "ui/node/ui_node.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "ui/render/ui_traversers.h"

namespace vantor {

namespace {

// Comparison-table and stencil-operation indices of the device.
constexpr std::uint32_t kRndCmpEqual = 2;
constexpr std::uint32_t kRndCmpGreaterEqual = 6;
constexpr std::uint32_t kRndCmpAlways = 7;
constexpr std::uint32_t kRndStencilKeep = 0;
constexpr std::uint32_t kRndStencilReplace = 2;
// The device's clear flag of the stencil buffer.
constexpr std::uint32_t kRndClearStencil = 0x20;

// Packed blend words of the mask passes.
constexpr std::uint32_t kRndBlendMaskSource = 0x111144;   // alpha = max(mask, so far)
constexpr std::uint32_t kRndBlendMaskRedraw = 0x1100;     // alpha = mask alpha
constexpr std::uint32_t kRndBlendMaskedAlpha = 0x440000;  // alpha = so far x node alpha
constexpr std::uint32_t kRndBlendMaskedAve = 0x998800;
constexpr std::uint32_t kRndBlendMaskedAdd = 0x118800;
constexpr std::uint32_t kRndBlendMaskedSub = 0x118822;

// Half-width of the scale window inside which a node counts as collapsed.
constexpr float kRndScaleEpsilon = 0.0011920929f;

bool rndCollapsed(float v) { return v > -kRndScaleEpsilon && v < kRndScaleEpsilon; }

void rndPointAt(UINode* node) {
    if (auto* pointer = UIScreenPointer::instance()) pointer->pointAt(node->asFeed());
}

std::uint32_t rndMaskedColourBlend(std::int32_t alphaBlend) {
    switch (alphaBlend) {
        case UI_ALPHA_BLEND_ADD:
            return kRndBlendMaskedAdd;
        case UI_ALPHA_BLEND_SUB:
            return kRndBlendMaskedSub;
        default:
            return kRndBlendMaskedAve;
    }
}

// The world z a depth-sorted entry is ordered by; a NaN sorts as the nearest, so the order
// stays a strict weak one.
float rndSortDepth(const UINode* node) {
    const float z = node->getWorldMatrix()(3, 2);
    return std::isnan(z) ? -std::numeric_limits<float>::infinity() : z;
}

}  // namespace

// ---- Plain -------------------------------------------------------------------------------------

void UIRendererBase::visit(UINode* node) {
    if (node->getWorldColor().a == 0) return;
    const Vector4 s = node->getEffectiveScale();
    if (rndCollapsed(s.x) && rndCollapsed(s.y) && rndCollapsed(s.z)) return;
    node->draw(this);
    rndPointAt(node);
}

// ---- Tree order with masks ---------------------------------------------------------------------

void UINormalRenderer::visit(UINode* node) {
    mgfx::CDX9GraphicsDevice* d = device;
    UIDataBase* database = node->getDatabase();

    if (node->stencilMaskMode == UI_MASK_CREATE) {
        // Mark the stencil with 1 wherever the subtree's alpha reaches 16, without colour.
        if (d) {
            d->setStencilEnable(true);
            d->applyRenderTargets();
            d->flushPrimitives();
            d->clear(kRndClearStencil, 0, 1.0f, 0);
            d->setStencilWriteMask(0xFFFFFFFFu);
            d->setStencilFunc(kRndCmpAlways, 1, 0xFFFFFFFFu);
            d->setStencilOps(kRndStencilKeep, kRndStencilKeep, kRndStencilReplace);
            d->setAlphaTest(kRndCmpGreaterEqual, 16);
            d->setColorWriteEnable(0, false, false);
        }
        stencilCreateRoot = node;
    }
    if (node->stencilMaskMode == UI_MASK_MASKED) {
        if (d) {
            d->setStencilEnable(true);
            d->setStencilWriteMask(0xFFFFFFFFu);
            d->setStencilFunc(kRndCmpEqual, 1, 0xFFFFFFFFu);
            d->setStencilOps(kRndStencilKeep, kRndStencilKeep, kRndStencilKeep);
        }
        stencilMaskedRoot = node;
    }
    if (node->alphaMaskMode == UI_MASK_CREATE) {
        alphaMaskSource = node;
        alphaMaskActive = true;
        if (database) database->fillAlpha(d);
    }

    if (alphaMaskActive) {
        // The source and its subtree write only alpha.
        if (d) d->setColorWriteEnable(0, false, true);
        UIRendererBase source(d, kRndBlendMaskSource);
        node->draw(&source);
        if (d) d->setColorWriteEnable(0, true, false);
        return;
    }

    if (node->alphaMaskMode == UI_MASK_MASKED) alphaMaskedRoot = node;

    if (alphaMaskedRoot) {
        if (alphaMaskSource && (node->getFlags() & UI_FLAG_ALPHA_MASKED_PROPERLY) != 0) {
            // Draw the recorded mask again so this node sees it alone.
            if (database) database->fillAlpha(d);
            if (d) d->setColorWriteEnable(0, false, true);
            UIRendererBase redraw(d, kRndBlendMaskRedraw);
            UIRendererTraverser walk(&redraw, database);
            alphaMaskSource->traverse(&walk);
        }
        if (d) d->setColorWriteEnable(0, false, true);
        UIRendererBase alphaPass(d, kRndBlendMaskedAlpha);
        node->draw(&alphaPass);

        if (d) d->setColorWriteEnable(0, true, true);
        UIRendererBase colourPass(d, rndMaskedColourBlend(node->getAlphaBlend()));
        node->draw(&colourPass);
        rndPointAt(node);
        return;
    }

    node->draw(this);
    rndPointAt(node);
}

void UINormalRenderer::postVisit(UINode* node) {
    if (node == alphaMaskSource) alphaMaskActive = false;  // kept for later redraws
    if (node == alphaMaskedRoot) alphaMaskedRoot = nullptr;
    if (node == stencilCreateRoot) {
        stencilCreateRoot = nullptr;
        if (UIDataBase* database = node->getDatabase()) database->setupRenderStates();
    }
    if (node == stencilMaskedRoot) {
        stencilMaskedRoot = nullptr;
        if (UIDataBase* database = node->getDatabase()) database->setupRenderStates();
    }
}

// ---- Depth sorted ------------------------------------------------------------------------------

namespace {
constexpr std::size_t kRndSortInitial = 64;
constexpr std::size_t kRndSortGrowth = 32;
}  // namespace

UIDepthSortRenderer::UIDepthSortRenderer(mgfx::CDX9GraphicsDevice* device)
    : UIRendererBase(device) {
    entries.reserve(kRndSortInitial);
}

void UIDepthSortRenderer::push(UINode* node) {
    if (node->getKind() == UI_KIND_NODE) return;  // plain nodes draw nothing
    if (entries.size() == entries.capacity()) entries.reserve(entries.capacity() + kRndSortGrowth);
    entries.push_back({node, count});
    ++count;
}

void UIDepthSortRenderer::flush() {
    entries.resize(static_cast<std::size_t>(count));
    // Far first; equal depths keep their submission (tree) order through the index.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const float za = rndSortDepth(a.node);
        const float zb = rndSortDepth(b.node);
        if (za != zb) return za > zb;
        return a.index < b.index;
    });
    for (const Entry& entry : entries) {
        entry.node->draw(this);
        rndPointAt(entry.node);
    }
}

}  // namespace vantor
