// Inputs of the rasteriser's fuzz corpus, and for the valid ones the target and depth bytes
// worked out by hand from the drawing rules (rectangles, lines and single pixels).
#include "testing/raster_corpus.h"

#include <array>
#include <cstring>
#include <utility>

#include "testing/byte_writer.h"

namespace z64test {

namespace {

// The interface's numbers the corpus uses.
constexpr std::uint8_t kRcFloat2 = 1, kRcFloat4 = 3, kRcColour = 4, kRcUbyte4n = 8;
constexpr std::uint8_t kRcPosition = 0, kRcTexcoord = 5, kRcPositionT = 9, kRcColourUsage = 10;
constexpr std::uint8_t kRcPoints = 1, kRcLineList = 2, kRcLineStrip = 3, kRcTriangleList = 4,
                       kRcTriangleStrip = 5, kRcTriangleFan = 6;
constexpr std::uint32_t kRcBlendSrcAlpha = 5, kRcBlendInvSrcAlpha = 6;
constexpr std::uint32_t kRcLess = 2, kRcEqual = 3, kRcAlways = 8;
constexpr std::uint32_t kRcKeep = 1, kRcReplace = 3;
constexpr std::uint32_t kRcCullNone = 1;
constexpr std::uint8_t kRcDisable = 1, kRcSelectArg1 = 2, kRcModulate = 4;
constexpr std::uint8_t kRcDiffuse = 0, kRcCurrent = 1, kRcTexture = 2;
constexpr std::uint8_t kRcWrap = 1, kRcMirror = 2, kRcClamp = 3, kRcBorder = 4;
constexpr std::uint8_t kRcPoint = 1, kRcLinear = 2;
constexpr std::uint32_t kRcNoRegister = 0xFFFFFFFFu;

// Bytes of every level of a texture of the format and shape (raster_corpus.h), in order.
std::size_t rcTextureBytes(RasterFuzzFormat format, std::uint8_t shape) {
    // Indexed by the format's number, so the order must follow RasterFuzzFormat. The unit is a
    // texel, or a block of 4 x 4 texels for the three Dxt formats.
    static const std::uint8_t unitBytes[] = {4, 4, 1, 1, 2, 2, 2, 2, 8, 16, 16, 4};
    const bool blocks = format == RasterFuzzFormat::Dxt1 || format == RasterFuzzFormat::Dxt3 ||
                        format == RasterFuzzFormat::Dxt5;
    std::size_t total = 0;
    // The shape packs width - 1 in bits 0 to 2, height - 1 in bits 3 to 5 and the number of
    // further levels in bits 6 and 7. For 8 x 6 with four levels the sizes are 8 x 6, 4 x 3, 2 x 1
    // and 1 x 1: 63 texels, or 7 blocks.
    for (int level = 0; level <= shape >> 6; ++level) {
        std::size_t w = std::size_t((shape & 7) + 1) >> level;
        std::size_t h = std::size_t(((shape >> 3) & 7) + 1) >> level;
        // Halving can reach 0 on the shorter side first (6, 3, 1, 0), but a level is at least one
        // texel wide and high.
        w = w != 0 ? w : 1;
        h = h != 0 ? h : 1;
        // Partial blocks count as whole ones: a height of 6 takes (6 + 3) / 4 = 2 rows of blocks.
        total += blocks ? (w + 3) / 4 * ((h + 3) / 4) : w * h;
    }
    return total * unitBytes[static_cast<int>(format)];
}

// One vertex element. Each field is a single byte in the input, so an offset cannot pass 255.
struct RcElement {
    std::uint8_t stream, offset, type, usage, index;
};
// The offset skips bytes at the start of the stream before vertex 0; the stride is the distance
// from one vertex to the next.
struct RcStream {
    std::vector<std::uint8_t> bytes;
    std::uint16_t offset = 0, stride = 0;
};
// One draw call; count is in primitives, not vertices. The states are set before the draw and stay
// set for later draws, which the expected image of rcDepthStencil relies on.
struct RcDraw {
    std::uint8_t type = kRcTriangleList;
    std::uint8_t count = 0;
    bool indexed = false;
    std::uint16_t startVertex = 0;
    std::int32_t baseVertex = 0;
    std::uint16_t startIndex = 0;
    std::vector<std::pair<RasterFuzzState, std::uint32_t>> states;
};
// Select 0 means the fixed-function path, and then neither the raw word nor the parameters reach
// the input.
struct RcProgram {
    std::uint8_t select = 0;  // 0: none; past the programs the target names: rawWord
    std::uint32_t rawWord = 0;
    std::vector<std::uint32_t> params;
};

// One input, field by field (raster_corpus.h).
struct RcInput {
    // The defaults describe a 16 x 16 target with viewport and scissor covering it. Whoever
    // changes the size must adapt the viewport too, as rcPoints does. Sizes run from 1 to 16,
    // because bytes() packs them into four bits each.
    std::uint8_t width = 16, height = 16;
    bool x8 = false, depth = false, d16 = false, index32 = false, texture = false;
    bool second = false, secondUnwritable = false;
    std::uint32_t colourFill = 0, depthFill = 0;
    std::uint8_t viewport[6] = {0, 0, 16, 16, 0, 255};
    std::int8_t scissor[4] = {0, 0, 16, 16};
    std::vector<RcElement> elements;
    RcStream streams[2];
    std::vector<std::uint8_t> indices;
    RasterFuzzFormat format = RasterFuzzFormat::A8R8G8B8;
    std::uint8_t textureShape = 0;
    std::vector<std::uint8_t> textureBytes;
    std::uint8_t addressU = kRcWrap, addressV = kRcWrap;
    std::uint32_t border = 0;
    std::uint8_t mag = kRcPoint, min = kRcPoint, mip = 0, maxMip = 0, srgb = 0;
    // Per stage: the colour operation with its two arguments, then the same for alpha. By default
    // stage 0 multiplies the texture by the current colour and takes alpha from the texture; stage
    // 1 is off.
    std::uint8_t stages[2][7] = {
        {kRcModulate, kRcTexture, kRcCurrent, kRcSelectArg1, kRcTexture, kRcCurrent, 0},
        {kRcDisable, kRcTexture, kRcCurrent, kRcDisable, kRcTexture, kRcCurrent, 0}};
    bool hasProjection = false;
    float projection[16] = {};
    RcProgram vertexProgram, pixelProgram;
    std::vector<std::pair<std::uint16_t, std::array<float, 4>>> vertexFloats, pixelFloats;
    std::uint32_t vertexBools = 0, pixelBools = 0;
    std::vector<RcDraw> draws;

