// Draws and presents of the device: the notes a draw leaves, the rasteriser's view of the
// device's bindings and states, and the presented frame handed to the frame keeper.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/d3d9/device_state.h"
#include "platform/d3d9/raster.h"
#include "platform/d3d9/snapshots.h"

namespace d3d9 {

namespace {
// Turns the device's bound state into one raster::DrawState per drawCall and sends it to a back
// end or the software rasteriser. drawCall first leaves its notes, then gathers targets, streams,
// shaders, stages and textures, and hands the result to drawOnce, once or once per instance.
// Surfaces carry the shared state: a clear may be pending on one, and a back end may hold newer
// pixels, so backendTarget must run before a target is drawn through a back end and backendWrote
// after. keepPresentedFrame reads the same pending state to pass a frame on. The observer is
// stored with release and loaded with acquire, so a drawing thread sees it fully built.
std::atomic<raster::DrawObserver*> drawObserver{nullptr};
// Draws do not read this pointer; they use state_->backend, so storing another one here leaves a
// device that already took its back end unchanged.
std::atomic<DrawBackend*> g_drawBackend{nullptr};

// The program words of a code blob: words [W - 1 - P, W - 1) (d3dx9.h).
struct DrawProgram {
    const DWORD* words = nullptr;
    std::size_t count = 0;
};

// Takes the blob's word total from code[2] and the program length from code[4]. With 40 words and
// a program of 10, the program is words 29 to 38 and word 39 stays out. A blob that is too short
// or disagrees with its own size gives a null pointer and count 0.
DrawProgram drawProgramOf(const platform::CrtVector<DWORD>& code) {
    DrawProgram p;
    if (code.size() < 6) return p;
    const std::size_t w = code[2], count = code[4];
    // The count is compared with w - 1 before the subtraction below, which would otherwise wrap
    // for a count that is too large.
    if (w != code.size() || count > w - 1) return p;
    p.words = code.data() + (w - 1 - count);
    p.count = count;
    return p;
}

// A target of another format is noted and left out of the draw state; it does not stop the draw.
bool drawWritesColour(D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; }
bool drawWritesDepth(D3DFORMAT f) { return f == D3DFMT_D24S8 || f == D3DFMT_D16; }

// Render states are DWORDs, so float states such as the fog distances arrive as bit patterns.
// Copying the bits keeps the value, where a cast would convert the integer: 0x3F800000 becomes
// 1.0f.
float drawFloatOf(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

raster::Image drawImageOf(IDirect3DSurface9* s) {
    raster::Image image;
    image.bits = s->bytes();  // settles a pending clear
    image.pitch = s->pitch();
    image.width = s->width();
    image.height = s->height();
    image.format = s->format();
    return image;
}
}  // namespace

void raster::setDrawObserver(DrawObserver* observer) {
    drawObserver.store(observer, std::memory_order_release);
}

void setDrawBackend(DrawBackend* backend) { g_drawBackend.store(backend); }
DrawBackend* drawBackend() { return g_drawBackend.load(); }

// Makes a surface ready to be drawn or cleared by the back end and leaves no clear pending on it.
// False means there is no back end or no surface; a clear the back end declines is settled into
// the bytes and still gives true.
bool IDirect3DDevice9::backendTarget(IDirect3DSurface9* s) {
    DrawBackend* backend = state_->backend;
    if (!backend || !s) return false;
    const DWORD flags = s->pendingFlags_;
    if (flags == 0) return true;
    // A pending whole clear becomes the back end's, when it replaces every channel; a partial
    // one is written into the bytes, which the back end then takes.
    const raster::Image image = imageOfSurface(s);
    bool cleared = false;
    // The flags must be exactly the colour clear, and a depth clear must cover all that the format
    // stores. D24S8 with a pending depth clear but no stencil clear goes to settle(), while D16
    // has no stencil and needs the depth flag alone.
    if (flags == D3DCLEAR_TARGET && drawWritesColour(s->format())) {
        cleared = backend->clearColour(image, s->pendingColor_, nullptr);
    } else if (drawWritesDepth(s->format()) && (flags & D3DCLEAR_ZBUFFER) &&
               ((flags & D3DCLEAR_STENCIL) || s->format() == D3DFMT_D16)) {
        cleared = backend->clearDepth(image, s->pendingZ_, s->pendingStencil_, true,
                                      s->format() == D3DFMT_D24S8, nullptr);
    }
    if (cleared) {
        // The clear now lives in the back end's copy. Left pending, it would be applied again by
        // the next backendTarget, over whatever was drawn in between.
        s->dropPending();
        s->backendHeld_ = s->backendNewer_ = true;
    } else {
        s->settle();
    }
    return true;
}

void IDirect3DDevice9::backendWrote(IDirect3DSurface9* s) {
    if (s) s->backendHeld_ = s->backendNewer_ = true;
}

// Logs a format the first time it is met. The format is stored before the log line, so a failed
// allocation loses the note for this draw but never throws into it.
void IDirect3DDevice9::noteFormat(D3DFORMAT format) {
    if (std::find(notedFormats_.begin(), notedFormats_.end(), format) != notedFormats_.end())
        return;
    try {
        notedFormats_.push_back(format);
    } catch (const std::bad_alloc&) {
        return;  // noted again next time
    }
    log("NoDraw(format %u)", format);
}

// False when a running texture stage names an operation the stand-in does not run.
bool IDirect3DDevice9::noteStageProblems() {
    for (UINT i = 0; i < kTextureStages; ++i) {
        const DWORD colorOp = stageStates_[i][D3DTSS_COLOROP];
        const DWORD alphaOp = stageStates_[i][D3DTSS_ALPHAOP];
        if (colorOp == D3DTOP_DISABLE) return true;
        if (raster::knowsStageOperation(colorOp) && raster::knowsStageOperation(alphaOp)) continue;
        // One flag serves the whole device, so a second unknown operation is not logged. When both
        // operations of a stage are unknown, the colour one is named.
        if (!unknownStageOpNoted_) {
            unknownStageOpNoted_ = true;
            log("NoDraw(stage op %u)", raster::knowsStageOperation(colorOp) ? alphaOp : colorOp);
        }
        return false;
    }
    return true;
}

// Writes the draw's notes; false when a bound shader's program or a stage operation is unknown
// (nothing is drawn).
bool IDirect3DDevice9::noteDrawProblems() {
    // The checks run on after a failure, so one draw can note a bad vertex program, a bad pixel
    // program and odd formats together. Each shader object carries its own flag and is logged
    // once.
    bool known = true;
    if (vertexShader_) {
        const DrawProgram p = drawProgramOf(vertexShader_->code());
        if (!raster::knowsVertexProgram(p.words, p.count)) {
            known = false;
            if (!vertexShader_->unknownNoted_) {
                vertexShader_->unknownNoted_ = true;
                log("NoDraw(program 0x%08x of #%u)", p.count ? p.words[0] : 0u,
                    vertexShader_->id());
            }
        }
    }
    if (pixelShader_) {
        const DrawProgram p = drawProgramOf(pixelShader_->code());
        if (!raster::knowsPixelProgram(p.words, p.count)) {
            known = false;
            if (!pixelShader_->unknownNoted_) {
                pixelShader_->unknownNoted_ = true;
                log("NoDraw(program 0x%08x of #%u)", p.count ? p.words[0] : 0u, pixelShader_->id());
            }
        }
    }
    // The fixed-function stages matter only without a pixel shader, so they are neither checked
    // nor noted while one is bound.
    if (!pixelShader_ && !noteStageProblems()) known = false;
    for (IDirect3DSurface9* t : targets_)
        if (t && !drawWritesColour(t->format())) noteFormat(t->format());
    if (depth_ && !drawWritesDepth(depth_->format())) noteFormat(depth_->format());
    return known;
}

void IDirect3DDevice9::drawCall(D3DPRIMITIVETYPE type, UINT primitiveCount, bool indexed,
                                UINT startVertex, std::int32_t baseVertex, UINT startIndex) {
    // The notes come first in the condition, so they are written even when rasterising is off or
    // the draw has no primitives.
    if (!noteDrawProblems() || !state_->script->rasterize || primitiveCount == 0) return;

    raster::DrawState ds;
    ds.renderStates = renderStates_;
    ds.viewport = viewport_;
    ds.scissor = scissor_;
    // Through a back end the targets' bytes stay where they are: it holds the newer copies.
    const bool viaBackend = state_->backend != nullptr;
    // backendTarget hands over or settles the pending clear before imageOfSurface, which settles
    // nothing itself. Without a back end, drawImageOf settles through bytes().
    auto targetImage = [&](IDirect3DSurface9* s) {
        return viaBackend && backendTarget(s) ? imageOfSurface(s) : drawImageOf(s);
    };
    // A slot skipped here keeps an image without bits, and drawOnce goes by the bits to tell which
    // targets took part.
    for (UINT i = 0; i < kMaxTargets; ++i)
        if (targets_[i] && drawWritesColour(targets_[i]->format()))
            ds.colour[i] = targetImage(targets_[i]);
    // The depth surface is touched only when a depth or stencil test runs: a frame that leaves
    // both off never pays for its pending clear.
    if (depth_ && drawWritesDepth(depth_->format()) &&
        (renderStates_[D3DRS_ZENABLE] != 0 || renderStates_[D3DRS_STENCILENABLE] != 0))
        ds.depth = targetImage(depth_);
    if (declaration_) {
        ds.elements = declaration_->elements();
        ds.elementCount = declaration_->elementCount();
    }
    // Both limits apply because the draw state and the device's own arrays have separate sizes.
    for (UINT i = 0; i < raster::kStreams && i < kMaxStages; ++i) {
        if (!streams_[i]) continue;
        ds.streams[i].bytes = streams_[i]->bytes();
        ds.streams[i].size = streams_[i]->size();
        ds.streams[i].offset = streamOffsets_[i];
        ds.streams[i].stride = streamStrides_[i];
        ds.streams[i].buffer = streams_[i]->id();
        ds.streams[i].version = streams_[i]->version();
    }
    if (indexed && indices_) {
        ds.indices = indices_->bytes();
        ds.indexBytes = indices_->size();
        ds.index32 = indices_->format() == D3DFMT_INDEX32;
        ds.indexBuffer = indices_->id();
        ds.indexVersion = indices_->version();
    }

    raster::Shading& sh = ds.shading;
    if (vertexShader_) {
        const DrawProgram p = drawProgramOf(vertexShader_->code());
        sh.vertexProgram = p.words;
        sh.vertexProgramWords = p.count;
    }
    if (pixelShader_) {
        const DrawProgram p = drawProgramOf(pixelShader_->code());
        sh.pixelProgram = p.words;
        sh.pixelProgramWords = p.count;
    }
    // Register set 0 belongs to the vertex shader and set 1 to the pixel shader.
    sh.vertexF = registers_[0].f;
    sh.vertexI = registers_[0].i;
    sh.vertexB = registers_[0].b;
    sh.pixelF = registers_[1].f;
    sh.pixelI = registers_[1].i;
    sh.pixelB = registers_[1].b;
    sh.world = transforms_[0];
    sh.view = transforms_[1];
    sh.projection = transforms_[2];
    for (UINT i = 0; i < raster::kStages; ++i) {
        const DWORD* s = stageStates_[i];
        raster::Stage& st = sh.stages[i];
        st.colorOp = s[D3DTSS_COLOROP];
        st.colorArg1 = s[D3DTSS_COLORARG1];
        st.colorArg2 = s[D3DTSS_COLORARG2];
        st.alphaOp = s[D3DTSS_ALPHAOP];
        st.alphaArg1 = s[D3DTSS_ALPHAARG1];
        st.alphaArg2 = s[D3DTSS_ALPHAARG2];
        // The low word is the coordinate set; the high word holds Direct3D's coordinate generation
        // flags. A value of 0x00020001 gives set 1.
        st.texCoordIndex = s[D3DTSS_TEXCOORDINDEX] & 0xFFFFu;
        st.colorArg0 = s[D3DTSS_COLORARG0];
        st.alphaArg0 = s[D3DTSS_ALPHAARG0];
    }
    sh.textureFactor = renderStates_[D3DRS_TEXTUREFACTOR];
    sh.fog.enabled = renderStates_[D3DRS_FOGENABLE] != 0;
    sh.fog.tableMode = renderStates_[D3DRS_FOGTABLEMODE];
    sh.fog.color = renderStates_[D3DRS_FOGCOLOR];
    sh.fog.start = drawFloatOf(renderStates_[D3DRS_FOGSTART]);
    sh.fog.end = drawFloatOf(renderStates_[D3DRS_FOGEND]);
    sh.fog.density = drawFloatOf(renderStates_[D3DRS_FOGDENSITY]);
    // The draw state points into this array, so it has to live until the last drawOnce below, and
    // those pointers are dead once drawCall returns.
    raster::Texture textures[raster::kSamplers];
    for (UINT i = 0; i < raster::kSamplers; ++i) {
        const DWORD* s = samplerStates_[i];
        raster::Sampler& sa = sh.samplers[i];
        sa.addressU = s[D3DSAMP_ADDRESSU];
        sa.addressV = s[D3DSAMP_ADDRESSV];
        sa.border = s[D3DSAMP_BORDERCOLOR];
        sa.magFilter = s[D3DSAMP_MAGFILTER];
        sa.minFilter = s[D3DSAMP_MINFILTER];
        sa.mipFilter = s[D3DSAMP_MIPFILTER];
        sa.maxMipLevel = s[D3DSAMP_MAXMIPLEVEL];
        sa.srgb = s[D3DSAMP_SRGBTEXTURE];
        // Cube and volume textures sample as none.
        auto* texture = i < kMaxStages ? dynamic_cast<IDirect3DTexture9*>(textures_[i]) : nullptr;
        if (!texture) continue;
        raster::Texture& t = textures[i];
        // Levels beyond the rasteriser's limit are ignored, and a missing level ends the chain, so
        // the levels counted are contiguous: with level 3 missing, levelCount is 3.
        const UINT levels = std::min<UINT>(texture->GetLevelCount(), raster::kMaxLevels);
        for (UINT l = 0; l < levels; ++l) {
            IDirect3DSurface9* level = texture->level(l);
            if (!level) break;
            if (l == 0) t.format = level->format();
            // A back end reads a level it holds from its own copy.
            std::uint8_t* bits = nullptr;
            if (viaBackend) {
                // imageOfSurface would give the bytes without the pending clear, so it is settled
                // first.
                if (level->pendingFlags_ != 0) level->settle();
                bits = imageOfSurface(level).bits;
            } else {
                bits = level->bytes();
            }
            t.levels[l] = {bits, level->pitch(), level->width(), level->height()};
            t.levelCount = l + 1;
            t.version = std::max(t.version, level->generation());
        }
        sh.textures[i] = &t;
    }

    raster::DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.indexed = indexed;
    call.startVertex = startVertex;
    call.baseVertex = baseVertex;
    call.startIndex = startIndex;
    const UINT freq0 = streamFreqs_[0];
    if (!indexed || (freq0 & D3DSTREAMSOURCE_INDEXEDDATA) == 0) {
        drawOnce(ds, call);
        return;
    }
    // Instanced: each instance reads its element of every instance-data stream at stride 0.
    constexpr UINT kCountMask = ~(D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA);
    // The two top bits are flags and the rest is the count: 0x40000005 means 5 instances. A count
    // of 0 is drawn as 1.
    const UINT instances = std::max<UINT>(freq0 & kCountMask, 1);
    for (UINT k = 0; k < instances; ++k) {
        bool readable = true;
        // Stream 0 carries the instance count, so instance data is looked for from stream 1 on.
        for (UINT j = 1; j < raster::kStreams && j < kMaxStages; ++j) {
            if ((streamFreqs_[j] & D3DSTREAMSOURCE_INSTANCEDATA) == 0 || !streams_[j]) continue;
            const UINT divisor = std::max<UINT>(streamFreqs_[j] & kCountMask, 1);
            // The sum starts from the device's own offset, because ds holds that of the previous
            // instance. With offset 64, stride 32 and divisor 2, instance 5 reads at 64 + 2 * 32 =
            // 128. The 64-bit product cannot wrap.
            const std::uint64_t offset =
                streamOffsets_[j] + std::uint64_t{k / divisor} * streamStrides_[j];
            // Past the stream's bytes no later instance can be read either.
            if (offset >= ds.streams[j].size) readable = false;
            ds.streams[j].offset = static_cast<UINT>(std::min<std::uint64_t>(offset, ~0u));
            ds.streams[j].stride = 0;
        }
        if (!readable) break;
        drawOnce(ds, call);
    }
}

// Runs once per instance, so an observer sees an instanced call as several draws. The back end is
// asked first, and the software rasteriser draws only when there is none or it refuses.
void IDirect3DDevice9::drawOnce(const raster::DrawState& ds, const raster::DrawCall& call) {
    if (raster::DrawObserver* observer = drawObserver.load(std::memory_order_acquire))
        observer->drawing(ds, call);
    if (DrawBackend* backend = state_->backend) {
        // Whatever was passed in as a target counts as written, the depth surface included, even
        // if the draw left it unchanged.
        if (backend->draw(ds, call)) {
            for (UINT i = 0; i < kMaxTargets; ++i)
                if (ds.colour[i].bits) backendWrote(targets_[i]);
            if (ds.depth.bits) backendWrote(depth_);
            return;
        }
        // Refused: the software draws it, on the bytes brought back (their address stays).
        for (UINT i = 0; i < kMaxTargets; ++i)
            if (ds.colour[i].bits) targets_[i]->settle();
        if (ds.depth.bits) depth_->settle();
        // The software samples through the pointers already in ds, so readBytes is called here for
        // its effect on the levels and its result is dropped.
        for (UINT i = 0; i < raster::kSamplers && i < kMaxStages; ++i)
            if (auto* texture = dynamic_cast<IDirect3DTexture9*>(textures_[i]))
                for (UINT l = 0; l < texture->GetLevelCount(); ++l)
                    if (IDirect3DSurface9* level = texture->level(l)) level->readBytes();
    }
    raster::draw(ds, call);
}

void IDirect3DDevice9::keepPresentedFrame() {
    if (!state_->script->rasterize || backBuffers_.empty()) return;
    IDirect3DSurface9* back = backBuffers_[0];
    // A whole clear still pending: the keeper takes the colour without a pass over the pixels.
    PresentHook* hook = presentHook();
    // A pending colour clear means every pixel has that one colour, so size, format and colour
    // describe the whole frame and the clear stays pending.
    if (back->pendingFlags_ & D3DCLEAR_TARGET) {
        frames_->presentedClear(back->width(), back->height(), back->format(), back->pendingColor_);
        if (hook)
            hook->presentedClear(back->width(), back->height(), back->format(),
                                 back->pendingColor_);
        return;
    }
    const std::uint8_t* bits = back->readBytes();
    frames_->presented(bits, back->pitch(), back->width(), back->height(), back->format());
    if (hook) hook->presented(bits, back->pitch(), back->width(), back->height(), back->format());
}

}  // namespace d3d9
