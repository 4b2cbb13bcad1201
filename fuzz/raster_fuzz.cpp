// Fuzz target of the stand-in's rasteriser: arbitrary vertex data, declarations, streams,
// indices, states, programs, registers and a small texture drawn straight into a small target
// and depth surface. Every buffer is exactly as large as the input says, so the sanitiser sees
// any read past one; the surfaces sit inside larger buffers whose guard bytes around every row
// and past the end must come out unchanged. Each input draws with the span path and without it,
// and both must leave the same bytes. Input layout: testing/raster_corpus.h.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "fuzz_decode.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster.h"
#include "testing/fuzz_support.h"
#include "testing/raster_corpus.h"

namespace z64fuzz_raster {

namespace {

namespace raster = d3d9::raster;
using z64test::fuzzCheck;
using z64test::RasterFuzzFormat;
using z64test::RasterFuzzState;

// Both entry points turn away inputs above 65536 bytes before any field is read, so the drawing
// code never has to deal with a larger size.
constexpr std::size_t kMaxInput = 1 << 16;
// A row's right guard is followed directly by the next row's left guard, so a write has to
// overshoot by more than 32 bytes to land in another row's texels.
constexpr std::uint32_t kGuardBytes = 16;  // before and after every row
constexpr std::uint32_t kGuardRows = 2;    // above the first row and below the last

// Reads the input's fields in order; past its end every field reads as zero.
class RasterFuzzReader {
public:
    // Keeps a pointer to the caller's bytes without copying them, so the data must outlive the
    // reader. The reading position never passes the size, and the subtraction in fill relies on
    // that.
    RasterFuzzReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t u16() {
        // The low byte is read in a statement of its own because the operands of | have no fixed
        // evaluation order; two u8 calls in one expression could swap. Bytes 34 12 (hex) give
        // 0x1234.
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | u8() << 8);
    }
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        // The high half is widened to 32 unsigned bits before the shift. As a plain uint16_t it
        // would be promoted to int, and a value such as 0x8000 shifted by 16 would not fit.
        return low | std::uint32_t{u16()} << 16;
    }
    float f32() {
        // The bits are copied unchanged, so NaNs, infinities and denormals reach the rasteriser
        // through vertex constants and the projection matrix.
        const std::uint32_t bits = u32();
        float value = 0;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    void fill(std::uint8_t* out, std::size_t count) {
        // Copies what is left and zeroes the rest: with 10 bytes left and a count of 16, ten are
        // copied, six are cleared and the position stops at the end. The zero test keeps memcpy
        // from being called with a null pointer when the input is empty.
        const std::size_t have = at_ < size_ ? size_ - at_ : 0;
        const std::size_t n = count < have ? count : have;
        if (n != 0) std::memcpy(out, data_ + at_, n);
        if (count > n) std::memset(out + n, 0, count - n);
        at_ += n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A heap block of exactly 'size' bytes (one byte when empty, never handed out as data).
std::unique_ptr<std::uint8_t[]> rasterExactBlock(std::size_t size) {
    // The contents are uninitialised; callers must write the whole block before it is read, as the
    // guard pattern and the reader's fill do.
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size != 0 ? size : 1]);
}

// The pattern depends on the offset, and because 37 is odd any 256 consecutive offsets get 256
// different values. A stray run of one repeated byte therefore cannot match its neighbours as
// well: offsets 0, 1 and 7 hold 11, 48 and 14.
std::uint8_t rasterGuardByte(std::size_t i) { return static_cast<std::uint8_t>(i * 37 + 11); }

// A surface of width x height texels of 'texelBytes' bytes with guard bytes around it.
class RasterGuardedSurface {
public:
    RasterGuardedSurface(std::uint32_t width, std::uint32_t height, std::uint32_t texelBytes)
        : rowBytes_(width * texelBytes),
          pitch_(rowBytes_ + 2 * kGuardBytes),
          height_(height),
          total_(std::size_t{pitch_} * (height + 2 * kGuardRows)),
          block_(rasterExactBlock(total_)) {
        // The initialisers above use members set before them, so the declaration order of the
        // fields matters. For 4 x 2 texels of 4 bytes the row is 16 bytes, the pitch 16 + 32 = 48
        // and the block 48 * (2 + 4) = 288. The pattern also covers the texels until rasterFill
        // overwrites them.
        for (std::size_t i = 0; i < total_; ++i) block_[i] = rasterGuardByte(i);
    }
    // Skips the guard rows and then the first row's left guard: with a pitch of 48 the first texel
    // lies at 2 * 48 + 16 = 112.
    std::uint8_t* bits() const { return block_.get() + kGuardRows * pitch_ + kGuardBytes; }
    std::uint32_t pitch() const { return pitch_; }
    std::uint8_t* row(std::uint32_t y) const { return bits() + std::size_t{y} * pitch_; }
    // True when no byte outside the surface's rows changed.
    bool guardsIntact() const {
        const std::size_t first = kGuardRows * pitch_;
        const std::size_t last = first + std::size_t{height_} * pitch_;
        for (std::size_t i = 0; i < total_; ++i) {
            // A byte is a texel when it lies in the middle rows and its offset in the row is past
            // the left guard but before the right one. With a pitch of 48 and 16 row bytes those
            // are offsets 16 to 31. The test against first comes before the subtraction, which
            // would wrap for smaller offsets.
            const bool inside = i >= first && i < last && (i - first) % pitch_ >= kGuardBytes &&
                                (i - first) % pitch_ < kGuardBytes + rowBytes_;
            if (!inside && block_[i] != rasterGuardByte(i)) return false;
        }
        return true;
    }
    // Leaves the guards and the pitch out, so the bytes depend only on the texels and can be
    // compared between runs.
    void appendRows(std::vector<std::uint8_t>& out) const {
        for (std::uint32_t y = 0; y < height_; ++y)
            out.insert(out.end(), row(y), row(y) + rowBytes_);
    }

private:
    std::uint32_t rowBytes_, pitch_, height_;
    std::size_t total_;
    std::unique_ptr<std::uint8_t[]> block_;
};

struct RasterFuzzFormatInfo {
    d3d9::D3DFORMAT format;
    std::uint32_t bytes;  // per texel, or per 4 x 4 block
    bool blocks;
};
// An input selects an entry by its position, so moving or inserting one changes what existing
// inputs draw. The assertion below compares only the length with the enum; the order has to be
// kept in step by hand.
constexpr RasterFuzzFormatInfo kRasterFuzzFormats[] = {
    {d3d9::D3DFMT_A8R8G8B8, 4, false}, {d3d9::D3DFMT_X8R8G8B8, 4, false},
    {d3d9::D3DFMT_A8, 1, false},       {d3d9::D3DFMT_L8, 1, false},
    {d3d9::D3DFMT_A8L8, 2, false},     {d3d9::D3DFMT_A4R4G4B4, 2, false},
    {d3d9::D3DFMT_R5G6B5, 2, false},   {d3d9::D3DFMT_A1R5G5B5, 2, false},
    {d3d9::D3DFMT_DXT1, 8, true},      {d3d9::D3DFMT_DXT3, 16, true},
    {d3d9::D3DFMT_DXT5, 16, true},     {d3d9::D3DFMT_R32F, 4, false},
};
static_assert(std::size(kRasterFuzzFormats) == std::size_t(RasterFuzzFormat::Count));

// The states an input may change, also chosen by position. States not listed, such as the fill
// mode, shade mode and clipping, keep the value from rasterDefaultStates for the whole run.
constexpr d3d9::D3DRENDERSTATETYPE kRasterFuzzStates[] = {
    d3d9::D3DRS_ZENABLE,
    d3d9::D3DRS_ZWRITEENABLE,
    d3d9::D3DRS_ALPHATESTENABLE,
    d3d9::D3DRS_LASTPIXEL,
    d3d9::D3DRS_SRCBLEND,
    d3d9::D3DRS_DESTBLEND,
    d3d9::D3DRS_CULLMODE,
    d3d9::D3DRS_ZFUNC,
    d3d9::D3DRS_ALPHAREF,
    d3d9::D3DRS_ALPHAFUNC,
    d3d9::D3DRS_ALPHABLENDENABLE,
    d3d9::D3DRS_STENCILENABLE,
    d3d9::D3DRS_STENCILFAIL,
    d3d9::D3DRS_STENCILZFAIL,
    d3d9::D3DRS_STENCILPASS,
    d3d9::D3DRS_STENCILFUNC,
    d3d9::D3DRS_STENCILREF,
    d3d9::D3DRS_STENCILMASK,
    d3d9::D3DRS_STENCILWRITEMASK,
    d3d9::D3DRS_TEXTUREFACTOR,
    d3d9::D3DRS_COLORWRITEENABLE,
    d3d9::D3DRS_BLENDOP,
    d3d9::D3DRS_SCISSORTESTENABLE,
    d3d9::D3DRS_SRGBWRITEENABLE,
    d3d9::D3DRS_SEPARATEALPHABLENDENABLE,
    d3d9::D3DRS_SRCBLENDALPHA,
    d3d9::D3DRS_DESTBLENDALPHA,
    d3d9::D3DRS_BLENDOPALPHA,
    d3d9::D3DRS_COLORWRITEENABLE1,
};
static_assert(std::size(kRasterFuzzStates) == std::size_t(RasterFuzzState::Count));

// The device's render state defaults, with the depth test off.
void rasterDefaultStates(d3d9::DWORD* rs) {
    // The array must hold D3DRS_COUNT entries. Clearing it first turns off what is not set below:
    // depth, alpha and stencil tests, blending and the scissor test.
    std::memset(rs, 0, sizeof(d3d9::DWORD) * d3d9::D3DRS_COUNT);
    rs[d3d9::D3DRS_FILLMODE] = 3;
    rs[d3d9::D3DRS_SHADEMODE] = 2;
    rs[d3d9::D3DRS_ZWRITEENABLE] = 1;
    rs[d3d9::D3DRS_LASTPIXEL] = 1;
    rs[d3d9::D3DRS_SRCBLEND] = d3d9::D3DBLEND_ONE;
    rs[d3d9::D3DRS_DESTBLEND] = d3d9::D3DBLEND_ZERO;
    rs[d3d9::D3DRS_CULLMODE] = d3d9::D3DCULL_CCW;
    rs[d3d9::D3DRS_ZFUNC] = d3d9::D3DCMP_LESSEQUAL;
    rs[d3d9::D3DRS_ALPHAFUNC] = d3d9::D3DCMP_ALWAYS;
    rs[d3d9::D3DRS_STENCILFAIL] = d3d9::D3DSTENCILOP_KEEP;
    rs[d3d9::D3DRS_STENCILZFAIL] = d3d9::D3DSTENCILOP_KEEP;
    rs[d3d9::D3DRS_STENCILPASS] = d3d9::D3DSTENCILOP_KEEP;
    rs[d3d9::D3DRS_STENCILFUNC] = d3d9::D3DCMP_ALWAYS;
    rs[d3d9::D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    rs[d3d9::D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[d3d9::D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[d3d9::D3DRS_CLIPPING] = 1;
    rs[d3d9::D3DRS_COLORWRITEENABLE] = 0xF;
    rs[d3d9::D3DRS_COLORWRITEENABLE1] = 0xF;
    rs[d3d9::D3DRS_COLORWRITEENABLE2] = 0xF;
    rs[d3d9::D3DRS_COLORWRITEENABLE3] = 0xF;
    rs[d3d9::D3DRS_BLENDOP] = d3d9::D3DBLENDOP_ADD;
    rs[d3d9::D3DRS_SRCBLENDALPHA] = d3d9::D3DBLEND_ONE;
    rs[d3d9::D3DRS_DESTBLENDALPHA] = d3d9::D3DBLEND_ZERO;
    rs[d3d9::D3DRS_BLENDOPALPHA] = d3d9::D3DBLENDOP_ADD;
}

void rasterIdentity(d3d9::D3DMATRIX& m) {
    std::memset(&m, 0, sizeof m);
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
}

// A program's words: a chosen or raw first word, then raw parameters.
std::vector<d3d9::DWORD> rasterProgramWords(RasterFuzzReader& in, const d3d9::DWORD* known,
                                            std::uint8_t knownCount) {
    // Zero means no program and consumes just this byte. For the vertex kind, with two known
    // words, 1 and 2 pick one of them and 3 to 255 take a raw word from the input. With at most
    // seven parameters a program has one to eight words.
    const std::uint8_t select = in.u8();
    if (select == 0) return {};
    std::vector<d3d9::DWORD> words;
    words.push_back(select <= knownCount ? known[select - 1] : in.u32());
    const std::uint8_t params = in.u8() % 8;
    for (std::uint8_t i = 0; i < params; ++i) words.push_back(in.u32());
    return words;
}

// The register file of one shader kind, each part in its own exact block; made once and
// cleared for every input.
struct RasterRegisters {
    static constexpr std::size_t kFloats = d3d9::IDirect3DDevice9::kFloatRegisters * 4;
    static constexpr std::size_t kInts = d3d9::IDirect3DDevice9::kIntRegisters * 4;
    static constexpr std::size_t kBools = d3d9::IDirect3DDevice9::kBoolRegisters;
    std::unique_ptr<float[]> f{new float[kFloats]};
    std::unique_ptr<int[]> i{new int[kInts]};
    std::unique_ptr<d3d9::BOOL[]> b{new d3d9::BOOL[kBools]};
    void read(RasterFuzzReader& in) {
        // The blocks outlive a run, so without the clearing the values of an earlier input would
        // leak into this one and the two draws of one input could differ. Integer registers are
        // never read from the input and stay zero; the boolean ones are overwritten by setBools.
        std::memset(f.get(), 0, kFloats * sizeof(float));
        std::memset(i.get(), 0, kInts * sizeof(int));
        const std::uint8_t count = in.u8() % 17;
        for (std::uint8_t k = 0; k < count; ++k) {
            // The modulo keeps reg * 4 + c inside the block. Up to 16 registers are set; when one
            // is named twice, the later value wins.
            const std::uint32_t reg = in.u16() % d3d9::IDirect3DDevice9::kFloatRegisters;
            for (int c = 0; c < 4; ++c) f[reg * 4 + c] = in.f32();
        }
    }
    void setBools(std::uint32_t mask) {
        // Bit k of the mask becomes register k, so a mask of 5 sets registers 0 and 2 and clears
        // the others.
        for (std::uint32_t k = 0; k < kBools; ++k) b[k] = (mask >> k) & 1u;
    }
};

RasterRegisters& rasterRegisters(int kind) {
    // Kind must be 0 (vertex) or 1 (pixel). The files are shared by all runs, so a run must finish
    // drawing before the next one reads its registers.
    static RasterRegisters files[2];
    return files[kind];
}

// Everything one input draws, and the surfaces it draws into.
struct RasterFuzzRun {
    // Both sides are 1 to 16 texels. Depth and second stay null when the input does not ask for
    // them.
    std::uint32_t width = 0, height = 0;
    std::unique_ptr<RasterGuardedSurface> colour;
    std::unique_ptr<RasterGuardedSurface> depth;
    std::unique_ptr<RasterGuardedSurface> second;  // render target 1
    // Comes from its own input bit, so it can be true without a second surface; test the pointer
    // first.
    bool secondUnwritable = false;                 // R5G6B5: its bytes must not change
};

// Fills every texel of a surface with the low 'texelBytes' bytes of a word.
void rasterFill(RasterGuardedSurface& surface, std::uint32_t width, std::uint32_t height,
                std::uint32_t texelBytes, std::uint32_t word) {
    // Writes texel by texel through the row pointers, so the guards stay untouched. The word's
    // first bytes in memory are its low ones on a little-endian host; texelBytes must not exceed
    // 4.
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            std::memcpy(surface.row(y) + texelBytes * x, &word, texelBytes);
}

// Whether every texel still holds the fill word.
bool rasterStillFilled(const RasterGuardedSurface& surface, std::uint32_t width,
                       std::uint32_t height, std::uint32_t texelBytes, std::uint32_t word) {
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            if (std::memcmp(surface.row(y) + texelBytes * x, &word, texelBytes) != 0) return false;
    return true;
}

RasterFuzzRun runRasterInput(const std::uint8_t* data, std::size_t size) {
    // The order of the reads from here on is the input layout. Adding, removing or moving one
    // shifts all later fields and changes what stored inputs mean. Nothing but the input decides
    // the values, so two calls on the same bytes set up the same draws.
    RasterFuzzReader in(data, size);
    RasterFuzzRun run;
    const std::uint8_t shape = in.u8();
    // Low four bits are the width less one, high four the height less one: 0x3F gives 16 x 4.
    run.width = (shape & 15u) + 1;
    run.height = (shape >> 4) + 1;
    const std::uint8_t setup = in.u8();
    // Each flag is one bit: 0x13 asks for an X8R8G8B8 target, a depth surface in D24S8 and a bound
    // texture, with 16-bit indices and no second target.
    const bool x8 = setup & 1u;
    const bool hasDepth = setup & 2u;
    const bool d16 = setup & 4u;
    const bool index32 = setup & 8u;
    const bool hasTexture = setup & 16u;
    const bool hasSecond = setup & 32u;
    run.secondUnwritable = setup & 64u;
    const std::uint32_t colourFill = in.u32();
    // Read even without a depth surface, so the flags do not move the fields that follow.
    const std::uint32_t depthFill = in.u32();
    const std::uint32_t secondBytes = run.secondUnwritable ? 2 : 4;

    run.colour = std::make_unique<RasterGuardedSurface>(run.width, run.height, 4);
    rasterFill(*run.colour, run.width, run.height, 4, colourFill);
    if (hasDepth) {
        run.depth = std::make_unique<RasterGuardedSurface>(run.width, run.height, d16 ? 2 : 4);
        rasterFill(*run.depth, run.width, run.height, d16 ? 2 : 4, depthFill);
    }
    if (hasSecond) {
        run.second = std::make_unique<RasterGuardedSurface>(run.width, run.height, secondBytes);
        rasterFill(*run.second, run.width, run.height, secondBytes, colourFill);
    }

    raster::DrawState state;
    // The draw state only borrows the surfaces' memory; the run owns it and must stay alive until
    // the last draw.
    state.colour[0] = {run.colour->bits(), run.colour->pitch(), run.width, run.height,
                       x8 ? d3d9::D3DFMT_X8R8G8B8 : d3d9::D3DFMT_A8R8G8B8};
    if (run.depth) {
        state.depth = {run.depth->bits(), run.depth->pitch(), run.width, run.height,
                       d16 ? d3d9::D3DFMT_D16 : d3d9::D3DFMT_D24S8};
    }
    if (run.second) {
        state.colour[1] = {run.second->bits(), run.second->pitch(), run.width, run.height,
                           run.secondUnwritable ? d3d9::D3DFMT_R5G6B5 : d3d9::D3DFMT_A8R8G8B8};
    }
    // Position and size go up to 255 while the target is at most 16 wide and high, so viewports
    // partly or wholly outside it occur. MinZ may also be above MaxZ.
    state.viewport.X = in.u8();
    state.viewport.Y = in.u8();
    state.viewport.Width = in.u8();
    state.viewport.Height = in.u8();
    state.viewport.MinZ = in.u8() / 255.0f;
    state.viewport.MaxZ = in.u8() / 255.0f;
    // Signed bytes give edges from -128 to 127, so a scissor rectangle can start left of or above
    // the target, be empty, or have its edges reversed.
    state.scissor.left = static_cast<std::int8_t>(in.u8());
    state.scissor.top = static_cast<std::int8_t>(in.u8());
    state.scissor.right = static_cast<std::int8_t>(in.u8());
    state.scissor.bottom = static_cast<std::int8_t>(in.u8());

    // Zero to eight elements in an array of exactly that length, without an end marker; the count
    // passed along is the only limit.
    const std::size_t elementCount = in.u8() % 9;
    std::unique_ptr<d3d9::D3DVERTEXELEMENT9[]> elements(
        elementCount != 0 ? new d3d9::D3DVERTEXELEMENT9[elementCount] : nullptr);
    for (std::size_t k = 0; k < elementCount; ++k) {
        d3d9::D3DVERTEXELEMENT9& e = elements[k];
        // Stream 2 can be named although only streams 0 and 1 get data below, which covers
        // elements whose stream has no buffer.
        e.Stream = in.u8() % 3;
        e.Offset = in.u8();
        e.Type = in.u8();
        e.Method = 0;
        e.Usage = in.u8();
        e.UsageIndex = in.u8();
    }
    state.elements = elements.get();
    state.elementCount = elementCount;

    std::unique_ptr<std::uint8_t[]> streamBytes[2];
    for (int s = 0; s < 2; ++s) {
        std::uint32_t bytes = in.u16();
        // Only the buffer's size is capped. Offset and stride keep their raw 16-bit values and may
        // point past the data, so the bounds checks are left to the rasteriser.
        if (bytes > z64test::kRasterFuzzMaxStreamBytes) bytes = z64test::kRasterFuzzMaxStreamBytes;
        raster::Stream& stream = state.streams[s];
        stream.offset = in.u16();
        stream.stride = in.u16();
        streamBytes[s] = rasterExactBlock(bytes);
        in.fill(streamBytes[s].get(), bytes);
        // An empty stream is passed as null with size 0, not as the one-byte placeholder block.
        stream.bytes = bytes != 0 ? streamBytes[s].get() : nullptr;
        stream.size = bytes;
    }

    // The byte count need not be a multiple of the index size, so the buffer can end in the middle
    // of an index.
    std::uint32_t indexBytes = in.u16();
    if (indexBytes > z64test::kRasterFuzzMaxIndexBytes)
        indexBytes = z64test::kRasterFuzzMaxIndexBytes;
    const std::unique_ptr<std::uint8_t[]> indices = rasterExactBlock(indexBytes);
    in.fill(indices.get(), indexBytes);
    state.indices = indexBytes != 0 ? indices.get() : nullptr;
    state.indexBytes = indexBytes;
    state.index32 = index32;

    const RasterFuzzFormatInfo& format =
        kRasterFuzzFormats[in.u8() % std::size_t(RasterFuzzFormat::Count)];
    const std::uint8_t textureShape = in.u8();
    raster::Texture texture;
    texture.format = format.format;
    // The top two bits give one to four levels, the next three the height less one, the low three
    // the width less one. 0xBA means three levels from 3 x 8: 3 x 8, 1 x 4 and 1 x 2, as no side
    // drops below 1.
    texture.levelCount = (textureShape >> 6) + 1u;
    std::unique_ptr<std::uint8_t[]> levelBytes[4];
    for (d3d9::UINT level = 0; level < texture.levelCount; ++level) {
        const d3d9::UINT w = std::max<d3d9::UINT>(((textureShape & 7u) + 1) >> level, 1);
        const d3d9::UINT h = std::max<d3d9::UINT>((((textureShape >> 3) & 7u) + 1) >> level, 1);
        // Block formats round up to whole 4 x 4 blocks. A 3 x 8 DXT1 level has a pitch of (3 + 3)
        // / 4 * 8 = 8 bytes and (8 + 3) / 4 = 2 block rows, 16 bytes in all.
        const d3d9::UINT pitch = format.blocks ? (w + 3) / 4 * format.bytes : w * format.bytes;
        const d3d9::UINT rows = format.blocks ? (h + 3) / 4 : h;
        levelBytes[level] = rasterExactBlock(std::size_t{pitch} * rows);
        in.fill(levelBytes[level].get(), std::size_t{pitch} * rows);
        texture.levels[level] = {levelBytes[level].get(), pitch, w, h};
    }

    raster::Shading& shading = state.shading;
    raster::Sampler& sampler = shading.samplers[0];
    sampler.addressU = in.u8();
    sampler.addressV = in.u8();
    sampler.border = in.u32();
    sampler.magFilter = in.u8();
    sampler.minFilter = in.u8();
    sampler.mipFilter = in.u8();
    sampler.maxMipLevel = in.u8();
    sampler.srgb = in.u8();
    // The texture's bytes and sampler fields are consumed whether or not it is bound, so this flag
    // leaves the later fields in place.
    if (hasTexture) shading.textures[0] = &texture;
    for (int s = 0; s < 2; ++s) {
        raster::Stage& stage = shading.stages[s];
        stage.colorOp = in.u8();
        stage.colorArg1 = in.u8();
        stage.colorArg2 = in.u8();
        stage.alphaOp = in.u8();
        stage.alphaArg1 = in.u8();
        stage.alphaArg2 = in.u8();
        stage.texCoordIndex = in.u8();
    }
    // Only the first two stages come from the input; the others are switched off explicitly.
    for (d3d9::UINT s = 2; s < raster::kStages; ++s) {
        shading.stages[s].colorOp = d3d9::D3DTOP_DISABLE;
        shading.stages[s].alphaOp = d3d9::D3DTOP_DISABLE;
    }
    rasterIdentity(shading.world);
    rasterIdentity(shading.view);
    rasterIdentity(shading.projection);
    // A nonzero byte replaces the whole projection with 16 raw floats, so w can be zero, negative
    // or NaN. World and view stay the identity.
    if (in.u8() != 0) {
        for (auto& row : shading.projection.m)
            for (float& value : row) value = in.f32();
    }

    const d3d9::DWORD vertexKnown[] = {d3d9::kVertexTransform, d3d9::kVertexScreenQuad};
    const d3d9::DWORD pixelKnown[] = {d3d9::kPixelColor, d3d9::kPixelTextureColor,
                                      d3d9::kPixelTextureAlphaColor, d3d9::kPixel2D,
                                      d3d9::kPixelCopy};
    const std::vector<d3d9::DWORD> vertexWords = rasterProgramWords(in, vertexKnown, 2);
    const std::vector<d3d9::DWORD> pixelWords = rasterProgramWords(in, pixelKnown, 5);
    // Exact copies, so that a read past a program's words is seen.
    std::unique_ptr<d3d9::DWORD[]> vertexProgram(
        vertexWords.empty() ? nullptr : new d3d9::DWORD[vertexWords.size()]);
    std::unique_ptr<d3d9::DWORD[]> pixelProgram(
        pixelWords.empty() ? nullptr : new d3d9::DWORD[pixelWords.size()]);
    // Without a program both iterators are equal and nothing is written through the null
    // destination.
    std::copy(vertexWords.begin(), vertexWords.end(), vertexProgram.get());
    std::copy(pixelWords.begin(), pixelWords.end(), pixelProgram.get());
    if (!vertexWords.empty()) {
        shading.vertexProgram = vertexProgram.get();
        shading.vertexProgramWords = vertexWords.size();
    }
    if (!pixelWords.empty()) {
        shading.pixelProgram = pixelProgram.get();
        shading.pixelProgramWords = pixelWords.size();
    }
    RasterRegisters& vertexRegisters = rasterRegisters(0);
    RasterRegisters& pixelRegisters = rasterRegisters(1);
    // Both float sets are read before either boolean mask; this order belongs to the input layout.
    vertexRegisters.read(in);
    pixelRegisters.read(in);
    vertexRegisters.setBools(in.u32());
    pixelRegisters.setBools(in.u32());
    shading.vertexF = vertexRegisters.f.get();
    shading.vertexI = vertexRegisters.i.get();
    shading.vertexB = vertexRegisters.b.get();
    shading.pixelF = pixelRegisters.f.get();
    shading.pixelI = pixelRegisters.i.get();
    shading.pixelB = pixelRegisters.b.get();

    std::unique_ptr<d3d9::DWORD[]> renderStates(new d3d9::DWORD[d3d9::D3DRS_COUNT]);
    // Set once per run and not between draws, so a state changed for the first draw still holds
    // for the second and third.
    rasterDefaultStates(renderStates.get());
    state.renderStates = renderStates.get();
    const std::uint8_t draws = 1 + in.u8() % 3;
    for (std::uint8_t d = 0; d < draws; ++d) {
        raster::DrawCall call;
        // Any byte is passed on, including values that name no primitive type.
        call.type = static_cast<d3d9::D3DPRIMITIVETYPE>(in.u8());
        // The added one makes the maximum itself reachable; a count of zero occurs too.
        call.primitiveCount = in.u8() % (z64test::kRasterFuzzMaxPrimitives + 1);
        call.indexed = in.u8() & 1u;
        call.startVertex = in.u16();
        // All 32 bits are used, so the base vertex can be negative or far beyond the vertex data.
        call.baseVertex = static_cast<std::int32_t>(in.u32());
        call.startIndex = in.u16();
        const std::uint8_t changes = in.u8() % 17;
        for (std::uint8_t k = 0; k < changes; ++k) {
            const d3d9::D3DRENDERSTATETYPE which =
                kRasterFuzzStates[in.u8() % std::size_t(RasterFuzzState::Count)];
            renderStates[which] = in.u32();
        }
        raster::draw(state, call);
        // Checked after each draw rather than once at the end, so a failure belongs to the draw
        // just made.
        fuzzCheck(run.colour->guardsIntact());
        if (run.depth) fuzzCheck(run.depth->guardsIntact());
        if (run.second) {
            fuzzCheck(run.second->guardsIntact());
            // The second target's colour write mask is among the states the input can change, yet
            // whatever it holds, the R5G6B5 surface must still show its fill.
            if (run.secondUnwritable) {
                fuzzCheck(
                    rasterStillFilled(*run.second, run.width, run.height, secondBytes, colourFill));
            }
        }
    }
    // Only the surfaces leave with the run. The streams, texture, programs and render states are
    // freed here, after the last draw that points to them.
    return run;
}

// The surfaces' rows after an input's draws.
std::vector<std::uint8_t> rasterRows(const RasterFuzzRun& run) {
    // The parts follow each other without sizes or separators; the input's shape and flags decide
    // which are there and how long they are.
    std::vector<std::uint8_t> out;
    run.colour->appendRows(out);
    if (run.depth) run.depth->appendRows(out);
    if (run.second) run.second->appendRows(out);
    return out;
}

}  // namespace

// Every input draws twice: through the span path and through the per-pixel path alone, which
// must leave the same bytes.
extern "C" int Z64_FUZZ_ENTRY(raster)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    // Relies on the span path being on already, as nothing here sets it first. The rows are copied
    // out before the temporary run frees its surfaces.
    const std::vector<std::uint8_t> spans = rasterRows(runRasterInput(data, size));
    raster::setSpanPath(false);
    const std::vector<std::uint8_t> perPixel = rasterRows(runRasterInput(data, size));
    // The switch outlives this call, so it goes back on before the comparison; otherwise later
    // inputs would run the per-pixel path twice and compare it with itself.
    raster::setSpanPath(true);
    fuzzCheck(spans == perPixel);
    return 0;
}

// The target's rows after every draw, then the depth surface's and the second target's rows
// when there are ones.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    // Draws once, with whichever path is switched on. Even an empty input is accepted: all fields
    // read as zero, giving a 1 x 1 target, one draw of no primitives and four bytes of output.
    out = rasterRows(runRasterInput(data, size));
    return true;
}

}  // namespace z64fuzz_raster
