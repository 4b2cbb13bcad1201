// The image node: one image of an image or image-list style shown as a sprite or a nine-slice
// frame, with its own size, texture-rectangle offset, gauge scales, flicker through the style's
// images, bold outline and blend override. Sizes may follow image ancestors. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ui/image/ui_texture_ref.h"
#include "ui/node/ui_node.h"
#include "ui/style/ui_style.h"

namespace vantor {

class VNPrimSprite2D;
class VNPrim9Wrap2D;
class VNPrim9Stretch2D;
class VNPrimBase2D;

// An image's parameters, copied whole; a default record holds the defaults.
struct UIImageParams {
    float width = 100.0f;             // "size_w"
    float height = 100.0f;            // "size_h"
    bool copyParentWidth = false;     // "parent_size_copy_w"
    bool copyParentHeight = false;    // "parent_size_copy_h"
    float copiedWidthOffset = 0.0f;   // "size_copy_w_offset"
    float copiedHeightOffset = 0.0f;  // "size_copy_h_offset"
    UIStyleRect offsetUvwh{};         // "offset_uvwh"
    std::int32_t imageNo = 0;         // "image_no"
    float flickTime = 0.0f;           // "flick_time"; 0 off
    float flickElapsed = 0.0f;
    bool dropShadow = false;                       // "drop_shadow"
    float boldSize = 0.0f;                         // "bold_size"
    UIStyleColor boldColor{0, 0, 0, 255};          // "bold_color"
    bool maskFlag = false;                         // "mask_flag"
    std::int32_t alphaBlend = 0;                   // "alpha_blend"; 0: the style's
    bool texMinLinear = false;                     // "tex_min_linear"
    bool texMagLinear = false;                     // "tex_mag_linear"
    std::int32_t uClamp = 1;                       // "tex_address_wrap_u": 1 clamp, 0 wrap
    std::int32_t vClamp = 1;                       // "tex_address_wrap_v"
    std::string shader;                            // "shader"
    float scaleW = 1.0f;                           // "scale_w"
    float scaleH = 1.0f;                           // "scale_h"
    float scaleTexW = 1.0f;                        // "scale_tex_w"
    float scaleTexH = 1.0f;                        // "scale_tex_h"
    float scaleTexWRev = 1.0f;                     // "scale_tex_w_rev"
    float scaleTexHRev = 1.0f;                     // "scale_tex_h_rev"
    const UIStyleImageInterface* style = nullptr;  // "style"; not owned
};

class UIImage : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIImage* create(UIDataBase* database);

    explicit UIImage(UIDataBase* database);
    ~UIImage() override;

    void copyFrom(const UINode* source) override;
    void update(float dt) override;
    void draw(UIRendererBase* renderer) override;
    void updatePrimitive() override;
    std::int32_t getKind() const override { return UI_KIND_IMAGE; }
    UIImage* asImage() override { return this; }
    void applyTemplate(const UINode* source) override;
    void updateLocalMatrix() override;
    bool readXml(UIDataBase* database, const tinyxml2::XMLElement* element) override;
    std::int32_t getAlphaBlend() const override { return m_params.alphaBlend; }

    // Stores a copy and re-resolves texture, size limits and size sources; every setter ends
    // here. Loads the style's texture synchronously when the key or index changed.
    void setImageParams(const UIImageParams& params);
    const UIImageParams& getImageParams() const { return m_params; }
    // Stores the number unchecked; with resize, the size becomes the style's rectangle for it.
    void setImageNo(std::int32_t imageNo, bool resize);
    std::int32_t getImageNo() const { return m_params.imageNo; }
    // Raised to the minimum (the style's edge margins); unchanged values do nothing.
    void setWidth(float width);
    void setHeight(float height);
    void setOffsetUvwh(const UIStyleRect& offset);
    void setScaleW(float value);
    void setScaleH(float value);
    void setScaleTexW(float value);
    void setScaleTexH(float value);
    void setScaleTexWRev(float value);
    void setScaleTexHRev(float value);

    // Restores the style's texture (flag 0x40000 set, 0x80000 cleared) and drops it (the
    // reverse); the tree walks that release and restore layouts call these.
    void loadTexture();
    void releaseTexture();
    // Deletes the primitives and marks the primitive dirty.
    void freePrimitives();
    // Copies the size of the width and height sources (also run by updateLocalMatrix); a source
    // that is no longer an ancestor is dropped first.
    void syncSizeToSources();
    // Rebuilds the primitive when dirty and the texture is ready.
    void rebuildPrimitive();

    // (width + offset w) * width scale, and the same for height.
    float getWidth() const;
    float getHeight() const;
    // The style's edge-margin sums for the current image; 0 without a style.
    float getMinWidth() const;
    float getMinHeight() const;
    // The first of sprite, wrap and stretch that exists; null when none.
    VNPrimBase2D* getPrimitive() const;
    const UITextureRef& getTextureRef() const { return m_texture; }
    const UIStyleImageInterface* getStyle() const { return m_params.style; }
    UIImage* getWidthSource() const { return m_widthSource; }
    UIImage* getHeightSource() const { return m_heightSource; }
    bool isPrimitiveDirty() const { return m_primitiveDirty; }

private:
    // True when image is a parent, grandparent, ... of this node.
    bool isAncestorImage(const UIImage* image) const;

    bool m_primitiveDirty = false;
    VNPrimSprite2D* m_sprite = nullptr;
    VNPrim9Wrap2D* m_wrap = nullptr;
    VNPrim9Stretch2D* m_stretch = nullptr;
    mgfx::IMemoryAllocator* m_primitiveHeap = nullptr;
    UITextureRef m_texture;
    UIImage* m_widthSource = nullptr;
    UIImage* m_heightSource = nullptr;
    UIImageParams m_params;
};

}  // namespace vantor