    // Writes the fields in the one order the input format knows. Nothing marks where a field
    // starts, so a part written too long, too short or out of turn shifts all that follows. Counts
    // are cast to one or two bytes without a check, so lists must stay within 255 entries and
    // streams and indices within 65535 bytes.
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out;
        // Size minus one, width in the low half: 16 x 16 gives 0xFF and 12 x 10 gives 11 | 9 << 4
        // = 0x9B.
        out.push_back(static_cast<std::uint8_t>((width - 1) | (height - 1) << 4));
        // One bit per flag: a depth surface with 32-bit indices, as in rcDepthStencil, gives 2 | 8
        // = 0x0A.
        out.push_back(static_cast<std::uint8_t>(x8 | depth << 1 | d16 << 2 | index32 << 3 |
                                                texture << 4 | second << 5 |
                                                secondUnwritable << 6));
        appendWord(out, colourFill);
        appendWord(out, depthFill);
        for (std::uint8_t v : viewport) out.push_back(v);
        for (std::int8_t s : scissor) out.push_back(static_cast<std::uint8_t>(s));
        out.push_back(static_cast<std::uint8_t>(elements.size()));
        for (const RcElement& e : elements) {
            for (std::uint8_t b : {e.stream, e.offset, e.type, e.usage, e.index}) out.push_back(b);
        }
        for (const RcStream& s : streams) {
            appendHalf(out, static_cast<std::uint16_t>(s.bytes.size()));
            appendHalf(out, s.offset);
            appendHalf(out, s.stride);
            for (std::uint8_t b : s.bytes) out.push_back(b);
        }
        appendHalf(out, static_cast<std::uint16_t>(indices.size()));
        for (std::uint8_t b : indices) out.push_back(b);
        out.push_back(static_cast<std::uint8_t>(format));
        out.push_back(textureShape);
        // Works on a copy, which is padded with zeros or cut to the length that format and shape
        // call for. An input without a texture still writes four zero bytes here, as shape 0 is a
        // single A8R8G8B8 texel.
        std::vector<std::uint8_t> levels = textureBytes;
        levels.resize(rcTextureBytes(format, textureShape));  // the reader takes exactly these
        for (std::uint8_t b : levels) out.push_back(b);
        out.push_back(addressU);
        out.push_back(addressV);
        appendWord(out, border);
        for (std::uint8_t b : {mag, min, mip, maxMip, srgb}) out.push_back(b);
        for (const auto& stage : stages)
            for (std::uint8_t b : stage) out.push_back(b);
        out.push_back(hasProjection ? 1 : 0);
        if (hasProjection)
            for (float f : projection) appendFloat(out, f);
        // The number beside each program is the highest select that names a known one. A select
        // above it is followed by the raw word, so the layout depends on these limits.
        const std::pair<const RcProgram*, std::uint8_t> programs[] = {{&vertexProgram, 2},
                                                                      {&pixelProgram, 5}};
        for (const auto& [p, known] : programs) {
            out.push_back(p->select);
            if (p->select == 0) continue;
            if (p->select > known) appendWord(out, p->rawWord);
            out.push_back(static_cast<std::uint8_t>(p->params.size()));
            for (std::uint32_t w : p->params) appendWord(out, w);
        }
        // Each constant takes 18 bytes: a two-byte register number and four floats. The vertex
        // constants come first.
        for (const auto* floats : {&vertexFloats, &pixelFloats}) {
            out.push_back(static_cast<std::uint8_t>(floats->size()));
            for (const auto& [reg, value] : *floats) {
                appendHalf(out, reg);
                for (float f : value) appendFloat(out, f);
            }
        }
        appendWord(out, vertexBools);
        appendWord(out, pixelBools);
        // Stored as the count minus one, so there must be at least one draw; an empty list would
        // be written as 255.
        out.push_back(static_cast<std::uint8_t>(draws.size() - 1));
        for (const RcDraw& d : draws) {
            out.push_back(d.type);
            out.push_back(d.count);
            out.push_back(d.indexed ? 1 : 0);
            appendHalf(out, d.startVertex);
            // A negative base vertex keeps its two's complement bits: -3 becomes 0xFFFFFFFD.
            appendWord(out, static_cast<std::uint32_t>(d.baseVertex));
            appendHalf(out, d.startIndex);
            out.push_back(static_cast<std::uint8_t>(d.states.size()));
            for (const auto& [which, value] : d.states) {
                out.push_back(static_cast<std::uint8_t>(which));
                appendWord(out, value);
            }
        }
        return out;
    }
};

// The expected target (and D24S8 depth) after the draws.
struct RcImage {
    // Both planes hold one word per pixel, row by row from the top. The depth plane stays empty
    // without a depth surface, and the payload is then the colours alone.
    int width, height;
    std::vector<std::uint32_t> colour, depth;
    RcImage(int w, int h, std::uint32_t colourFill, bool hasDepth, std::uint32_t depthFill)
        : width(w), height(h), colour(std::size_t(w * h), colourFill) {
        if (hasDepth) depth.assign(std::size_t(w * h), depthFill);
    }
    // Pixels x0 <= x < x1, y0 <= y < y1.
    void rect(std::vector<std::uint32_t>& plane, int x0, int y0, int x1, int y1, std::uint32_t v) {
        // Writes without clipping, so callers must pass bounds inside the image. The right and
        // bottom bounds are left out: 2 to 6 fills columns 2, 3, 4 and 5.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) plane[std::size_t(y * width + x)] = v;
    }
    void pixel(int x, int y, std::uint32_t v) { colour[std::size_t(y * width + x)] = v; }
    // All colours come first, then all depth words: 1024 bytes for a 16 x 16 target, 2048 with
    // depth.
    std::vector<std::uint8_t> payload() const {
        std::vector<std::uint8_t> out;
        for (std::uint32_t v : colour) appendWord(out, v);
        for (std::uint32_t v : depth) appendWord(out, v);
        return out;
    }
};

// Appends 20 bytes, with w fixed at 1. That is the whole vertex of rcScreenDeclaration;
// rcTexturedQuad adds two floats of its own behind it to reach its stride of 28.
void rcVertexT(std::vector<std::uint8_t>& out, float x, float y, float z, std::uint32_t colour) {
    for (float f : {x, y, z, 1.0f}) appendFloat(out, f);
    appendWord(out, colour);
}

// The usual screen-space declaration: POSITIONT FLOAT4 @0 and D3DCOLOR @16 (stride 20).
void rcScreenDeclaration(RcInput& in) {
    // The colour starts at 16, right behind the four position floats. This replaces any elements
    // set before.
    in.elements = {{0, 0, kRcFloat4, kRcPositionT, 0}, {0, 16, kRcColour, kRcColourUsage, 0}};
    in.streams[0].stride = 20;
}

// The fixed-function stage 0 passing the diffuse colour and alpha.
void rcDiffuseOnly(RcInput& in) {
    // Needed for draws without a texture, since the default stage 0 reads one for both colour and
    // alpha. Selecting argument 1 makes the second arguments irrelevant.
    in.stages[0][0] = kRcSelectArg1;
    in.stages[0][1] = kRcDiffuse;
    in.stages[0][3] = kRcSelectArg1;
    in.stages[0][4] = kRcDiffuse;
}

// Pairs the input with the image worked out by hand. Nothing here runs the rasteriser, so the
// image must be changed along with the input.
RasterCorpusFile rcValid(const char* name, const RcInput& in, const RcImage& image) {
    return {name, in.bytes(), true, image.payload()};
}

// A 2 x 2 texture on an 8 x 8 quad (corners shifted by half a pixel), point sampled: each
// texel covers a 4 x 4 block; the white diffuse colour leaves the texels as they are.
RasterCorpusFile rcTexturedQuad() {
    RcInput in;
    in.texture = true;
    in.colourFill = 0xFF000000u;
    in.elements = {{0, 0, kRcFloat4, kRcPositionT, 0},
                   {0, 16, kRcColour, kRcColourUsage, 0},
                   {0, 20, kRcFloat2, kRcTexcoord, 0}};
    in.streams[0].stride = 28;
    // Pixel centres lie on whole coordinates, so edges at 1.5 and 9.5 cover columns 2 to 9 without
    // a centre on an edge. Column 5 gets u = 3.5 / 8 = 0.4375, still the left texel, and column 6
    // gets 0.5625, the right one.
    const float corners[4][4] = {
        {1.5f, 3.5f, 0, 0}, {9.5f, 3.5f, 1, 0}, {1.5f, 11.5f, 0, 1}, {9.5f, 11.5f, 1, 1}};
    for (const auto& c : corners) {
        rcVertexT(in.streams[0].bytes, c[0], c[1], 0.5f, 0xFFFFFFFFu);
        appendFloat(in.streams[0].bytes, c[2]);
        appendFloat(in.streams[0].bytes, c[3]);
    }
    // Two triangles that share the edge between corners 1 and 2. They name the corners in 16-bit
    // indices, as index32 is off.
    for (std::uint16_t i : {0, 1, 2, 2, 1, 3}) appendHalf(in.indices, i);
    in.textureShape = 1 | 1 << 3;  // 2 x 2, one level
    for (std::uint32_t texel : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu})
        appendWord(in.textureBytes, texel);
    in.addressU = in.addressV = kRcClamp;
    // Colour and alpha both become texture times diffuse. With a white, opaque diffuse colour even
    // the last texel's alpha of 0x80 comes through unchanged.
    in.stages[0][2] = kRcDiffuse;
    in.stages[0][3] = kRcModulate;
    in.stages[0][5] = kRcDiffuse;
    RcDraw draw{kRcTriangleList, 2, true, 0, 0, 0, {{RasterFuzzState::CullMode, kRcCullNone}}};
    in.draws = {draw};

