// The fan node: settings, reading, texture resolution, primitive rebuild and draw.
#include "ui/kinds/ui_fan.h"

#include <strings.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/memory/memory_allocator.h"
#include "ui/node/dollmake_xml.h"
#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_enums.h"
#include "ui/node/ui_xml_values.h"
#include "ui/render/ui_traversers.h"

namespace vantor {
namespace {

// Texture requests go to the last loading channel with the default heap.
constexpr const char kFanDefaultStyle[] = "default_image";
// Pi / 180: 90 degrees in the file become about 1.5708.
constexpr float kFanDegreesToRadians = 0.017453292f;
// More segments than the vertex pool holds could never be drawn.
constexpr std::int32_t kFanMaxSegments =
    static_cast<std::int32_t>(VNPrim2DVertexPool::kCapacity) - 1;

// The file name of a texture path without its folders.
std::string fanBareFileName(const std::string& path) {
    // Either kind of slash ends a folder, so "ui\a/b.v9t" gives "b.v9t". A path without one is
    // returned whole.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A missing attribute leaves the value alone, so a default or copied angle survives. Text without
// a number reads as 0.
void fanReadDegrees(const tinyxml2::XMLElement* element, const char* name, float& radians) {
    if (const char* text = element->Attribute(name))
        radians = std::strtof(text, nullptr) * kFanDegreesToRadians;
}

// A present wrap attribute gives 0 (wrap) unless its text is "false", which gives 1 (clamp).
void fanReadAddress(const tinyxml2::XMLElement* element, const char* name, std::int32_t& mode) {
    // The comparison ignores case, so "FALSE" clamps as well, and an empty text wraps.
    if (const char* text = element->Attribute(name)) mode = strcasecmp(text, "false") != 0 ? 0 : 1;
}

// The division truncates: 128 x 128 = 16384 gives 64. A factor of 255 leaves the other one
// unchanged.
std::uint8_t fanMultiplyByte(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::uint32_t{a} * std::uint32_t{b} / 255u);
}

}  // namespace

UIFan* UIFan::create(UIDataBase* database) { return createNode<UIFan>(database); }

UIFan::UIFan(UIDataBase* database) : UINode(database) {}

// The primitive is destroyed with the heap member that was passed along when it was made. Both are
// null if nothing was ever built.
UIFan::~UIFan() { defaultHeapDestroy(m_primitive, m_primitiveHeap); }

// Only the settings are taken over. The texture reference, the primitive and the dirty flag stay
// as they were until applySettings runs.
void UIFan::copyFrom(const UINode* source) {
    UINode::copyFrom(source);
    if (source == nullptr || source == this) return;
    // asFan() is not const, hence the cast; the source is only read. When it gives null, the fan's
    // own settings stay untouched.
    const UIFan* other = const_cast<UINode*>(source)->asFan();
    if (other != nullptr) m_settings = other->m_settings;
}

void UIFan::applyTemplate(const UINode* source) {
    UINode::applyTemplate(source);
    // Handing over the node's own record skips the copy but still resolves the texture and marks
    // the primitive for rebuilding.
    applySettings(m_settings);
}

// ---- reading --------------------------------------------------------------------------------

bool UIFan::readXml(UIDataBase* database, const tinyxml2::XMLElement* element) {
    const bool ok = UINode::readXml(database, element);
    if (element == nullptr) return ok;
    if (database == nullptr) database = getDatabase();
    const bool copied = (m_flags & UI_FLAG_COPIED) != 0;
    // Attributes are laid over a local copy of the current settings, and applySettings gets the
    // finished record once. The texture is therefore looked up for the final style and image
    // number, not for a state in between.
    UIFanSettings s = m_settings;

    // A named style that is not found keeps the current one (a copy's); only a fan without any
    // style falls back to the default.
    if (const char* name = element->Attribute("style"); name != nullptr && database != nullptr) {
        // Single-image styles are searched first, so they win when a list has the same name.
        const UIStyleImageInterface* found = database->findImageStyle(name);
        if (found == nullptr) found = database->findImageListStyle(name);
        if (found != nullptr) s.style = found;
    }
    if (s.style == nullptr && database != nullptr)
        s.style = database->findImageStyle(kFanDefaultStyle);
    const UIStyleImageInterface* style = s.style;

    uiReadInt(element, "image_no", s.imageNo);
    // The limit comes from the style, so the style must be settled first. In a list of four images
    // the highest number is 3, and image_no="5" falls back to 0.
    if (style != nullptr && s.imageNo > style->getMaxImageNo()) s.imageNo = 0;
    const std::int32_t no = s.imageNo;

    // The current offset serves as the default per component: "7" read over (2, 3) gives (7, 3).
    const Vector4 offset =
        readXmlVector3(element, "offset_uv", Vector4{s.offsetUV[0], s.offsetUV[1], 0.0f, 0.0f});
    s.offsetUV[0] = offset.x;
    s.offsetUV[1] = offset.y;
    uiReadBool(element, "drop_shadow", s.dropShadow);
    uiReadBool(element, "mask_flag", s.maskFlag);

    // A copy keeps the filter and address modes of its source; another fan starts from the
    // style's. This must come before the attributes below, which override either.
    if (!copied && style != nullptr) {
        s.texMinLinear = style->isTexMinLinear(no) == 1;
        s.texMagLinear = style->isTexMagLinear(no) == 1;
        s.addressU = style->isUClamp(no);
        s.addressV = style->isVClamp(no);
    }
    uiReadBool(element, "tex_min_linear", s.texMinLinear);
    uiReadBool(element, "tex_mag_linear", s.texMagLinear);
    fanReadAddress(element, "tex_address_wrap_u", s.addressU);
    fanReadAddress(element, "tex_address_wrap_v", s.addressV);

    const char* blend = element->Attribute("alpha_blend");
    // Without the attribute the current value is turned into its name and back, so both cases pass
    // through the same lookup.
    s.alphaBlend = uiAlphaBlendByName(blend != nullptr ? blend : uiAlphaBlendName(s.alphaBlend));
    if (const char* shader = element->Attribute("shader")) s.shader = shader;
    uiReadFloat(element, "scale_tex_w", s.scaleTexW);
    uiReadFloat(element, "scale_tex_h", s.scaleTexH);
    uiReadFloat(element, "scale_tex_w_rev", s.scaleTexWRev);
    uiReadFloat(element, "scale_tex_h_rev", s.scaleTexHRev);
    uiReadFloat(element, "radius", s.radius);
    uiReadInt(element, "div_size", s.divSize);
    fanReadDegrees(element, "base_angle", s.baseAngle);
    fanReadDegrees(element, "fan_angle", s.fanAngle);
    uiReadFloat(element, "fan_angle_ratio", s.fanAngleRatio);

    // The settings are applied even when the base class reported a failure; its result is only
    // passed on.
    applySettings(s);
    return ok;
}

// ---- settings -------------------------------------------------------------------------------

void UIFan::applySettings(const UIFanSettings& settings) {
    // The setters and applyTemplate pass m_settings itself, which needs no copying.
    if (&settings != &m_settings) m_settings = settings;
    if (const UIStyleImageInterface* style = m_settings.style) {
        const std::int32_t no = m_settings.imageNo;
        const std::string& path = style->getTextureName(no);
        const std::int32_t index = style->getTextureIndex(no);
        const std::string bare = fanBareFileName(path);
        // File names resolve case-insensitively, so the comparison does too.
        const bool same =
            index == m_texture.getIndex() &&
            strcasecmp(fanBareFileName(m_texture.getName()).c_str(), bare.c_str()) == 0;
        // A change that touches neither file nor index, such as a new offset, keeps the reference
        // and avoids a synchronous load.
        if (!same) m_texture = UITextureRef::acquire(path.c_str(), index, bare.c_str());
    }
    m_primitiveDirty = true;
}

void UIFan::setOffsetUV(float u, float v) {
    // The comparison is exact. Leaving here keeps the dirty flag as it is, so setting the same
    // offset every frame causes no rebuild.
    if (u == m_settings.offsetUV[0] && v == m_settings.offsetUV[1]) return;
    m_settings.offsetUV[0] = u;
    m_settings.offsetUV[1] = v;
    applySettings(m_settings);
}

void UIFan::setImageNo(std::int32_t imageNo) {
    // There is no equality test here, so even the same number marks the primitive dirty.
    m_settings.imageNo = imageNo;
    applySettings(m_settings);
}

// ---- primitive --------------------------------------------------------------------------------

void UIFan::rebuildPrimitive() {
    const UIStyleImageInterface* style = m_settings.style;
    // Without a texture there is no size to map the disc onto; wait for one.
    if (!m_primitiveDirty || style == nullptr || !m_texture.isReady()) return;
    const float tw = static_cast<float>(m_texture.getWidth());
    const float th = static_cast<float>(m_texture.getHeight());
    if (tw <= 0.0f || th <= 0.0f) return;

    if (m_primitive == nullptr) {
        // Made once and reused by later rebuilds, which only set its texture, shader and shape
        // again.
        m_primitive = defaultHeapNew<VNPrimFan2D>(m_primitiveHeap);
        if (m_primitive == nullptr) return;
    }
    // Cleared only once a primitive exists. The returns above leave the flag set, so the next
    // update tries again.
    m_primitiveDirty = false;

    const UIFanSettings& s = m_settings;
    const UIStyleRect rect = style->getUvwh(s.imageNo);
    // A negative width or height stands for the whole texture: 64 x 32 for a style without a
    // rectangle on such a texture.
    const float w = rect.z < 0.0f ? tw : rect.z;
    const float h = rect.w < 0.0f ? th : rect.w;
    // A reversed scale of 1 puts the centre at 0. For a 100 x 20 rectangle, 0.5 and 0.25 give (50,
    // 15).
    const float centre[4] = {(1.0f - s.scaleTexWRev) * w, (1.0f - s.scaleTexHRev) * h, 0.0f, 0.0f};
    // In texels: a rectangle starting at x = 16 with a centre of 50 and no offset gives 66. The
    // texture size goes to setShape as well, where the radius comes on top.
    const float uStart = s.offsetUV[0] + rect.x + centre[0];
    const float vStart = s.offsetUV[1] + rect.y + centre[1];
    // A fan uses one vertex more than it has segments, for the centre, so the limit is one below
    // the pool's capacity. -5 becomes 0.
    const std::int32_t segments = std::clamp(s.divSize, 0, kFanMaxSegments);

    m_primitive->setTexture(m_texture.getTexture());
    m_primitive->setShaderName(s.shader.c_str());
    // The ratio shortens the sweep, not the start: 90 degrees at 0.5 draws 45 from the base angle.
    m_primitive->setShape(centre, s.radius, uStart, vStart, tw, th, segments, s.baseAngle,
                          s.fanAngle * s.fanAngleRatio);
}

void UIFan::update(float /*dt*/) { rebuildPrimitive(); }

void UIFan::updatePrimitive() { rebuildPrimitive(); }

// ---- draw -----------------------------------------------------------------------------------

void UIFan::draw(UIRendererBase* renderer) {
    const UIStyleImageInterface* style = m_settings.style;
    if (m_primitive == nullptr || style == nullptr) return;
    const std::int32_t no = m_settings.imageNo;

    const UIStyleColor styleColor = style->getColor(no);
    const UIColor& world = getWorldColor();
    // World (255, 255, 255, 128) times style (255, 128, 0, 255) gives (255, 128, 0, 128).
    const UIColor color{
        fanMultiplyByte(world.r, styleColor.r), fanMultiplyByte(world.g, styleColor.g),
        fanMultiplyByte(world.b, styleColor.b), fanMultiplyByte(world.a, styleColor.a)};
    m_primitive->setMaterialColor(color.word());

    // A node value of 0 defers to the style. A non-zero override of the renderer replaces either
    // one below.
    const std::int32_t blend =
        m_settings.alphaBlend != 0 ? m_settings.alphaBlend : style->getAlphaBlend(no);
    std::uint32_t word = uiAlphaBlendToWord(blend);
    if (renderer != nullptr && renderer->blendOverride != 0) word = renderer->blendOverride;
    m_primitive->setBlendMode(word);

    // 0 and 1 both set mode 1, while 2 and 3 pass through. Another value leaves the mode the
    // primitive already has.
    const std::int32_t cull = getEffectiveCullMode();
    if (cull == 0 || cull == 1)
        m_primitive->setCullMode(1);
    else if (cull == 2 || cull == 3)
        m_primitive->setCullMode(cull);

    m_primitive->dropShadow = m_settings.dropShadow;
    m_primitive->maskFlag = m_settings.maskFlag;
    // Copied on every draw, because a node can move without its primitive becoming dirty.
    std::memcpy(m_primitive->worldMatrix, getWorldMatrix().data(), sizeof m_primitive->worldMatrix);

    // With an alpha of 0 the state above is still set, but no vertices are sent.
    if (color.a != 0 && renderer != nullptr) m_primitive->draw(renderer->device);
}

}  // namespace vantor
