// Nine-slice 2D primitives: one texture region split by four margins into fixed corners, edges
// that follow the target size and a middle that fills the rest, one quad per cell. The stretch
// kind stretches edges and middle; the wrap kind repeats them as whole tiles and cuts the last.
//
// Cells lie in the primitive's own space from (0, 0) to (target width, target height); the
// world matrix places them. Every draw rewrites all vertex colours from the stored colour word
// (so each draw uploads). Without a texture a rebuild leaves the primitive empty. Game thread.
#pragma once

#include <cstdint>

#include "scene/prim2d/prim2d.h"

namespace vantor {

// What both kinds share: source, margins, target size, the rebuild mark and the colour word.
class VNPrim9Slice2D : public VNPrimQuads2D {
public:
    // One column or row: screen extent and source texel range.
    struct Span {
        float size;
        float from;
        float to;
    };

    ~VNPrim9Slice2D() override = default;

    // Source rectangle and margins in texels; colour back to white; rebuild pending.
    void setSource(float u, float v, float w, float h, float left, float top, float right,
                   float bottom, mgfx::S_DX9_GD_TEXTURE* texture);
    // At least left + right (top + bottom); rebuild pending.
    void setWidth(float w);
    void setHeight(float h);
    // Stores the colour word only; the vertices take it at the next draw.
    void setVertexColor(std::uint32_t color) override;

    float targetWidth() const { return m_targetWidth; }
    float targetHeight() const { return m_targetHeight; }
    bool isRebuildPending() const { return m_rebuildPending; }
    std::uint32_t colorWord() const { return m_color; }

protected:
    VNPrim9Slice2D() = default;

    static constexpr std::uint32_t kMaxSpans = 20000;
    // Sets every cell of the grid (after a region of rows x columns quads was made).
    void setCells(const Span* columns, std::uint32_t columnCount, const Span* rows,
                  std::uint32_t rowCount);
    // The texture's size in texels; false without a usable texture.
    bool textureSize(float& width, float& height) const;
    // Every quad takes the colour word, then the base draw.
    void drawColored(mgfx::CDX9GraphicsDevice* device);

    float m_sourceU = 0.0f;
    float m_sourceV = 0.0f;
    float m_sourceWidth = 1.0f;
    float m_sourceHeight = 1.0f;
    float m_left = 0.0f;
    float m_top = 0.0f;
    float m_right = 0.0f;
    float m_bottom = 0.0f;
    float m_targetWidth = 0.0f;
    float m_targetHeight = 0.0f;
    bool m_rebuildPending = false;
    std::uint32_t m_color = 0xFFFFFFFFu;
};

class VNPrim9Stretch2D : public VNPrim9Slice2D {
public:
    VNPrim9Stretch2D() = default;
    ~VNPrim9Stretch2D() override = default;

    void rebuild();
    // Rebuilds first when a rebuild is pending.
    void draw(mgfx::CDX9GraphicsDevice* device) override;
};

class VNPrim9Wrap2D : public VNPrim9Slice2D {
public:
    VNPrim9Wrap2D() = default;
    ~VNPrim9Wrap2D() override = default;

    // Nothing unless a rebuild is pending.
    void rebuild();
    // Draws nothing while a rebuild is pending.
    void draw(mgfx::CDX9GraphicsDevice* device) override;
};

}  // namespace vantor