    RcImage image(16, 16, in.colourFill, false, 0);
    image.rect(image.colour, 2, 4, 6, 8, 0xFFFF0000u);
    image.rect(image.colour, 6, 4, 10, 8, 0xFF00FF00u);
    image.rect(image.colour, 2, 8, 6, 12, 0xFF0000FFu);
    image.rect(image.colour, 6, 8, 10, 12, 0x80FFFFFFu);
    return rcValid("textured_quad", in, image);
}

// A clockwise strip of four triangles (positions and colours in two streams, the colours at
// an offset) blended half-transparent red over opaque blue:
// red 1 * 128/255 -> 128, blue 1 * 127/255 -> 127, alpha 128/255 * 128/255 + 127/255 -> 191.
RasterCorpusFile rcBlendedStrip() {
    RcInput in;
    in.colourFill = 0xFF0000FFu;
    in.elements = {{0, 0, kRcFloat4, kRcPositionT, 0}, {1, 0, kRcColour, kRcColourUsage, 0}};
    in.streams[0].stride = 16;
    in.streams[1].stride = 4;
    in.streams[1].offset = 4;
    // A filler word that the stream offset of 4 steps over. A reader that ignored the offset would
    // take it as the first vertex's colour.
    appendWord(in.streams[1].bytes, 0xDEADBEEFu);
    const float xs[3] = {0.5f, 6.5f, 12.5f};
    for (float x : xs) {
        // The lower vertex of each pair comes first, which makes the strip's first triangle
        // clockwise, so the default cull mode keeps it. Three pairs give six vertices and thus
        // four triangles.
        for (float y : {4.5f, 0.5f}) {
            for (float f : {x, y, 0.5f, 1.0f}) appendFloat(in.streams[0].bytes, f);
            appendWord(in.streams[1].bytes, 0x80FF0000u);
        }
    }
    rcDiffuseOnly(in);
    RcDraw draw{kRcTriangleStrip, 4, false, 0, 0, 0, {}};
    draw.states = {{RasterFuzzState::AlphaBlendEnable, 1},
                   {RasterFuzzState::SrcBlend, kRcBlendSrcAlpha},
                   {RasterFuzzState::DestBlend, kRcBlendInvSrcAlpha}};
    in.draws = {draw};

    RcImage image(16, 16, in.colourFill, false, 0);
    // Edges at 0.5, 12.5 and 4.5 cover columns 1 to 12 and rows 1 to 4. Pixels along shared edges
    // must be blended just once: a second pass would bring blue from 127 down to about 63.
    image.rect(image.colour, 1, 1, 13, 5, 0xBF80007Fu);
    return rcValid("blended_strip", in, image);
}

