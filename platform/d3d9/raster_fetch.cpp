// The rasteriser's vertex fetch: the declaration's elements read from their streams, bounds
// checked, and converted to floats.
#include <cmath>
#include <cstring>

#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster_setup.h"

namespace d3d9::raster::detail {

namespace {

// Bytes an element type occupies; 0 for types read as absent.
std::uint64_t rasterTypeSize(BYTE type) {
    // The sizes must match the bytes rasterConvert reads for each type, because rasterFetch
    // bounds-checks a read with the size stored from here. A 0 makes rasterReadLayout leave the
    // slot absent, so the slot's defaults are used.
    switch (type) {
        case D3DDECLTYPE_FLOAT1:
            return 4;
        case D3DDECLTYPE_FLOAT2:
            return 8;
        case D3DDECLTYPE_FLOAT3:
            return 12;
        case D3DDECLTYPE_FLOAT4:
            return 16;
        case D3DDECLTYPE_D3DCOLOR:
        case D3DDECLTYPE_UBYTE4:
        case D3DDECLTYPE_UBYTE4N:
        case D3DDECLTYPE_SHORT2:
        case D3DDECLTYPE_SHORT2N:
        case D3DDECLTYPE_USHORT2N:
        case D3DDECLTYPE_FLOAT16_2:
            return 4;
        case D3DDECLTYPE_SHORT4:
        case D3DDECLTYPE_SHORT4N:
        case D3DDECLTYPE_USHORT4N:
        case D3DDECLTYPE_FLOAT16_4:
            return 8;
        default:
            return 0;
    }
}

}  // namespace

// Sorts the declaration's elements into slots, with the bound vertex program deciding which usages
// count beyond position, colours and the first two texture coordinates. Without a declaration the
// layout is returned as constructed.
RasterLayout rasterReadLayout(const DrawState& state) {
    RasterLayout layout;
    if (state.elements == nullptr) return layout;
    const Shading& sh = state.shading;
    // A missing or empty program reads as word 0, so the pointer is never followed without at
    // least one word behind it.
    const DWORD program =
        sh.vertexProgram != nullptr && sh.vertexProgramWords > 0 ? sh.vertexProgram[0] : 0;
    const bool instanced = program == kVertexInstancedMesh;
    // The skinned programs read the normal; the blend elements unless the lit program is rigid.
    const bool skinned = program == kVertexSkinned || program == kVertexSkinnedDepth;
    const bool lit = skinned || program == kVertexLit;
    // The length is tested before word 3 is read, so a short lit program counts as rigid.
    const bool blended =
        skinned ||
        (program == kVertexLit && sh.vertexProgramWords > 3 && sh.vertexProgram[3] == 1);
    layout.instanced = instanced;
    // extraBegin and extraEnd form a half-open range of slots that rasterFetch reads on top of the
    // common ones. Instanced draws take everything from the first instance slot to the end, rigid
    // lit draws take the normal alone, and blended draws run through the blend weights.
    if (instanced) {
        layout.extraBegin = kRasterSlotInstance0;
        layout.extraEnd = kRasterSlots;
    } else if (lit) {
        layout.extraBegin = kRasterSlotNormal;
        layout.extraEnd = blended ? kRasterSlotBlendWeights + 1 : kRasterSlotNormal + 1;
    }
    for (std::size_t i = 0; i < state.elementCount; ++i) {
        const D3DVERTEXELEMENT9& e = state.elements[i];
        if (e.Stream == 0xFF) break;  // an end marker
        int slot = -1;
        bool positionT = false;
        if (e.UsageIndex == 0 && e.Usage == D3DDECLUSAGE_POSITION) slot = kRasterSlotPosition;
        if (e.UsageIndex == 0 && e.Usage == D3DDECLUSAGE_POSITIONT) {
            slot = kRasterSlotPosition;
            positionT = true;
        }
        // The usage index is added to the first colour slot, so the two colour slots must stay
        // adjacent; the texture coordinate slots below depend on the same thing.
        if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex <= 1)
            slot = kRasterSlotColor0 + e.UsageIndex;
        if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex <= 1)
            slot = kRasterSlotTex0 + e.UsageIndex;
        if (instanced) {
            if (e.UsageIndex == 0 && e.Usage == D3DDECLUSAGE_BLENDWEIGHT)
                slot = kRasterSlotInstance0 + kInstanceBlendWeight;
            if (e.UsageIndex == 0 && e.Usage == D3DDECLUSAGE_BLENDINDICES)
                slot = kRasterSlotInstance0 + kInstanceBlendIndices;
            if (e.UsageIndex == 0 && e.Usage == D3DDECLUSAGE_BINORMAL)
                slot = kRasterSlotInstance0 + kInstanceBinormal;
            if (e.UsageIndex == 3 && e.Usage == D3DDECLUSAGE_TEXCOORD)
                slot = kRasterSlotInstance0 + kInstanceTex3;
        }
        if (lit && e.UsageIndex == 0) {
            if (e.Usage == D3DDECLUSAGE_NORMAL) slot = kRasterSlotNormal;
            if (blended && e.Usage == D3DDECLUSAGE_BLENDINDICES) slot = kRasterSlotBlendIndices;
            if (blended && e.Usage == D3DDECLUSAGE_BLENDWEIGHT) slot = kRasterSlotBlendWeights;
        }
        // The first accepted element for a slot wins and later duplicates are ignored. A slot
        // counts as taken only once present is set, so an element with an unreadable type leaves
        // it open for a later one.
        if (slot < 0 || layout.slots[slot].present) continue;
        if (slot == kRasterSlotPosition) layout.pretransformed = positionT;
        const std::uint64_t size = rasterTypeSize(e.Type);
        if (size == 0) continue;  // a type read as absent
        RasterElement& r = layout.slots[slot];
        r.present = true;
        r.stream = e.Stream;
        r.offset = e.Offset;
        r.type = e.Type;
        r.size = size;
    }
    const RasterElement& weights = layout.slots[kRasterSlotBlendWeights];
    // FLOAT1 to FLOAT4 are numbered 0 to 3, so the type plus one is the component count: FLOAT3 is
    // 2 and gives 3 weights. Other accepted types count as 4. The count is meaningful only for
    // blended draws, which is why the code that uses it checks the range and the instanced flag
    // first.
    if (weights.present)
        layout.weightCount = weights.type <= D3DDECLTYPE_FLOAT4 ? weights.type + 1 : 4;
    return layout;
}

