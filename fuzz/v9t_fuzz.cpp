// Fuzz target of the ".v9t" texture file reader: the bytes load from an in-memory stream as a
// whole (with level dropping chosen by the bytes) and as heads only; a loaded file reloads
// into its own textures, and every texture's tagged-record chain ends inside its block.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_v9t {

namespace {

// 1 MiB, which also keeps the cast of the size to 32 bits in loadFrom lossless.
constexpr std::size_t kMaxInput = 1 << 20;
// Textures above this many bytes are refused by the harness's creation hooks.
constexpr std::uint64_t kMaxTextureBytes = 1 << 20;

using z64test::fuzzCheck;

// One instance per texture type: kHook fixes both the face count and the plain hook that does the
// real work, so no user pointer is needed.
template <mgfx::HookIndex kHook>
std::int32_t boundedHook(void** out, const mgfx::S_DX9_GD_CREATE_ARGS* args, void*) {
    const std::uint64_t faces = kHook == mgfx::HOOK_CUBE_TEXTURE ? 6 : 1;
    // A depth of 0 counts as one slice; otherwise the product would be 0 and pass any limit.
    const std::uint64_t depth = args->depth > 0 ? args->depth : 1;
    // Widening the first factor makes the whole product 64 bits wide. At 32 bits per pixel, a
    // 256x256 cube gives 65536 * 6 * 39 / 8 = 1916928 and is refused, while a single face gives
    // 319488 and passes. Smaller levels are not counted.
    const std::uint64_t bytes = std::uint64_t{args->width} * args->height * depth * faces *
                                (mgfx::formatBitsPerPixel(args->format) + 7) / 8;
    // The loader sees this as a failed creation, so large sizes in a file exercise its error path
    // instead of using up memory.
    if (bytes > kMaxTextureBytes) return -1;
    const mgfx::S_DX9_GD_HOOKS& plain = mgfx::plainCreateHooks();
    // The plain hook gets its own user value, not the one passed to this function.
    return plain.hook[kHook](out, args, plain.user[kHook]);
}

struct Setup : z64fuzz::FuzzDevice {
    // The base class is built first, so device can be used here. All three creation paths are
    // hooked, leaving none without the size limit.
    Setup() : FuzzDevice(8u << 20) {
        device->setCreateTextureHook(&boundedHook<mgfx::HOOK_TEXTURE>, nullptr);
        device->setCreateCubeTextureHook(&boundedHook<mgfx::HOOK_CUBE_TEXTURE>, nullptr);
        device->setCreateVolumeTextureHook(&boundedHook<mgfx::HOOK_VOLUME_TEXTURE>, nullptr);
    }
};

Setup& sharedSetup() {
    // Created on the first load and kept, so the hooks are installed once and all inputs share one
    // device.
    static Setup setup;
    return setup;
}

// Mode 0 loads whole textures, 1 loads heads, and any other value reloads into existing. A reload
// ignores drop and maxLog2, and existing matters to it alone.
mgfx::CDX9TexContext* loadFrom(const std::uint8_t* data, std::size_t size, int mode,
                               std::uint32_t drop, std::uint32_t maxLog2,
                               mgfx::CDX9TexContext* existing = nullptr) {
    // The stream is local and reads the caller's bytes, so it is valid only until the device call
    // returns.
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    mgfx::CDX9GraphicsDevice* device = sharedSetup().device;
    if (mode == 0) return device->loadTexture(&stream, drop, maxLog2);
    if (mode == 1) return device->loadTextureHeads(&stream, drop, maxLog2);
    return device->reloadTexture(existing, &stream);
}

// Every record's chain ends at a record flagged last, inside the list's kept block.
void checkTaggedChains(const mgfx::CDX9TexContext& context) {
    const mgfx::S_DX9_GD_TEX_CTX_LIST& list = *context.m_list;
    for (std::uint32_t i = 0; i < context.m_count; ++i) {
        const auto* at = static_cast<const std::uint8_t*>(context.m_textures[i]->taggedRecords);
        // A texture without tagged records is allowed and has nothing to walk.
        if (!at) continue;
        fuzzCheck(at >= list.m_extra && at < list.m_extra + list.m_extraBytes);
        for (;;) {
            // Has to come before the reads of at[2] and at[3], since it proves the four header
            // bytes lie inside the block.
            fuzzCheck(at + 4 <= list.m_extra + list.m_extraBytes);
            // Byte 2 counts the four-byte words after the header: a value of 3 puts the next
            // record 4 + 12 = 16 bytes on. Each step moves at least 4 bytes, so the walk ends even
            // without a last flag, by failing a check.
            const std::uint8_t* next = at + 4 + 4 * std::size_t{at[2]};
            fuzzCheck(next <= list.m_extra + list.m_extraBytes);
            if (at[3] != 0) break;
            at = next;
        }
    }
}

// Low byte first whatever the host's order: 0x0102 becomes 02 01.
void putHalf(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Appends packed rows of locked memory: 'bytes' in rows of rowBytes, rows 'pitch' apart.
void putRows(std::vector<std::uint8_t>& out, const std::uint8_t* bits, std::int64_t pitch,
             std::uint64_t rowBytes, std::uint64_t bytes) {
    // Ten bytes in rows of four are copied as 4, 4 and 2, and the padding up to pitch is skipped.
    // A row size of 0 must stop the loop, as bytes would never shrink.
    for (std::uint64_t row = 0; bytes > 0 && rowBytes > 0; ++row) {
        const std::uint64_t n = bytes < rowBytes ? bytes : rowBytes;
        out.insert(out.end(), bits + row * pitch, bits + row * pitch + n);
        bytes -= n;
    }
}

// The level data of one record, read back from its texture in file order.
bool putLevels(std::vector<std::uint8_t>& out, const mgfx::S_DX9_GD_TEXTURE& record) {
    // Returns false at the first lock that fails, leaving the levels already read in out.
    const std::int32_t format = record.formatCode();
    const std::uint64_t bpp = mgfx::formatBitsPerPixel(format);
    const bool blocks = mgfx::isBlockCompressedFormat(format);
    for (std::uint32_t level = 0; level < record.levelCount(); ++level) {
        // Each level halves the size, rounding down but never below 1: a width of 5 runs 5, 2, 1,
        // 1.
        const std::uint64_t w = record.width >> level ? record.width >> level : 1;
        const std::uint64_t h = record.height >> level ? record.height >> level : 1;
        if (record.kind() == mgfx::TEXTURE_KIND_VOLUME) {
            const std::uint64_t d = record.depth >> level ? record.depth >> level : 1;
            auto* t = static_cast<d3d9::IDirect3DVolumeTexture9*>(record.texture);
            d3d9::D3DLOCKED_BOX box{};
            if (t->LockBox(level, &box, nullptr, d3d9::D3DLOCK_READONLY) != d3d9::D3D_OK) {
                return false;
            }
            for (std::uint64_t z = 0; z < d; ++z) {
                // Slices start SlicePitch apart in the locked box, which can be more than their
                // packed size.
                putRows(out, static_cast<const std::uint8_t*>(box.pBits) + z * box.SlicePitch,
                        box.RowPitch, w, blocks ? w * h / 4 : w * h);
            }
            t->UnlockBox(level);
            continue;
        }
        // For block formats a row is a row of 4x4 blocks. At 4 bits per pixel, 64x64 gives 64 * 2
        // = 128 bytes per row, or 16 blocks of 8 bytes, and 128 * 64 / 4 = 2048 bytes in all.
        const std::uint64_t row = blocks ? w * (bpp / 2) : w * (bpp / 8);
        const std::uint64_t bytes = blocks ? row * h / 4 : row * h;
        const std::uint32_t faces = record.kind() == mgfx::TEXTURE_KIND_CUBE ? 6 : 1;
        // Faces run inside the level loop, so all six faces of one level come before the next
        // level.
        for (std::uint32_t face = 0; face < faces; ++face) {
            d3d9::D3DLOCKED_RECT locked{};
            if (faces == 6) {
                auto* t = static_cast<d3d9::IDirect3DCubeTexture9*>(record.texture);
                const auto f = static_cast<d3d9::D3DCUBEMAP_FACES>(face);
                if (t->LockRect(f, level, &locked, nullptr, d3d9::D3DLOCK_READONLY) !=
                    d3d9::D3D_OK) {
                    return false;
                }
                putRows(out, static_cast<const std::uint8_t*>(locked.pBits), locked.Pitch, row,
                        bytes);
                t->UnlockRect(f, level);
            } else {
                auto* t = static_cast<d3d9::IDirect3DTexture9*>(record.texture);
                if (t->LockRect(level, &locked, nullptr, d3d9::D3DLOCK_READONLY) != d3d9::D3D_OK) {
                    return false;
                }
                putRows(out, static_cast<const std::uint8_t*>(locked.pBits), locked.Pitch, row,
                        bytes);
                t->UnlockRect(level);
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(v9t)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    std::uint32_t pick = static_cast<std::uint32_t>(size);
    // Size and the first 64 bytes choose the options, so an input repeats its run exactly.
    for (std::size_t i = 0; i < size && i < 64; ++i) pick = pick * 31 + data[i];
    const std::uint32_t drop = pick % 3;
    // Dividing by 3 and then 12 takes digits of pick not used by drop. For pick 25, drop is 1, 25
    // / 3 = 8 is divisible by 4, and the limit is 25 / 12 = 2. Other cases pass 0x7FFFFFFF, as the
    // replay does.
    const std::uint32_t maxLog2 = (pick / 3) % 4 == 0 ? (pick / 12) % 8 : 0x7FFFFFFF;

    if (mgfx::CDX9TexContext* context = loadFrom(data, size, 0, drop, maxLog2)) {
        fuzzCheck(context->m_list != nullptr && context->m_count == context->m_list->m_count);
        checkTaggedChains(*context);
        // The same bytes reload into the same textures.
        fuzzCheck(loadFrom(data, size, 2, 0, 0, context) == context);
        checkTaggedChains(*context);
        // A count of 0 shows that the load gave one reference and the reload added none.
        fuzzCheck(context->release() == 0);
    }
    if (mgfx::CDX9TexContext* heads = loadFrom(data, size, 1, drop, maxLog2)) {
        for (std::uint32_t i = 0; i < heads->m_count; ++i) {
            // Heads must not carry tagged records, so a pointer here fails the run.
            fuzzCheck(heads->m_textures[i]->taggedRecords == nullptr);
        }
        fuzzCheck(heads->release() == 0);
    }
    return 0;
}

// A file loaded whole: per texture its width, height, depth and descriptor (16 bits each),
// then its level data read back in file order.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    // Nothing is dropped or limited by option, unlike in the fuzz entry, but the creation hooks
    // still refuse large textures.
    mgfx::CDX9TexContext* context = loadFrom(data, size, 0, 0, 0x7FFFFFFF);
    if (!context) return false;
    out.clear();
    bool ok = true;
    for (std::uint32_t i = 0; i < context->m_count && ok; ++i) {
        const mgfx::S_DX9_GD_TEXTURE& record = *context->m_textures[i];
        putHalf(out, record.width);
        putHalf(out, record.height);
        putHalf(out, record.depth);
        putHalf(out, record.descriptor);
        // A record without a texture adds just its 8 descriptive bytes. A failed read ends the
        // loop through ok.
        if (record.texture) ok = putLevels(out, record);
    }
    // Released on failure as well, and only after the last record is read, since the records are
    // reached through the context.
    context->release();
    return ok;
}

}  // namespace z64fuzz_v9t