// A line without its last pixel, a strip of two lines with theirs, and a diagonal without.
RasterCorpusFile rcLines() {
    RcInput in;
    in.colourFill = 0xFF000000u;
    rcScreenDeclaration(in);
    const struct {
        float x, y;
        std::uint32_t colour;
    } vertices[] = {{1, 1, 0xFF00FF00u},  {9, 1, 0xFF00FF00u},   {3, 3, 0xFFFF0000u},
                    {3, 10, 0xFFFF0000u}, {10, 10, 0xFFFF0000u}, {5, 5, 0xFF0000FFu},
                    {12, 12, 0xFF0000FFu}};
    for (const auto& v : vertices) rcVertexT(in.streams[0].bytes, v.x, v.y, 0.5f, v.colour);
    rcDiffuseOnly(in);
    // The draws share one vertex list: the first line takes vertices 0 and 1, the strip 2 to 4 and
    // the diagonal 5 and 6. Each draw sets LastPixel itself, because the value from the draw
    // before would otherwise still hold.
    in.draws = {{kRcLineList, 1, false, 0, 0, 0, {{RasterFuzzState::LastPixel, 0}}},
                {kRcLineStrip, 2, false, 2, 0, 0, {{RasterFuzzState::LastPixel, 1}}},
                {kRcLineList, 1, false, 5, 0, 0, {{RasterFuzzState::LastPixel, 0}}}};

    RcImage image(16, 16, in.colourFill, false, 0);
    // Stops at column 8, since the line to (9, 1) leaves out its last pixel. The strip below
    // reaches its end at (10, 10), and the diagonal stops at (11, 11).
    image.rect(image.colour, 1, 1, 9, 2, 0xFF00FF00u);
    image.rect(image.colour, 3, 3, 4, 11, 0xFFFF0000u);
    image.rect(image.colour, 3, 10, 11, 11, 0xFFFF0000u);
    for (int k = 5; k < 12; ++k) image.pixel(k, k, 0xFF0000FFu);
    return rcValid("lines", in, image);
}

