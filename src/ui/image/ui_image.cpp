// The image node: parameters, texture resolution, size copies, primitive rebuild and draw.
#include "ui/image/ui_image.h"

#include <strings.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/memory/memory_allocator.h"
#include "ui/node/dollmake_xml.h"
#include "gfx/device/device_resources.h"
#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_nine_slice.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_enums.h"
#include "ui/node/ui_xml_values.h"
#include "ui/render/ui_traversers.h"

namespace vantor {
namespace {

// Turns a style's picture into a drawable 2D primitive. Parameters come from XML, setters or a
// size source and pass through setImageParams, which resolves the texture and marks the primitive
// dirty. The update step then rebuilds the primitive once the texture is ready, and draw only sets
// colours, render states and the matrix on what was built. The three primitive pointers are
// alternatives, with at most one set at a time. Code that changes m_params directly must call
// setImageParams afterwards, or the old geometry stays in use.
constexpr const char kImageDefaultStyle[] = "default_image";

// The resource key of a texture name: folder (through the last '/') and base name (up to the
// first '.' after it).
std::string imageTextureKey(const std::string& name) {
    std::string text = name;
    std::replace(text.begin(), text.end(), '\\', '/');
    const std::size_t slash = text.find_last_of('/');
    const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    // The search starts after the last slash so that dots in folder names survive: "a.b\c.d.e"
    // becomes "a.b/c".
    const std::size_t dot = text.find('.', baseStart);
    return dot == std::string::npos ? text : text.substr(0, dot);
}

// ---- attribute forms shared with the style files ----------------------------------------

std::uint32_t imageColorWord(const UIStyleColor& c) {
    // Red lands in the lowest byte and alpha in the highest, so the colour 200, 100, 50, 255 packs
    // to 0xFF3264C8.
    return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16 |
           std::uint32_t{c.a} << 24;
}

}  // namespace

UIImage* UIImage::create(UIDataBase* database) { return createNode<UIImage>(database); }

UIImage::UIImage(UIDataBase* database) : UINode(database) {}

UIImage::~UIImage() { freePrimitives(); }

void UIImage::copyFrom(const UINode* source) {
    UINode::copyFrom(source);
    if (source == nullptr || source == this) return;
    const UIImage* other = const_cast<UINode*>(source)->asImage();
    if (other == nullptr) return;
    m_params = other->m_params;
    // The copied pointers may still name images in the source's tree. They are only kept if
    // syncSizeToSources finds them among this node's own ancestors.
    m_widthSource = other->m_widthSource;
    m_heightSource = other->m_heightSource;
}

void UIImage::applyTemplate(const UINode* source) {
    UINode::applyTemplate(source);
    // Sends the node's own parameters through setImageParams so that the texture, size limits and
    // size sources are worked out for this node and the primitive is marked for rebuilding.
    setImageParams(m_params);
}

// ---- reading --------------------------------------------------------------------------------

bool UIImage::readXml(UIDataBase* database, const tinyxml2::XMLElement* element) {
    const bool ok = UINode::readXml(database, element);
    if (element == nullptr) return ok;
    if (database == nullptr) database = getDatabase();
    // A copied node already carries its size, filter and clamp values, so the style's defaults
    // must not overwrite them below. Attributes present on the element still apply.
    const bool copied = (m_flags & UI_FLAG_COPIED) != 0;
    // Works on a copy that starts from the current values, so absent attributes leave them alone
    // and setImageParams runs once, at the end.
    UIImageParams p = m_params;

    if (const char* name = element->Attribute("style"); name != nullptr && database != nullptr) {
        // Single-image styles win over image lists of the same name. If neither has the name, the
        // style already in place stays.
        const UIStyleImageInterface* found = database->findImageStyle(name);
        if (found == nullptr) found = database->findImageListStyle(name);
        if (found != nullptr) p.style = found;
    }
    if (p.style == nullptr && database != nullptr)
        p.style = database->findImageStyle(kImageDefaultStyle);
    const UIStyleImageInterface* style = p.style;

    uiReadInt(element, "image_no", p.imageNo);
    // A number past the style's last picture falls back to picture 0. With a highest number of 7,
    // 8 becomes 0 while 7 is kept.
    if (style != nullptr && p.imageNo > style->getMaxImageNo()) p.imageNo = 0;
    const std::int32_t no = p.imageNo;

    // The style's cell size goes in before the size attributes are read, so that an explicit size
    // wins over it.
    if (!copied && style != nullptr) {
        const UIStyleRect rect = style->getUvwh(no);
        p.width = rect.z;
        p.height = rect.w;
    }
    uiReadFloat(element, "size_w", p.width);
    uiReadFloat(element, "size_h", p.height);

    uiReadBool(element, "parent_size_copy_w", p.copyParentWidth);
    uiReadBool(element, "parent_size_copy_h", p.copyParentHeight);
    uiReadFloat(element, "size_copy_w_offset", p.copiedWidthOffset);
    uiReadFloat(element, "size_copy_h_offset", p.copiedHeightOffset);
    // The combined attribute takes the single values just read as its defaults, so it has the last
    // word when both forms are present. The size attributes work the same way.
    const Vector4 offsets = readXmlVector3(
        element, "size_copy_wh_offset", Vector4{p.copiedWidthOffset, p.copiedHeightOffset, 0, 0});
    p.copiedWidthOffset = offsets.x;
    p.copiedHeightOffset = offsets.y;
    const Vector4 size = readXmlVector3(element, "size_wh", Vector4{p.width, p.height, 0, 0});
    p.width = size.x;
    p.height = size.y;

    const Vector4 uvwh =
        readXmlVector4(element, "offset_uvwh",
                       Vector4{p.offsetUvwh.x, p.offsetUvwh.y, p.offsetUvwh.z, p.offsetUvwh.w});
    p.offsetUvwh = UIStyleRect{uvwh.x, uvwh.y, uvwh.z, uvwh.w};
    uiReadFloat(element, "flick_time", p.flickTime);
    uiReadBool(element, "drop_shadow", p.dropShadow);
    uiReadBool(element, "mask_flag", p.maskFlag);

    if (!copied && style != nullptr) {
        p.texMinLinear = style->isTexMinLinear(no) == 1;
        p.texMagLinear = style->isTexMagLinear(no) == 1;
    }
    uiReadBool(element, "tex_min_linear", p.texMinLinear);
    uiReadBool(element, "tex_mag_linear", p.texMagLinear);

    if (!copied && style != nullptr) {
        p.uClamp = style->isUClamp(no);
        p.vClamp = style->isVClamp(no);
    }
    // The attribute speaks of wrapping but the parameter stores clamping, so the value is
    // inverted. Testing for the attribute first keeps the style's clamp value when it is absent;
    // the initial false would otherwise turn into a clamp.
    bool wrap = false;
    if (element->Attribute("tex_address_wrap_u") != nullptr) {
        uiReadBool(element, "tex_address_wrap_u", wrap);
        p.uClamp = wrap ? 0 : 1;
    }
    if (element->Attribute("tex_address_wrap_v") != nullptr) {
        uiReadBool(element, "tex_address_wrap_v", wrap);
        p.vClamp = wrap ? 0 : 1;
    }

    const char* blend = element->Attribute("alpha_blend");
    // Without the attribute, the current mode goes through its name and back, so both cases use
    // the same lookup.
    p.alphaBlend = uiAlphaBlendByName(blend != nullptr ? blend : uiAlphaBlendName(p.alphaBlend));

    if (const char* shader = element->Attribute("shader")) p.shader = shader;
    uiReadFloat(element, "scale_w", p.scaleW);
    uiReadFloat(element, "scale_h", p.scaleH);
    uiReadFloat(element, "scale_tex_w", p.scaleTexW);
    uiReadFloat(element, "scale_tex_h", p.scaleTexH);
    uiReadFloat(element, "scale_tex_w_rev", p.scaleTexWRev);
    uiReadFloat(element, "scale_tex_h_rev", p.scaleTexHRev);
    uiReadFloat(element, "bold_size", p.boldSize);
    uiReadStyleColor(element, "bold_color", p.boldColor);

    setImageParams(p);
    return ok;
}

// ---- parameters -----------------------------------------------------------------------------

void UIImage::setImageParams(const UIImageParams& params) {
    // Setters change m_params and then pass it in, so the copy is skipped when the argument is the
    // member itself.
    if (&params != &m_params) m_params = params;
    const UIStyleImageInterface* style = m_params.style;
    const std::int32_t no = m_params.imageNo;

    if (style != nullptr) {
        const std::string& name = style->getTextureName(no);
        const std::int32_t index = style->getTextureIndex(no);
        // Keeps the current reference when the handle, index and key all match. The key ignores
        // case, slash direction and extension, so "UI\Z64_field.v9t" and "ui/z64_field" count as
        // the same texture and moving between pictures in it acquires nothing.
        const bool same = m_texture.getHandle() != nullptr && index == m_texture.getIndex() &&
                          strcasecmp(imageTextureKey(name).c_str(),
                                     imageTextureKey(m_texture.getName()).c_str()) == 0;
        if (!same) {
            m_texture = UITextureRef::acquire(name.c_str(), index);
            if (m_texture.getHandle() != nullptr) setFlagBits(UI_FLAG_TEXTURE_LOADED, true);
        }
    }

    // A negative size asks for the texture's own size, so this has to come after the texture is
    // resolved: -1 with a texture 256 wide gives 256.
    if (m_params.width < 0.0f) m_params.width = static_cast<float>(m_texture.getWidth());
    if (m_params.height < 0.0f) m_params.height = static_cast<float>(m_texture.getHeight());
    m_primitiveDirty = true;

    // Only records which image to follow; the size itself is taken over later, in
    // syncSizeToSources. A source set earlier is not cleared here when its flag is off.
    if (m_params.copyParentWidth || m_params.copyParentHeight) {
        UINode* ancestor = findAncestorByKind(UI_KIND_IMAGE);
        if (UIImage* image = ancestor != nullptr ? ancestor->asImage() : nullptr) {
            if (m_params.copyParentWidth) m_widthSource = image;
            if (m_params.copyParentHeight) m_heightSource = image;
        }
    }

    // The frame must have room for both edge margins. With left and right margins of 16, a width
    // of 20 is raised to 32.
    if (style != nullptr) {
        m_params.width = std::max(m_params.width, getMinWidth());
        m_params.height = std::max(m_params.height, getMinHeight());
    }
}

// The number goes to the style as given, without a range check, so callers must keep it within the
// style's pictures. Without resize the node keeps its present size and only the source cell
// changes.
void UIImage::setImageNo(std::int32_t imageNo, bool resize) {
    m_params.imageNo = imageNo;
    if (resize && m_params.style != nullptr) {
        const UIStyleRect rect = m_params.style->getUvwh(imageNo);
        m_params.width = rect.z;
        m_params.height = rect.w;
    }
    setImageParams(m_params);
}

void UIImage::setWidth(float width) {
    // Limiting before comparing lets a request below the minimum return early when the node is
    // already at that minimum, without marking the primitive dirty.
    width = std::max(width, getMinWidth());
    if (width == m_params.width) return;
    m_params.width = width;
    setImageParams(m_params);
}

void UIImage::setHeight(float height) {
    height = std::max(height, getMinHeight());
    if (height == m_params.height) return;
    m_params.height = height;
    setImageParams(m_params);
}

void UIImage::setOffsetUvwh(const UIStyleRect& offset) {
    const UIStyleRect& o = m_params.offsetUvwh;
    // An unchanged offset returns here, so setting the same value on each frame does not cause a
    // rebuild.
    if (o.x == offset.x && o.y == offset.y && o.z == offset.z && o.w == offset.w) return;
    m_params.offsetUvwh = offset;
    setImageParams(m_params);
}

namespace {

// One body for the six scale setters, with the field chosen by member pointer. An equal value
// returns before setImageParams and so leaves the primitive as it is.
template <class Image>
void imageSetScale(Image& image, float UIImageParams::*field, float value) {
    UIImageParams params = image.getImageParams();
    if (params.*field == value) return;
    params.*field = value;
    image.setImageParams(params);
}

}  // namespace

void UIImage::setScaleW(float value) { imageSetScale(*this, &UIImageParams::scaleW, value); }
void UIImage::setScaleH(float value) { imageSetScale(*this, &UIImageParams::scaleH, value); }
void UIImage::setScaleTexW(float value) { imageSetScale(*this, &UIImageParams::scaleTexW, value); }
void UIImage::setScaleTexH(float value) { imageSetScale(*this, &UIImageParams::scaleTexH, value); }
void UIImage::setScaleTexWRev(float value) {
    imageSetScale(*this, &UIImageParams::scaleTexWRev, value);
}
void UIImage::setScaleTexHRev(float value) {
    imageSetScale(*this, &UIImageParams::scaleTexHRev, value);
}

// ---- textures and primitives -------------------------------------------------------------

void UIImage::loadTexture() {
    const UIStyleImageInterface* style = m_params.style;
    if (style != nullptr) {
        const std::int32_t no = m_params.imageNo;
        m_texture =
            UITextureRef::acquire(style->getTextureName(no).c_str(), style->getTextureIndex(no));
    }
    setFlagBits(UI_FLAG_TEXTURE_RELEASED, false);
    setFlagBits(UI_FLAG_TEXTURE_LOADED, true);
}

void UIImage::releaseTexture() {
    m_texture.clear();
    setFlagBits(UI_FLAG_TEXTURE_LOADED, false);
    setFlagBits(UI_FLAG_TEXTURE_RELEASED, true);
}

void UIImage::freePrimitives() {
    // Each primitive goes back to the heap it was created from. The pointers are cleared
    // afterwards because getPrimitive picks the first one that is not null.
    defaultHeapDestroy(m_sprite, m_primitiveHeap);
    defaultHeapDestroy(m_wrap, m_primitiveHeap);
    defaultHeapDestroy(m_stretch, m_primitiveHeap);
    m_sprite = nullptr;
    m_wrap = nullptr;
    m_stretch = nullptr;
    m_primitiveDirty = true;
}

void UIImage::rebuildPrimitive() {
    const UIStyleImageInterface* style = m_params.style;
    // Returning here leaves the dirty flag set, so a texture that is not ready yet is simply tried
    // again on the next update.
    if (style == nullptr || !m_primitiveDirty || !m_texture.isReady()) return;
    const float texW = static_cast<float>(m_texture.getWidth());
    const float texH = static_cast<float>(m_texture.getHeight());
    if (texW <= 0.0f || texH <= 0.0f) return;
    m_primitiveDirty = false;

    const std::int32_t no = m_params.imageNo;
    const UIStyleRect r = style->getUvwh(no);
    const UIStyleRect e = style->getEdgeMargin(no);
    const UIStyleRect& o = m_params.offsetUvwh;
    // The offset widens or narrows the source cell. If the result is negative, the whole texture
    // extent is used: a cell of 48 with an offset of -60 gives -12 and so the texture's width.
    float w = r.z + o.z;
    float h = r.w + o.w;
    if (w < 0.0f) w = texW;
    if (h < 0.0f) h = texH;

    // A texture scale below 1 keeps the left (top) part, a reversed one the right (bottom).
    const float rw = m_params.scaleTexWRev, rh = m_params.scaleTexHRev;
    const float sw = m_params.scaleTexW, sh = m_params.scaleTexH;
    // For a cell 64 wide, a plain scale of 0.5 starts at 0 and takes 32, the left half. A reversed
    // scale of 0.5 starts at 32 and takes 32, the right half. With both at 0.5 it starts at 32 and
    // takes 16.
    const float leftCut = (1.0f - rw) * w;
    const float topCut = (1.0f - rh) * h;
    const float u = r.x + o.x + leftCut;
    const float v = r.y + o.y + topCut;
    const float cutW = rw * sw * w;
    const float cutH = rh * sh * h;

    const std::int32_t kind = style->getPrimType(no);
    mgfx::S_DX9_GD_TEXTURE* texture = m_texture.getTexture();
    if (kind == 0) {
        if (m_sprite == nullptr) {
            freePrimitives();
            // freePrimitives has just set the dirty flag again, so it is cleared a second time
            // here. Otherwise the primitive would be rebuilt on the next update for no reason.
            m_primitiveDirty = false;
            m_sprite = defaultHeapNew<VNPrimSprite2D>(m_primitiveHeap);
            if (m_sprite == nullptr) return;
        }
        m_sprite->setTexture(texture);
        m_sprite->setShaderName(m_params.shader.c_str());
        // Texture coordinates are fractions of the texture: a cell starting at 64 in a texture 256
        // wide begins at 0.25.
        m_sprite->setUV(u / texW, v / texH, (u + cutW) / texW, (v + cutH) / texH);
        // The rectangle is moved and shrunk together with the source cell, so a partly shown
        // picture is cut off and not squeezed. This is what lets the texture scales work as
        // gauges.
        m_sprite->setRect(leftCut, topCut, 0.0f, m_params.scaleW * sw * rw * (m_params.width + o.z),
                          m_params.scaleH * sh * rh * (m_params.height + o.w));
    } else {
        VNPrim9Slice2D* slice = nullptr;
        // Type 1 repeats through the wrap primitive, and any other non-zero type uses the stretch
        // one.
        if (kind == 1) {
            if (m_wrap == nullptr) {
                freePrimitives();
                m_primitiveDirty = false;
                m_wrap = defaultHeapNew<VNPrim9Wrap2D>(m_primitiveHeap);
            }
            slice = m_wrap;
        } else {
            if (m_stretch == nullptr) {
                freePrimitives();
                m_primitiveDirty = false;
                m_stretch = defaultHeapNew<VNPrim9Stretch2D>(m_primitiveHeap);
            }
            slice = m_stretch;
        }
        if (slice == nullptr) return;
        slice->release();
        slice->setSource(u, v, cutW, cutH, e.x, e.y, e.z, e.w, texture);
        // The rectangle offset adds no size to a nine-slice frame.
        slice->setWidth(m_params.scaleW * m_params.width * sw * rw);
        slice->setHeight(m_params.scaleH * m_params.height * sh * rh);
        // freePrimitives ran before either kind was created, so a non-null m_wrap means that slice
        // points to it.
        if (m_wrap != nullptr)
            m_wrap->rebuild();
        else
            m_stretch->rebuild();
    }
    VNPrimBase2D* primitive = getPrimitive();
    // Filters and address modes are written only during a rebuild, so a change to them takes
    // effect through the dirty flag.
    primitive->minFilter = m_params.texMinLinear ? 1 : 0;
    primitive->magFilter = m_params.texMagLinear ? 1 : 0;
    primitive->addressU = m_params.uClamp;
    primitive->addressV = m_params.vClamp;
}

void UIImage::updatePrimitive() { rebuildPrimitive(); }

// ---- per frame --------------------------------------------------------------------------------

void UIImage::update(float dt) {
    const UIStyleImageInterface* style = m_params.style;
    if (m_params.flickTime > 0.0f && style != nullptr) {
        m_params.flickElapsed += dt;
        // The timer restarts from zero and drops any excess, with at most one step per call. With
        // a flick time of 0.1 and steps of 0.06, the second call reaches 0.12 and moves on.
        if (m_params.flickElapsed > m_params.flickTime) {
            m_params.flickElapsed = 0.0f;
            // Read as unsigned, a negative number becomes very large and so wraps to picture 0.
            // With a highest number of 7, 6 goes to 7 and 7 goes to 0.
            const std::int64_t current = static_cast<std::uint32_t>(m_params.imageNo);
            m_params.imageNo = current < style->getMaxImageNo() ? m_params.imageNo + 1 : 0;
            const UIStyleRect rect = style->getUvwh(m_params.imageNo);
            m_params.width = rect.z;
            m_params.height = rect.w;
            setImageParams(m_params);
        }
    }
    // Runs after the flick step, so a picture changed in this call already has its geometry when
    // it is drawn.
    rebuildPrimitive();
}

void UIImage::draw(UIRendererBase* renderer) {
    const UIStyleImageInterface* style = m_params.style;
    VNPrimBase2D* primitive = getPrimitive();
    // Draw never builds geometry: until an update or updatePrimitive has made a primitive, nothing
    // is drawn.
    if (style == nullptr || primitive == nullptr || !m_texture.isReady()) return;
    const std::int32_t no = m_params.imageNo;

    const UIStyleColor styleColor = style->getColor(no);
    const UIColor& world = getWorldColor();
    // Multiplies the style's colour by the node's world colour, where 255 leaves a channel
    // unchanged. For example, 200 * 128 / 255 is cut down to 100.
    const UIStyleColor color{static_cast<std::uint8_t>(styleColor.r * world.r / 255),
                             static_cast<std::uint8_t>(styleColor.g * world.g / 255),
                             static_cast<std::uint8_t>(styleColor.b * world.b / 255),
                             static_cast<std::uint8_t>(styleColor.a * world.a / 255)};
    primitive->setVertexColor(imageColorWord(color));

    // A node blend mode of 0 defers to the style's mode for this picture. A non-zero override on
    // the renderer then replaces either of them.
    const std::int32_t blend =
        m_params.alphaBlend != 0 ? m_params.alphaBlend : style->getAlphaBlend(no);
    std::uint32_t word = uiAlphaBlendToWord(blend);
    if (renderer != nullptr && renderer->blendOverride != 0) word = renderer->blendOverride;
    primitive->setBlendMode(word);

    const std::int32_t cull = getEffectiveCullMode();
    // Modes 0 and 1 both become 1, while 2 and 3 pass through. Any other value leaves the
    // primitive's earlier mode in place.
    if (cull == 0 || cull == 1)
        primitive->setCullMode(1);
    else if (cull == 2 || cull == 3)
        primitive->setCullMode(cull);

    primitive->dropShadow = m_params.dropShadow;
    primitive->boldSize = m_params.boldSize;
    primitive->setBoldColor(imageColorWord(m_params.boldColor));
    primitive->maskFlag = m_params.maskFlag;
    std::memcpy(primitive->worldMatrix, getWorldMatrix().data(), sizeof primitive->worldMatrix);

    // A fully transparent image has its states set but issues no draw.
    if (color.a > 0 && renderer != nullptr) primitive->draw(renderer->device);
}

// ---- sizes ----------------------------------------------------------------------------------

void UIImage::updateLocalMatrix() {
    UINode::updateLocalMatrix();
    // Following the source here lets a later resize of the parent image reach this node whenever
    // its local matrix is updated.
    syncSizeToSources();
}

// Compares addresses without reading through the image pointer, so it can be asked about an image
// that has since been deleted.
bool UIImage::isAncestorImage(const UIImage* image) const {
    for (const UINode* node = getParent(); node != nullptr; node = node->getParent())
        if (node == image) return true;
    return false;
}

void UIImage::syncSizeToSources() {
    // A source that is no longer above this node (moved away, perhaps deleted since, or copied
    // from another tree) is dropped rather than read.
    if (m_widthSource != nullptr && !isAncestorImage(m_widthSource)) m_widthSource = nullptr;
    if (m_heightSource != nullptr && !isAncestorImage(m_heightSource)) m_heightSource = nullptr;
    if (m_widthSource == nullptr && m_heightSource == nullptr) return;
    UIImageParams p = m_params;
    if (m_widthSource != nullptr) {
        const UIImageParams& s = m_widthSource->getImageParams();
        // Takes the source's scaled width, as its getWidth gives it, plus this node's offset. A
        // source 100 wide with a rectangle offset of 10, a scale of 2 and a copy offset of -20
        // gives 110 * 2 - 20 = 200. This node's own scales go to 1 so that the copied size is not
        // scaled again.
        p.width = (s.width + s.offsetUvwh.z) * s.scaleW + p.copiedWidthOffset;
        p.scaleW = p.scaleTexW = p.scaleTexWRev = 1.0f;
    }
    if (m_heightSource != nullptr) {
        const UIImageParams& s = m_heightSource->getImageParams();
        p.height = (s.height + s.offsetUvwh.w) * s.scaleH + p.copiedHeightOffset;
        p.scaleH = p.scaleTexH = p.scaleTexHRev = 1.0f;
    }
    const UIImageParams& c = m_params;
    // A scale reset alone also needs the primitive rebuilt.
    if (p.width == c.width && p.height == c.height && p.scaleW == c.scaleW &&
        p.scaleTexW == c.scaleTexW && p.scaleTexWRev == c.scaleTexWRev && p.scaleH == c.scaleH &&
        p.scaleTexH == c.scaleTexH && p.scaleTexHRev == c.scaleTexHRev)
        return;
    setImageParams(p);
}

float UIImage::getWidth() const {
    // Includes the rectangle offset and the node scale but not the texture scales, so a gauge that
    // is half cut away still reports its full width.
    return (m_params.width + m_params.offsetUvwh.z) * m_params.scaleW;
}

float UIImage::getHeight() const {
    return (m_params.height + m_params.offsetUvwh.w) * m_params.scaleH;
}

float UIImage::getMinWidth() const {
    if (m_params.style == nullptr) return 0.0f;
    const UIStyleRect e = m_params.style->getEdgeMargin(m_params.imageNo);
    // Left and right margins together are the narrowest frame that fits both edges. Without a
    // style there is no minimum, and the result is 0.
    return e.x + e.z;
}

float UIImage::getMinHeight() const {
    if (m_params.style == nullptr) return 0.0f;
    const UIStyleRect e = m_params.style->getEdgeMargin(m_params.imageNo);
    return e.y + e.w;
}

VNPrimBase2D* UIImage::getPrimitive() const {
    if (m_sprite != nullptr) return m_sprite;
    if (m_wrap != nullptr) return m_wrap;
    // Null when nothing has been built yet, which draw checks for.
    return m_stretch;
}

}  // namespace vantor