namespace {

// Expands a 16-bit half float. Normal values get the implicit leading bit: 0x3C00 has exponent 15
// and mantissa 0, giving 1024 * 2^-10 = 1. Exponent 0 covers zero and subnormals, so 0x0001
// becomes 2^-24. The sign is applied last, which keeps negative zero.
float rasterHalf(std::uint16_t h) {
    const int sign = (h >> 15) & 1;
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    float value;
    if (exponent == 0) {
        value = std::ldexp(static_cast<float>(mantissa), -24);
    } else if (exponent == 31) {
        value = mantissa == 0 ? INFINITY : NAN;
    } else {
        value = std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
    }
    return sign ? -value : value;
}

// Copying the bytes avoids both misaligned access and aliasing trouble, since stream offsets and
// strides need not suit the type T.
template <class T>
T rasterLoad(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Writes only the components the type holds and leaves the rest of out alone, so the caller must
// fill in defaults first. A FLOAT2 sets x and y and keeps the default z and w.
void rasterConvert(BYTE type, const std::uint8_t* p, float out[4]) {
    switch (type) {
        case D3DDECLTYPE_FLOAT4:
            out[3] = rasterLoad<float>(p + 12);
            [[fallthrough]];
        case D3DDECLTYPE_FLOAT3:
            out[2] = rasterLoad<float>(p + 8);
            [[fallthrough]];
        case D3DDECLTYPE_FLOAT2:
            out[1] = rasterLoad<float>(p + 4);
            [[fallthrough]];
        case D3DDECLTYPE_FLOAT1:
            out[0] = rasterLoad<float>(p);
            break;
        // A D3DCOLOR lies in memory as blue, green, red, alpha, so bytes 0 and 2 swap places to
        // give r, g, b, a.
        case D3DDECLTYPE_D3DCOLOR:
            out[0] = p[2] / 255.0f;
            out[1] = p[1] / 255.0f;
            out[2] = p[0] / 255.0f;
            out[3] = p[3] / 255.0f;
            break;
        case D3DDECLTYPE_UBYTE4N:
            for (int i = 0; i < 4; ++i) out[i] = p[i] / 255.0f;
            break;
        case D3DDECLTYPE_UBYTE4:
            for (int i = 0; i < 4; ++i) out[i] = static_cast<float>(p[i]);
            break;
        case D3DDECLTYPE_SHORT4:
        case D3DDECLTYPE_SHORT2: {
            const int n = type == D3DDECLTYPE_SHORT4 ? 4 : 2;
            for (int i = 0; i < n; ++i)
                out[i] = static_cast<float>(rasterLoad<std::int16_t>(p + 2 * i));
            break;
        }
        case D3DDECLTYPE_SHORT4N:
        case D3DDECLTYPE_SHORT2N: {
            const int n = type == D3DDECLTYPE_SHORT4N ? 4 : 2;
            for (int i = 0; i < n; ++i) {
                const float v = static_cast<float>(rasterLoad<std::int16_t>(p + 2 * i)) / 32767.0f;
                // The 16-bit range is lopsided: -32768 / 32767 is slightly below -1, so it is
                // clamped and both -32768 and -32767 give -1.
                out[i] = v < -1.0f ? -1.0f : v;
            }
            break;
        }
        case D3DDECLTYPE_USHORT4N:
        case D3DDECLTYPE_USHORT2N: {
            const int n = type == D3DDECLTYPE_USHORT4N ? 4 : 2;
            for (int i = 0; i < n; ++i)
                out[i] = static_cast<float>(rasterLoad<std::uint16_t>(p + 2 * i)) / 65535.0f;
            break;
        }
        case D3DDECLTYPE_FLOAT16_4:
        case D3DDECLTYPE_FLOAT16_2: {
            const int n = type == D3DDECLTYPE_FLOAT16_4 ? 4 : 2;
            for (int i = 0; i < n; ++i) out[i] = rasterHalf(rasterLoad<std::uint16_t>(p + 2 * i));
            break;
        }
        default:
            break;
    }
}

}  // namespace

}  // namespace d3d9::raster::detail