// Points on a 12 x 10 X8R8G8B8 target: each lands on pixel (floor(x + 0.5), floor(y + 0.5))
// with alpha stored as 255; points off the target draw nothing.
RasterCorpusFile rcPoints() {
    RcInput in;
    in.width = 12;
    in.height = 10;
    in.x8 = true;
    in.colourFill = 0x00102030u;
    // The default viewport of 16 x 16 would be larger than this target.
    in.viewport[2] = 12;
    in.viewport[3] = 10;
    rcScreenDeclaration(in);
    // (7.4, 3.6) lands on floor(7.9), floor(4.1) = (7, 4), and (3.5, 2.5) on (4, 3). (11.6, 0)
    // rounds to column 12 and is off the target, like (-1, 5) and (12, 2).
    const struct {
        float x, y;
        std::uint32_t colour;
    } points[] = {{0, 0, 0x40112233u},      {11, 9, 0x40445566u}, {7.4f, 3.6f, 0x40778899u},
                  {-1, 5, 0x40FFFFFFu},     {12, 2, 0x40FFFFFFu}, {11.6f, 0, 0x40FFFFFFu},
                  {3.5f, 2.5f, 0x40AABBCCu}};
    for (const auto& p : points) rcVertexT(in.streams[0].bytes, p.x, p.y, 0.5f, p.colour);
    rcDiffuseOnly(in);
    in.draws = {{kRcPoints, 7, false, 0, 0, 0, {}}};

    // Pixels that no point touches keep the fill word as given, with its top byte of 0; only drawn
    // pixels get 255 there.
    RcImage image(12, 10, in.colourFill, false, 0);
    image.pixel(0, 0, 0xFF112233u);
    image.pixel(11, 9, 0xFF445566u);
    image.pixel(7, 4, 0xFF778899u);
    image.pixel(4, 3, 0xFFAABBCCu);
    return rcValid("points", in, image);
}

// Three quads through 32-bit indices and base vertices into a D24S8 surface cleared to depth 1:
// A (pixels 2..7) writes stencil 1 only; B (4..11, depth 0.25) draws where the stencil is 1;
// C (6..13, depth 0.5, no stencil test) draws where its depth is less than the stored one.
RasterCorpusFile rcDepthStencil() {
    RcInput in;
    in.depth = true;
    in.index32 = true;
    in.colourFill = 0xFF000000u;
    // The upper 24 bits are the depth, here its largest value, and the low 8 bits the stencil,
    // here 0.
    in.depthFill = 0xFFFFFF00u;
    rcScreenDeclaration(in);
    const struct {
        float x0, x1, z;
        std::uint32_t colour;
    } quads[] = {{1.5f, 7.5f, 0.5f, 0xFFFFFFFFu},
                 {3.5f, 11.5f, 0.25f, 0xFFFF0000u},
                 {5.5f, 13.5f, 0.5f, 0xFF00FF00u}};
    for (const auto& q : quads) {
        // Each quad is a square on the diagonal, so x0 and x1 serve for rows as well as columns.
        // The corners come in the order the shared indices expect.
        rcVertexT(in.streams[0].bytes, q.x0, q.x0, q.z, q.colour);
        rcVertexT(in.streams[0].bytes, q.x1, q.x0, q.z, q.colour);
        rcVertexT(in.streams[0].bytes, q.x0, q.x1, q.z, q.colour);
        rcVertexT(in.streams[0].bytes, q.x1, q.x1, q.z, q.colour);
    }
    for (std::uint32_t i : {0, 1, 2, 2, 1, 3}) appendWord(in.indices, i);
    rcDiffuseOnly(in);
    using S = RasterFuzzState;
    // Base vertices 0, 4 and 8 let the same six indices draw each quad. The later draws list only
    // the states that change: the third still has the depth test, depth writes and the less
    // comparison of the second, and switches off just the stencil.
    in.draws = {{kRcTriangleList,
                 2,
                 true,
                 0,
                 0,
                 0,
                 {{S::CullMode, kRcCullNone},
                  {S::ZEnable, 1},
                  {S::ZWriteEnable, 0},
                  {S::StencilEnable, 1},
                  {S::StencilFunc, kRcAlways},
                  {S::StencilPass, kRcReplace},
                  {S::StencilRef, 1},
                  {S::ColorWriteEnable, 0}}},
                {kRcTriangleList,
                 2,
                 true,
                 0,
                 4,
                 0,
                 {{S::ZWriteEnable, 1},
                  {S::ZFunc, kRcLess},
                  {S::StencilFunc, kRcEqual},
                  {S::StencilPass, kRcKeep},
                  {S::ColorWriteEnable, 0xF}}},
                {kRcTriangleList, 2, true, 0, 8, 0, {{S::StencilEnable, 0}}}};

    RcImage image(16, 16, in.colourFill, true, in.depthFill);
    // Depth 0.5 -> round(0.5 * 16777215) = 0x800000; 0.25 -> 0x400000.
    image.rect(image.depth, 2, 2, 8, 8, 0xFFFFFF01u);
    // Painted in a different order from the draws: C goes in first and B over it. Where they
    // overlap, in pixels 6 and 7, B has already stored depth 0.25, so C's 0.5 fails the test. B
    // itself shows only in pixels 4 to 7, where A left stencil 1.
    image.rect(image.colour, 6, 6, 14, 14, 0xFF00FF00u);
    image.rect(image.depth, 6, 6, 14, 14, 0x80000000u);
    image.rect(image.colour, 4, 4, 8, 8, 0xFFFF0000u);
    image.rect(image.depth, 4, 4, 8, 8, 0x40000001u);
    return rcValid("depth_stencil", in, image);
}

