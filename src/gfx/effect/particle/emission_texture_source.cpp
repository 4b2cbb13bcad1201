// Kind 11's texture sources: binding the two textures and their description, and the two
// queries on the bound source.
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/particle/emission_shape.h"

namespace mgfx {
namespace {

// Byte offsets of the description inside a kind-11 record.
constexpr std::size_t kTextureSourceInteger = 96;
// This word picks the weights in channelWeights: 1 to 8 select a pattern and every other value
// leaves them zero.
constexpr std::size_t kTextureSourceChannelMode = 104;
constexpr std::size_t kTextureSourceFlags = 108;
// Kept as position and size, although bindTextureSources takes two corners: the third and fourth
// words are differences.
constexpr std::size_t kTextureSourceRect = 112;  // x0, y0, width, height
// Four integers followed by two floats, 24 bytes in all. The floats begin at 128 + 16 = 144, so
// the minimum and maximum below are the tail of this block, and a caller's source area replaces
// them too.
constexpr std::size_t kTextureSourceArea = 128;  // width, height, x, y, minimum, maximum
constexpr std::size_t kTextureSourceAreaBytes = 24;
constexpr std::size_t kTextureSourceMinimum = 144;
constexpr std::size_t kTextureSourceMaximum = 148;
// When set, channelWeights scales by the minimum and maximum, and sourceTransform ignores the
// area's four integers.
constexpr std::uint32_t kTextureSourceNormalise = 1u << 0;
constexpr std::uint32_t kTextureSourceOption1 = 1u << 1;

std::uint8_t* textureSourceBytes(S_EMISSION_SHAPE* shape) {
    return reinterpret_cast<std::uint8_t*>(shape);
}
const std::uint8_t* textureSourceBytes(const S_EMISSION_SHAPE* shape) {
    return reinterpret_cast<const std::uint8_t*>(shape);
}

// The words are copied out with memcpy, because the record is addressed as raw bytes and a cast to
// another pointer type would break the aliasing rules.
std::int32_t textureSourceInt(const S_EMISSION_SHAPE* shape, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, textureSourceBytes(shape) + at, sizeof v);
    return v;
}
float textureSourceFloat(const S_EMISSION_SHAPE* shape, std::size_t at) {
    float v;
    std::memcpy(&v, textureSourceBytes(shape) + at, sizeof v);
    return v;
}
// The argument's type selects the overload, and so the bit pattern stored. An unsigned value
// converts equally well to either type and would be ambiguous, which is why the flags are cast
// back to a signed integer before they are stored.
void textureSourcePut(S_EMISSION_SHAPE* shape, std::size_t at, std::int32_t v) {
    std::memcpy(textureSourceBytes(shape) + at, &v, sizeof v);
}
void textureSourcePut(S_EMISSION_SHAPE* shape, std::size_t at, float v) {
    std::memcpy(textureSourceBytes(shape) + at, &v, sizeof v);
}

// The display's size from the device's settings (640 x 480 until a device has them).
void textureSourceDisplaySize(std::int32_t* width, std::int32_t* height) {
    S_DX9_GD_DISPLAY_SETTING setting;
    if (const CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance())
        setting = device->getDisplaySetting();
    *width = setting.width;
    *height = setting.height;
}

// The slots hold only what the binding stored: texture objects, or null.
const CDX9Texture* textureSourceTexture(const S_EMISSION_SHAPE* shape, std::uint32_t which) {
    return static_cast<const CDX9Texture*>(shape->texture(which));
}

// The primary when bound, else the secondary, else null.
const CDX9Texture* textureSourceBoundTexture(const S_EMISSION_SHAPE* shape) {
    // The queries and the defaults take their size from this one texture; with both slots filled,
    // the secondary's size plays no part.
    const CDX9Texture* primary = textureSourceTexture(shape, 0);
    return primary != nullptr ? primary : textureSourceTexture(shape, 1);
}

// a - b without overflow (wrapping like the 32-bit words it is stored in).
std::int32_t textureSourceDifference(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

// Replaces the whole description at once. The slots must be filled before the rectangle and area,
// since the defaults for both depend on which texture is bound. A null texture empties its slot,
// so a call with two nulls gives the held references back. For any other kind it returns before
// touching a reference or a byte.
void S_EMISSION_SHAPE::bindTextureSources(CDX9Texture* primary, CDX9Texture* secondary,
                                          std::int32_t integer, std::int32_t channelMode,
                                          const std::int32_t* rect, const std::uint8_t* sourceArea,
                                          bool option0, bool option1) {
    // Only kind 11 has the bytes of a texture source.
    if (kind != EMISSION_TEXTURE_POINT || size < emissionShapeSize(EMISSION_TEXTURE_POINT)) return;
    CDX9Texture* given[2] = {primary, secondary};
    for (std::uint32_t which = 0; which < 2; ++which) {
        // The new reference first, so rebinding the same texture never destroys it.
        if (given[which] != nullptr) given[which]->addRef();
        // Each slot owns one reference of its own, so a texture given for both is counted twice.
        // This release may be the last one, and the slot is overwritten straight after it, also
        // with null.
        if (CResource* old = texture(which)) old->release();
        setTexture(which, given[which]);
    }
    textureSourcePut(this, kTextureSourceInteger, integer);
    textureSourcePut(this, kTextureSourceChannelMode, channelMode);

    // The rectangle comes in as x0, y0, x1, y1: corners 10, 20, 50, 80 are stored as 10, 20, 40,
    // 60.
    if (rect != nullptr) {
        textureSourcePut(this, kTextureSourceRect, rect[0]);
        textureSourcePut(this, kTextureSourceRect + 4, rect[1]);
        textureSourcePut(this, kTextureSourceRect + 8, textureSourceDifference(rect[2], rect[0]));
        textureSourcePut(this, kTextureSourceRect + 12, textureSourceDifference(rect[3], rect[1]));
    } else {
        // The slots already hold the new textures here, so the default covers the whole of the
        // newly bound one, or 1 x 1 when there is none.
        const CDX9Texture* bound = textureSourceBoundTexture(this);
        textureSourcePut(this, kTextureSourceRect, std::int32_t{0});
        textureSourcePut(this, kTextureSourceRect + 4, std::int32_t{0});
        textureSourcePut(this, kTextureSourceRect + 8,
                         bound != nullptr ? std::int32_t{bound->m_record.width} : std::int32_t{1});
        textureSourcePut(this, kTextureSourceRect + 12,
                         bound != nullptr ? std::int32_t{bound->m_record.height} : std::int32_t{1});
    }

    if (sourceArea != nullptr) {
        // Copied as bytes, so the caller's block needs no particular alignment. It must hold all
        // 24 bytes, minimum and maximum included.
        std::memcpy(textureSourceBytes(this) + kTextureSourceArea, sourceArea,
                    kTextureSourceAreaBytes);
    } else {
        std::int32_t width = 1;
        std::int32_t height = 1;
        if (textureSourceBoundTexture(this) != nullptr) textureSourceDisplaySize(&width, &height);
        textureSourcePut(this, kTextureSourceArea, width);
        textureSourcePut(this, kTextureSourceArea + 4, height);
        textureSourcePut(this, kTextureSourceArea + 8, std::int32_t{0});
        textureSourcePut(this, kTextureSourceArea + 12, std::int32_t{0});
        textureSourcePut(this, kTextureSourceMinimum, 0.0f);
        textureSourcePut(this, kTextureSourceMaximum, 1.0f);
    }

    // Read, changed and written back so that the other bits survive: 0xF0 with only the first
    // option on becomes 0xF1.
    std::uint32_t flags = static_cast<std::uint32_t>(textureSourceInt(this, kTextureSourceFlags));
    flags = option0 ? flags | kTextureSourceNormalise : flags & ~kTextureSourceNormalise;
    flags = option1 ? flags | kTextureSourceOption1 : flags & ~kTextureSourceOption1;
    textureSourcePut(this, kTextureSourceFlags, static_cast<std::int32_t>(flags));
}

// The output is cleared first, so another kind or an unlisted mode yields four zeros.
void S_EMISSION_SHAPE::channelWeights(Vector4* out) const {
    *out = {0.0f, 0.0f, 0.0f, 0.0f};
    if (kind != EMISSION_TEXTURE_POINT) return;
    const bool normalise =
        (textureSourceInt(this, kTextureSourceFlags) & kTextureSourceNormalise) != 0;
    // The reciprocal of the range stretches it to length one: 0.25 to 0.75 gives a = 1 / 0.5 = 2.
    const float a = normalise ? 1.0f / (textureSourceFloat(this, kTextureSourceMaximum) -
                                        textureSourceFloat(this, kTextureSourceMinimum))
                              : 1.0f;
    // Modes 5 to 8 give the same weights as 1 to 4. The second pair mirrors the first, with the
    // largest weight in w instead of x.
    switch (textureSourceInt(this, kTextureSourceChannelMode)) {
        case 1:
        case 5:
            *out = {a * 255.0f / 256.0f, a * 255.0f / 65536.0f, a * 256.0f / 16777216.0f, 0.0f};
            break;
        case 2:
        case 6:
            *out = {0.0f, a * 256.0f / 16777216.0f, a * 255.0f / 65536.0f, a * 255.0f / 256.0f};
            break;
        case 3:
        case 7:
            *out = {a, 0.0f, 0.0f, 0.0f};
            break;
        case 4:
        case 8:
            *out = {0.0f, 0.0f, 0.0f, a};
            break;
        default:
            break;
    }
}

// Writes two scale and offset pairs, x with y for the horizontal and z with w for the vertical. An
// input from -1 to 1, times the scale plus the offset, lands in the rectangle in texture
// coordinates; the negative vertical scale turns the axis over.
void S_EMISSION_SHAPE::sourceTransform(Vector4* out) const {
    *out = {0.0f, 0.0f, 0.0f, 0.0f};
    const CDX9Texture* bound = textureSourceBoundTexture(this);
    if (bound == nullptr) return;
    std::int32_t displayWidth = 0;
    std::int32_t displayHeight = 0;
    // Read anew on each call, while the area keeps the values stored at binding.
    textureSourceDisplaySize(&displayWidth, &displayHeight);
    const auto w = static_cast<float>(displayWidth);
    const auto h = static_cast<float>(displayHeight);

    // Half extent and centre of the full 0 to 1 span, used as they stand when the normalise bit is
    // set.
    float bx = 0.5f, by = 0.5f, bz = -0.5f, bw = 0.5f;
    if ((textureSourceInt(this, kTextureSourceFlags) & kTextureSourceNormalise) == 0) {
        const auto aw = static_cast<float>(textureSourceInt(this, kTextureSourceArea));
        const auto ah = static_cast<float>(textureSourceInt(this, kTextureSourceArea + 4));
        const auto ax = static_cast<float>(textureSourceInt(this, kTextureSourceArea + 8));
        const auto ay = static_cast<float>(textureSourceInt(this, kTextureSourceArea + 12));
        // Half the area's width, then its centre, as fractions of the display. A width of 320 at x
        // = 160 on a 640 display gives 0.25 and 0.5.
        bx = aw * 0.5f / w;
        by = (ax + aw * 0.5f) / w;
        bz = -ah * 0.5f / h;
        bw = (ay + ah * 0.5f) / h;
    }
    const auto tw = static_cast<float>(bound->m_record.width);
    const auto th = static_cast<float>(bound->m_record.height);
    // The fractions are scaled to the rectangle, moved to its corner and divided by the texture's
    // size. The added 0.5 shifts the result by half a texel: a centre of 0.5 in a rectangle at 8
    // of width 32 on a 64 wide texture gives (16 + 8 + 0.5) / 64 = 0.3828125.
    const auto rx = static_cast<float>(textureSourceInt(this, kTextureSourceRect));
    const auto ry = static_cast<float>(textureSourceInt(this, kTextureSourceRect + 4));
    const auto rw = static_cast<float>(textureSourceInt(this, kTextureSourceRect + 8));
    const auto rh = static_cast<float>(textureSourceInt(this, kTextureSourceRect + 12));
    *out = {rw * bx / tw, (by * rw + rx + 0.5f) / tw, rh * bz / th, (bw * rh + ry + 0.5f) / th};
}

}  // namespace mgfx