namespace d3d9::raster {

// fetchLayout walks both slot arrays with one index, so their sizes must agree.
static_assert(kFetchSlots == detail::kRasterSlots, "a fetch slot per raster slot");

// Gives the layout in the public types, built from the same rasterReadLayout result that
// rasterFetch works from, so both follow the same slot choices.
FetchLayout fetchLayout(const DrawState& state) {
    const detail::RasterLayout layout = detail::rasterReadLayout(state);
    FetchLayout out;
    out.pretransformed = layout.pretransformed;
    for (int s = 0; s < kFetchSlots; ++s) {
        const detail::RasterElement& e = layout.slots[s];
        // Slots from the normal onwards count only inside the extra range, the same range
        // rasterFetch reads.
        if (!e.present ||
            (s >= detail::kRasterSlotNormal && (s < layout.extraBegin || s >= layout.extraEnd)))
            continue;
        FetchElement& f = out.slots[s];
        f.present = true;
        f.stream = e.stream;
        f.offset = static_cast<UINT>(e.offset);
        f.type = e.type;
        f.size = static_cast<UINT>(e.size);
    }
    // An instanced range runs to the last slot and so would pass the first test too; the second
    // keeps a weight count from being reported for it.
    if (layout.extraEnd > detail::kRasterSlotBlendWeights && !layout.instanced)
        out.weightCount = layout.weightCount;
    return out;
}

}  // namespace d3d9::raster

namespace d3d9::raster::detail {

// Answers false if a needed element names a bad stream, has no bytes behind it or would run past
// the end. The output is filled only after every read has succeeded, so a failed fetch leaves it
// untouched.
bool rasterFetch(const DrawState& state, const RasterLayout& layout, std::uint64_t vi,
                 VertexInput& in) {
    static constexpr float kDefaults[kRasterSlots][4] = {
        {0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {}, {}, {}, {}};
    float values[kRasterSlots][4];
    const auto read = [&](int s) {
        std::memcpy(values[s], kDefaults[s], sizeof values[s]);
        const RasterElement& e = layout.slots[s];
        if (!e.present) return true;
        if (e.stream >= kStreams) return false;
        const Stream& stream = state.streams[e.stream];
        if (stream.bytes == nullptr) return false;
        // Bounding the index by division first keeps the multiplication below from overflowing. It
        // is deliberately loose: with size 96 and stride 32, index 3 gets through and is refused
        // by the exact test after it. A zero stride skips the check, as every vertex then reads
        // the same place.
        if (stream.stride != 0 && vi > stream.size / stream.stride) return false;
        const std::uint64_t at = vi * stream.stride + stream.offset + e.offset;
        // The first comparison guards the subtraction from wrapping, and subtracting instead of
        // adding e.size to the position avoids an overflow.
        if (at > stream.size || stream.size - at < e.size) return false;
        rasterConvert(e.type, stream.bytes + at, values[s]);
        return true;
    };
    for (int s = 0; s < kRasterSlotNormal; ++s)
        if (!read(s)) return false;
    // Only the programs that take them read the skin or instance inputs; other draws leave them
    // unset.
    for (int s = layout.extraBegin; s < layout.extraEnd; ++s)
        if (!read(s)) return false;
    std::memcpy(in.position, values[kRasterSlotPosition], sizeof in.position);
    std::memcpy(in.varyings + kColor0, values[kRasterSlotColor0], sizeof values[0]);
    std::memcpy(in.varyings + kColor1, values[kRasterSlotColor1], sizeof values[0]);
    std::memcpy(in.varyings + kTex0, values[kRasterSlotTex0], sizeof values[0]);
    std::memcpy(in.varyings + kTex1, values[kRasterSlotTex1], sizeof values[0]);
    if (layout.instanced) {
        // The rows of values are contiguous, so one copy starting at the first instance slot
        // carries the following slots too, in slot order.
        std::memcpy(in.instance, values[kRasterSlotInstance0], sizeof in.instance);
    } else if (layout.extraEnd > kRasterSlotNormal) {
        std::memcpy(in.normal, values[kRasterSlotNormal], sizeof in.normal);
        if (layout.extraEnd > kRasterSlotBlendWeights) {
            std::memcpy(in.blendIndices, values[kRasterSlotBlendIndices], sizeof in.blendIndices);
            std::memcpy(in.blendWeights, values[kRasterSlotBlendWeights], sizeof in.blendWeights);
            in.weightCount = layout.weightCount;
        }
    }
    return true;
}

}  // namespace d3d9::raster::detail