// The 2D declaration through the transform program (c0..c3 map pixels to clip space, depth
// 0.5) and the 2D pixel program without a texture: vertex colour (255, 128, 0) times c2 =
// (1, 0.5, 1, 1) gives (255, 64, 0). A fan of two clockwise triangles and one counter-clockwise
// one, which the default cull mode removes.
RasterCorpusFile rcProgramDraw() {
    RcInput in;
    in.colourFill = 0xFF000000u;
    in.elements = {{0, 0, kRcFloat4, kRcPosition, 0},
                   {0, 16, kRcUbyte4n, kRcColourUsage, 0},
                   {0, 20, kRcFloat2, kRcTexcoord, 0}};
    in.streams[0].stride = 28;
    // The first four corners form the rectangle. The last triangle of the fan, corners 0, 3 and 4,
    // turns the other way; if it were not culled, it would colour pixels below row 9.
    const float corners[5][2] = {
        {3.5f, 5.5f}, {13.5f, 5.5f}, {13.5f, 9.5f}, {3.5f, 9.5f}, {5.5f, 13.5f}};
    for (const auto& c : corners) {
        for (float f : {c[0], c[1], 0.0f, 1.0f}) appendFloat(in.streams[0].bytes, f);
        // Four separate bytes in the order red, green, blue, alpha, unlike the packed D3DCOLOR
        // word of the other inputs.
        for (std::uint8_t b : {255, 128, 0, 255}) in.streams[0].bytes.push_back(b);
        appendFloat(in.streams[0].bytes, 0.0f);
        appendFloat(in.streams[0].bytes, 0.0f);
    }
    in.vertexProgram = {1, 0, {0, kRcNoRegister}};
    in.pixelProgram = {4, 0, {2, 3, 4, kRcNoRegister}};
    // Clip x is x / 8 - 1 and clip y is 1 - y / 8. Corner x = 3.5 gives -0.5625, which the
    // 16-pixel viewport turns back into (-0.5625 + 1) * 8 = 3.5.
    in.vertexFloats = {
        {0, {0.125f, 0, 0, -1}}, {1, {0, -0.125f, 0, 1}}, {2, {0, 0, 0, 0.5f}}, {3, {0, 0, 0, 1}}};
    in.pixelFloats = {{2, {1, 0.5f, 1, 1}}};
    in.draws = {{kRcTriangleFan, 3, false, 0, 0, 0, {}}};

    RcImage image(16, 16, in.colourFill, false, 0);
    // Green is 128 * 0.5 = 64, or 0x40. Edges at 3.5 and 13.5 cover columns 4 to 13, those at 5.5
    // and 9.5 rows 6 to 9.
    image.rect(image.colour, 4, 6, 14, 10, 0xFFFF4000u);
    return rcValid("program_draw", in, image);
}

// The post effects' full-target quad (positions and texture coordinates 0..1, a
// counter-clockwise strip drawn without culling) through the screen-quad program, moved 4
// pixels right of the half-pixel shift (c0), reading the right half of a 2 x 2 texture (c1:
// u scaled by 0.5 from 0.5), copied as it is: columns 0..3 keep the fill, then the top half
// shows texel (1, 0) and the bottom half texel (1, 1), its alpha kept.
RasterCorpusFile rcScreenQuadCopy() {
    RcInput in;
    in.texture = true;
    in.colourFill = 0xFF000000u;
    in.elements = {{0, 0, kRcFloat4, kRcPosition, 0}, {0, 16, kRcFloat2, kRcTexcoord, 0}};
    in.streams[0].stride = 24;
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    // Six floats per vertex, the stride of 24: position x, y, 0.5, 1 and then the same x and y
    // again as texture coordinates.
    for (const auto& c : corners)
        for (float f : {c[0], c[1], 0.5f, 1.0f, c[0], c[1]}) appendFloat(in.streams[0].bytes, f);
    in.textureShape = 1 | 1 << 3;  // 2 x 2, one level
    for (std::uint32_t texel : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu})
        appendWord(in.textureBytes, texel);
    in.vertexProgram = {2, 0, {0, 1}};
    in.pixelProgram = {5, 0, {0}};
    // The shift is 4 - 0.5 = 3.5 pixels across and -0.5 down, as parts of the 16-pixel target. The
    // quad then spans 3.5 to 19.5, and what passes the right border is cut off. Column 4 reads u =
    // 0.5 + 0.5 * 0.5 / 16, about 0.516, so every visible column falls in the right texel.
    in.vertexFloats = {{0, {3.5f / 16, -0.5f / 16, 0, 0}}, {1, {0.5f, 1, 0.5f, 0}}};
    in.draws = {{kRcTriangleStrip, 2, false, 0, 0, 0, {{RasterFuzzState::CullMode, kRcCullNone}}}};

    RcImage image(16, 16, in.colourFill, false, 0);
    image.rect(image.colour, 4, 0, 16, 8, 0xFF00FF00u);
    image.rect(image.colour, 4, 8, 16, 16, 0x80FFFFFFu);
    return rcValid("screen_quad_copy", in, image);
}

