// The fan node: a textured disc or circular sector, one image of an image or image-list style
// drawn with one triangle-fan primitive. Its shape is a radius, a segment count, a start angle
// and a sweep of which a fraction is drawn (a gauge). The primitive is rebuilt on the next update
// after the settings change. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ui/image/ui_texture_ref.h"
#include "ui/node/ui_node.h"
#include "ui/style/ui_style.h"

namespace mgfx {
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {

class VNPrimFan2D;

// A fan's settings, copied whole; a default record holds the defaults. Angles are radians.
struct UIFanSettings {
    float offsetUV[2] = {0.0f, 0.0f};  // "offset_uv": added to the texture offset, in texels
    std::int32_t imageNo = 0;          // "image_no"
    bool dropShadow = false;           // "drop_shadow"
    bool maskFlag = false;             // "mask_flag"
    std::int32_t alphaBlend = 0;       // "alpha_blend"; 0: the style's
    bool texMinLinear = false;         // "tex_min_linear"; kept, not applied
    bool texMagLinear = false;         // "tex_mag_linear"; kept, not applied
    std::int32_t addressU = 1;         // "tex_address_wrap_u": 0 wrap, 1 clamp; kept, not applied
    std::int32_t addressV = 1;         // "tex_address_wrap_v"
    std::string shader;                // "shader": a name of the shader list
    float scaleTexW = 1.0f;            // "scale_tex_w"; kept, not used
    float scaleTexH = 1.0f;            // "scale_tex_h"; kept, not used
    float scaleTexWRev = 1.0f;         // "scale_tex_w_rev": places the centre in the image
    float scaleTexHRev = 1.0f;         // "scale_tex_h_rev"
    float radius = 100.0f;             // "radius", screen units
    std::int32_t divSize = 64;         // "div_size": segments
    float baseAngle = 0.0f;            // "base_angle" (degrees in the file)
    float fanAngle = 6.2831855f;       // "fan_angle": the full sweep (degrees in the file)
    float fanAngleRatio = 1.0f;        // "fan_angle_ratio": the part of the sweep drawn
    const UIStyleImageInterface* style = nullptr;  // "style"; not owned
};

class UIFan : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIFan* create(UIDataBase* database);

    explicit UIFan(UIDataBase* database);
    ~UIFan() override;

    void copyFrom(const UINode* source) override;
    void update(float dt) override;
    void draw(UIRendererBase* renderer) override;
    void updatePrimitive() override;
    std::int32_t getKind() const override { return UI_KIND_FAN; }
    UIFan* asFan() override { return this; }
    void applyTemplate(const UINode* source) override;
    bool readXml(UIDataBase* database, const tinyxml2::XMLElement* element) override;
    std::int32_t getAlphaBlend() const override { return m_settings.alphaBlend; }

    // Stores a copy, takes the style's texture for the image (loaded synchronously when the
    // file or index changed) and marks the primitive for rebuilding. Every setter ends here.
    void applySettings(const UIFanSettings& settings);
    const UIFanSettings& getSettings() const { return m_settings; }
    // Nothing when both equal the current offset.
    void setOffsetUV(float u, float v);
    // Stored unchecked.
    void setImageNo(std::int32_t imageNo);

    // Rebuilds the primitive when the settings changed and a style and texture are there.
    void rebuildPrimitive();

    VNPrimFan2D* getPrimitive() const { return m_primitive; }
    const UITextureRef& getTextureRef() const { return m_texture; }
    bool isPrimitiveDirty() const { return m_primitiveDirty; }

private:
    bool m_primitiveDirty = false;
    VNPrimFan2D* m_primitive = nullptr;
    mgfx::IMemoryAllocator* m_primitiveHeap = nullptr;
    UITextureRef m_texture;
    UIFanSettings m_settings;
};

}  // namespace vantor