// A linear congruential generator that wraps at 32 bits. The same seed gives the same bytes each
// time, which keeps the corpus reproducible. It takes the top byte because the low bits of such a
// generator repeat after short periods.
std::vector<std::uint8_t> rcNoise(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> out(count);
    for (std::uint8_t& b : out) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return out;
}

// Perspective quads through the fixed-function projection, a texture of the format with four
// levels sampled linearly with mirror and border addressing, blended; most with a second
// target.
RasterCorpusFile rcFormatSeed(RasterFuzzFormat format, std::uint32_t seed) {
    RcInput in;
    in.texture = true;
    in.depth = true;
    // The seed varies the surfaces from format to format. Seed 11 gives a 16-bit depth surface and
    // an unwritable second target, seed 12 has no second target, and seed 13 has a writable one.
    in.d16 = (seed & 1) != 0;
    in.second = seed % 3 != 0;
    in.secondUnwritable = seed % 3 == 2;
    in.colourFill = 0x80402010u;
    in.depthFill = 0xFFFFFFFFu;
    in.elements = {{0, 0, kRcFloat4, kRcPosition, 0},
                   {0, 16, kRcColour, kRcColourUsage, 0},
                   {0, 20, kRcFloat2, kRcTexcoord, 0}};
    in.streams[0].stride = 28;
    const float quad[4][4] = {{-1.5f, -1.2f, 0.2f, 1.0f},
                              {1.3f, -1.0f, 0.5f, 2.0f},
                              {-1.0f, 1.4f, 0.9f, 3.0f},
                              {1.2f, 1.1f, 1.2f, 0.5f}};
    const std::vector<std::uint8_t> colours = rcNoise(16, seed);
    for (int i = 0; i < 4; ++i) {
        // Multiplying by w cancels the later division, so the corners end up where the table puts
        // them, while the differing w values call for perspective-correct interpolation. Several
        // corners lie beyond 1 or -1, and the last has depth 1.2, so clipping is exercised as
        // well.
        const float w = quad[i][3];
        for (float f : {quad[i][0] * w, quad[i][1] * w, quad[i][2] * w, w})
            appendFloat(in.streams[0].bytes, f);
        for (int k = 0; k < 4; ++k) in.streams[0].bytes.push_back(colours[std::size_t(4 * i + k)]);
        // u runs from -1 to 2 and v from -0.75 to 1.75, past 0 and 1 on both sides, so mirror and
        // border addressing both come into play.
        appendFloat(in.streams[0].bytes, static_cast<float>(i & 1) * 3.0f - 1.0f);
        appendFloat(in.streams[0].bytes, static_cast<float>(i >> 1) * 2.5f - 0.75f);
    }
    in.format = format;
    in.textureShape = 7 | 5 << 3 | 3 << 6;  // 8 x 6, four levels
    // A seed of its own keeps the texels from starting with the same bytes as the vertex colours.
    in.textureBytes = rcNoise(rcTextureBytes(format, in.textureShape), seed + 7);
    in.addressU = kRcMirror;
    in.addressV = kRcBorder;
    in.border = 0x80FF00FFu;
    in.mag = kRcLinear;
    in.min = kRcLinear;
    in.mip = kRcPoint;
    in.maxMip = 0;
    in.srgb = static_cast<std::uint8_t>(seed & 2);
    in.stages[0][2] = kRcDiffuse;
    in.stages[0][3] = kRcModulate;
    in.stages[0][5] = kRcDiffuse;
    in.hasProjection = true;
    // The identity matrix leaves the positions as they are; the perspective comes from the w
    // values in the vertices.
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(in.projection, projection, sizeof projection);
    using S = RasterFuzzState;
    // The last two states depend on the seed: 11 turns sRGB writing off and gives the second
    // target the mask 0xB, while 16 gives it the mask 0, which writes no channel.
    in.draws = {{kRcTriangleStrip,
                 2,
                 false,
                 0,
                 0,
                 0,
                 {{S::CullMode, kRcCullNone},
                  {S::ZEnable, 1},
                  {S::AlphaBlendEnable, 1},
                  {S::SrcBlend, kRcBlendSrcAlpha},
                  {S::DestBlend, kRcBlendInvSrcAlpha},
                  {S::SrgbWriteEnable, seed & 4},
                  {S::ColorWriteEnable1, seed & 0xF}}}};
    // Must follow the order of RasterFuzzFormat, as does the size table in rcTextureBytes; a new
    // format needs an entry in both.
    static const char* const names[] = {"a8r8g8b8", "x8r8g8b8", "a8",   "l8",   "a8l8", "a4r4g4b4",
                                        "r5g6b5",   "a1r5g5b5", "dxt1", "dxt3", "dxt5", "r32f"};
    return {std::string("format_") + names[static_cast<int>(format)], in.bytes(), false, {}};
}

// Coordinates that are not finite or far off the target, with the scissor test on.
RasterCorpusFile rcExtremeSeed() {
    RcInput in;
    in.depth = true;
    in.d16 = true;
    rcScreenDeclaration(in);
    // The product overflows a float and becomes infinity; inf - inf in the table below then gives
    // a NaN.
    const float inf = 1e30f * 1e30f;
    // Nine vertices, and each draw uses all of them: three triangles, a strip of eight lines and
    // nine points.
    const float values[][3] = {
        {-1e30f, -1e30f, 0.5f}, {1e30f, 3, 0.5f}, {3, 1e30f, 2.0f}, {inf, 0, 0},   {0, -inf, 0},
        {inf - inf, 5, 0.5f},   {8, 8, -1.0f},    {1e9f, -1e9f, 0}, {-5, -5, 0.5f}};
    for (const auto& v : values) rcVertexT(in.streams[0].bytes, v[0], v[1], v[2], 0x80FFFFFFu);
    rcDiffuseOnly(in);
    // -4 and 100 lie outside the 16-pixel target. Both still fit the signed byte that holds a
    // scissor value.
    in.scissor[0] = -4;
    in.scissor[1] = 3;
    in.scissor[2] = 100;
    in.scissor[3] = 12;
    using S = RasterFuzzState;
    in.draws = {{kRcTriangleList,
                 3,
                 false,
                 0,
                 0,
                 0,
                 {{S::CullMode, kRcCullNone}, {S::ZEnable, 1}, {S::ScissorTestEnable, 1}}},
                {kRcLineStrip, 8, false, 0, 0, 0, {}},
                {kRcPoints, 9, false, 0, 0, 0, {}}};
    return {"extreme_coordinates", in.bytes(), false, {}};
}

// Indices past the vertices, a negative base vertex, a stream too short for some vertices, an
// odd index byte and a viewport larger than the target.
RasterCorpusFile rcOutOfBoundsSeed() {
    RcInput in;
    in.width = 5;
    in.height = 7;
    in.viewport[2] = 200;
    in.viewport[3] = 200;
    in.elements = {{0, 0, kRcFloat4, kRcPositionT, 0}, {1, 0, kRcColour, kRcColourUsage, 0}};
    in.streams[0].stride = 20;
    for (int i = 0; i < 6; ++i)
        rcVertexT(in.streams[0].bytes, static_cast<float>(i * 3 % 7), static_cast<float>(i * 5 % 8),
                  0, 0xFFFFFFFFu);
    in.streams[1].offset = 4;
    in.streams[1].stride = 8;  // the colours of vertices 5 and up lie past the stream
    // Vertex 4 reads its colour from bytes 36 to 39, the last of the 40; vertex 5 would start at 4
    // + 5 * 8 = 44.
    in.streams[1].bytes = rcNoise(40, 3);
    for (std::uint16_t i : {0, 1, 2, 60000, 3, 4, 5, 2, 1}) appendHalf(in.indices, i);
    in.indices.push_back(7);  // an odd byte
    rcDiffuseOnly(in);
    // The first draw asks for twelve indices where nine whole ones exist. The second takes base
    // vertex -3, which turns indices 0 to 2 negative, and the third wants 40 vertices from vertex
    // 2 on, where the position stream holds six.
    in.draws = {{kRcTriangleList, 4, true, 0, 0, 0, {{RasterFuzzState::CullMode, kRcCullNone}}},
                {kRcTriangleStrip, 8, true, 0, -3, 1, {}},
                {kRcLineList, 20, false, 2, 0, 0, {}}};
    return {"out_of_bounds", in.bytes(), false, {}};
}

}  // namespace

// Inputs with a worked-out image come first, then those without one. Each format gets its own
// seed, from 11 upwards in the order of the formats, so inserting a format in the middle changes
// the bytes of those behind it.
std::vector<RasterCorpusFile> rasterCorpus() {
    std::vector<RasterCorpusFile> files;
    files.push_back(rcTexturedQuad());
    files.push_back(rcBlendedStrip());
    files.push_back(rcLines());
    files.push_back(rcPoints());
    files.push_back(rcDepthStencil());
    files.push_back(rcProgramDraw());
    files.push_back(rcScreenQuadCopy());
    for (std::uint8_t f = 0; f < static_cast<std::uint8_t>(RasterFuzzFormat::Count); ++f)
        files.push_back(rcFormatSeed(static_cast<RasterFuzzFormat>(f), 11u + f));
    files.push_back(rcExtremeSeed());
    files.push_back(rcOutOfBoundsSeed());
    return files;
}

}  // namespace z64test
