// Reading ".v9t" texture files: header, offset table, extra block of tagged records, and each
// texture's head, extension and level data, into the records of a texture context.
#include <cstring>
#include <new>

#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"

namespace mgfx {
namespace {

// Loads texture files from a stream that is read and skipped forward, so the calls must follow the
// file's order. readTextureHeader leaves the stream at the offset table, which loadTexture and
// reloadTexture skip and loadTextureHeads reads in order to jump over level data.
// createTextureContext makes one memory block for the list, its records and the extra block.
// readTextures then walks the extra block and the textures, creating Direct3D textures, filling
// them or both, as its flags say. A failure anywhere ends the load with null, and the loading
// methods release their context.
constexpr std::uint32_t kTexFileMagic = 0x56395447;  // "GT9V"
// Version words: the file's four digit bytes read as a little-endian word.
constexpr std::uint32_t texFileVersion(const char (&digits)[5]) {
    // The first digit lands in the lowest byte, so "0500" gives 0x30303530. Ordering two versions
    // therefore weighs the later digits more than the first.
    return static_cast<std::uint32_t>(digits[0]) | static_cast<std::uint32_t>(digits[1]) << 8 |
           static_cast<std::uint32_t>(digits[2]) << 16 |
           static_cast<std::uint32_t>(digits[3]) << 24;
}
constexpr std::uint32_t kTexFileOldVersions[] = {texFileVersion("0200"), texFileVersion("0300"),
                                                 texFileVersion("0400")};
constexpr std::uint32_t kTexFileNewVersions[] = {texFileVersion("0500"), texFileVersion("0600"),
                                                 texFileVersion("1600"), texFileVersion("2600")};
// Heads of these versions may carry an extension.
constexpr std::uint32_t kTexFileExtensionVersion = texFileVersion("0600");
// Five words; the newer versions add two more, reserved and extraSize.
constexpr std::uint32_t kTexFileOldHeader = 20;
constexpr std::uint32_t kTexFileNewHeader = 28;
constexpr std::uint32_t kTexHeadBytes = 8;
constexpr std::uint32_t kTexExtensionBytes = 12;
constexpr std::uint32_t kTexCubeFaces = 6;
// Offsets read per step while the offset table comes in.
constexpr std::uint32_t kTexOffsetChunk = 4096;

std::uint32_t texWordAt(const std::uint8_t* p) {
    // Copying puts no alignment demand on p. The word takes the host's byte order, which must be
    // little-endian to match the version constants.
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Reads exactly n bytes (n may exceed what one read call takes).
bool texReadFully(IInputStream* stream, void* out, std::uint64_t n) {
    auto* p = static_cast<std::uint8_t*>(out);
    while (n > 0) {
        // Capping a step at 1 GiB makes it fit the 32-bit size of read.
        const std::uint32_t step = n > 0x40000000u ? 0x40000000u : static_cast<std::uint32_t>(n);
        const std::uint32_t got = stream->read(p, 0, step);
        // A short read is fine and the loop goes on, but zero bytes means the data has ended. A
        // count above step would make n wrap below.
        if (got == 0 || got > step) return false;
        p += got;
        n -= got;
    }
    return true;
}

bool texSkipFully(IInputStream* stream, std::uint64_t n) {
    // Same rules as texReadFully: short skips are continued, no progress is a failure, and
    // skipping zero bytes succeeds without touching the stream.
    while (n > 0) {
        const std::uint32_t step = n > 0x40000000u ? 0x40000000u : static_cast<std::uint32_t>(n);
        const std::uint32_t got = stream->skip(step);
        if (got == 0 || got > step) return false;
        n -= got;
    }
    return true;
}

// One texture's head and extension.
struct TexFileHead {
    std::uint32_t word0 = 0;
    std::uint32_t word1 = 0;
    std::uint32_t extensionSize = kTexExtensionBytes;
    float mipBias = 0.0f;
    std::uint32_t extensionWord2 = 0;
    bool extended = false;

    // Word0 packs the whole shape. For 0x10871540 the kind is 0, the levels 4, the format 0x15,
    // the width 2^7 = 128, the height 2^8 = 256, the depth 2^0 = 1 and the tagged records 1. Four
    // bits per field limit a side to 2^15 = 32768 and the levels to 15.
    std::uint32_t kind() const { return word0 & 15; }
    std::uint32_t levels() const { return (word0 >> 4) & 15; }
    std::int32_t format() const { return static_cast<std::int32_t>((word0 >> 8) & 0xFF); }
    std::uint32_t log2Width() const { return (word0 >> 16) & 15; }
    // Cube faces are square: their edge is the width.
    std::uint32_t log2Height() const {
        return kind() == TEXTURE_KIND_CUBE ? log2Width() : (word0 >> 20) & 15;
    }
    std::uint32_t log2Depth() const { return (word0 >> 24) & 15; }
    std::uint32_t taggedCount() const { return word0 >> 28; }
    // The bytes the head takes in the file, including any part of the extension that was passed
    // over. The 64-bit sum cannot wrap, even for the largest extensionSize.
    std::uint64_t bytes() const {
        return kTexHeadBytes + (extended ? std::uint64_t{extensionSize} : 0);
    }
};

// The log2 sizes and level count a texture is created with.
struct TexReduced {
    // dropped counts the top levels of the file that the texture leaves out; their bytes must be
    // skipped before filling.
    std::uint32_t log2Width, log2Height, log2Depth, levels, dropped;
};

// A side of one texel (log2 0) stays at one while the other sides go on halving.
std::uint32_t texSaturatingSub(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

// Drops top levels: first by count (one level always stays), then down to the maximum log2 size.
TexReduced texReduce(const TexFileHead& head, std::uint32_t dropCount, std::uint32_t maxLog2) {
    TexReduced r{head.log2Width(), head.log2Height(), head.log2Depth(), head.levels(), 0};
    // Stops at one level even if dropCount is not used up.
    while (dropCount != 0 && r.levels >= 2) {
        r.log2Width = texSaturatingSub(r.log2Width, 1);
        r.log2Height = texSaturatingSub(r.log2Height, 1);
        r.log2Depth = texSaturatingSub(r.log2Depth, 1);
        --r.levels;
        --dropCount;
        ++r.dropped;
    }
    // Depth takes no part in the limit, though it is halved along with the other sides.
    const std::uint32_t largest = r.log2Width > r.log2Height ? r.log2Width : r.log2Height;
    if (maxLog2 < largest) {
        // Example: 1024 x 256 with 11 levels, dropCount 1 and maxLog2 8. The loop leaves log2
        // sizes 9 and 7 with 10 levels; the excess is 9 - 8 = 1, so the result is 256 x 64 with 9
        // levels and 2 dropped.
        std::uint32_t excess = largest - maxLog2;
        if (excess < r.levels) {
            r.levels -= excess;
        } else {
            // The file has too few levels to reach the limit, so the smallest one is kept and the
            // texture stays above maxLog2. With 2 levels and an excess of 3, one is dropped and
            // one remains.
            excess = r.levels > 0 ? r.levels - 1 : 0;
            r.levels = r.levels > 0 ? 1 : 0;
        }
        r.log2Width = texSaturatingSub(r.log2Width, excess);
        r.log2Height = texSaturatingSub(r.log2Height, excess);
        r.log2Depth = texSaturatingSub(r.log2Depth, excess);
        r.dropped += excess;
    }
    return r;
}

// The bytes a level takes in the file, and how they are laid out in rows.
struct TexLevelLayout {
    std::uint64_t rowBytes;    // one packed row (of 4 x 4 blocks for the block-compressed class)
    std::uint64_t sliceBytes;  // one 2D level or cube face, or one volume slice
    std::uint64_t slices;      // 1, or the depth of a volume level
};

TexLevelLayout texLevelLayout(std::uint32_t kind, std::int32_t format, std::uint64_t w,
                              std::uint64_t h, std::uint64_t d) {
    const std::uint64_t bpp = formatBitsPerPixel(format);
    const bool blocks = isBlockCompressedFormat(format);
    if (kind == TEXTURE_KIND_VOLUME) {
        // One byte per texel.
        return {w, blocks ? (w * h) / 4 : w * h, d};
    }
    // A row of blocks covers four texel rows, hence w * bpp * 4 / 8 bytes, and there are h / 4
    // such rows. At 4 bits per pixel, 64 x 64 takes 128 bytes a row and 128 * 64 / 4 = 2048 in
    // all.
    if (blocks) return {w * (bpp / 2), (w * (bpp / 2) * h) / 4, 1};
    // At 32 bits per pixel, 64 x 64 takes 256 bytes a row and 16384 in all.
    return {w * (bpp / 8), w * (bpp / 8) * h, 1};
}

std::uint64_t texLevelSize(std::uint32_t log2, std::uint32_t level) {
    // Log2 3 gives 8, 4, 2, 1 and then 1 for every further level; the test also keeps the shift
    // count from going below zero.
    return level >= log2 ? 1 : std::uint64_t{1} << (log2 - level);
}

// The file bytes of the first 'count' levels of the texture as the head describes it.
std::uint64_t texLeadingBytes(const TexFileHead& head, std::uint32_t count) {
    // Measures the file's own levels, so it needs the sizes from the head and not the reduced
    // ones.
    std::uint64_t total = 0;
    for (std::uint32_t level = 0; level < count; ++level) {
        const TexLevelLayout l = texLevelLayout(
            head.kind(), head.format(), texLevelSize(head.log2Width(), level),
            texLevelSize(head.log2Height(), level), texLevelSize(head.log2Depth(), level));
        // All six faces of a level lie together in the file, before the next level, which is the
        // order texFillLevels reads them in.
        const std::uint64_t faces = head.kind() == TEXTURE_KIND_CUBE ? kTexCubeFaces : 1;
        total += l.sliceBytes * l.slices * faces;
    }
    return total;
}

// Reads 'bytes' of rows into locked memory whose rows lie 'pitch' apart; the last row may be
// shorter. Fails when the pitch cannot hold a packed row.
bool texReadRows(IInputStream* stream, std::uint8_t* bits, std::int64_t pitch,
                 std::uint64_t rowBytes, std::uint64_t bytes) {
    // Nothing to read is a success, whatever the pitch.
    if (bytes == 0) return true;
    // With a pitch below rowBytes each row would overwrite part of the next one.
    if (rowBytes == 0 || pitch < 0 || static_cast<std::uint64_t>(pitch) < rowBytes) return false;
    // Without padding between rows the whole block comes in with one pass.
    if (static_cast<std::uint64_t>(pitch) == rowBytes) return texReadFully(stream, bits, bytes);
    // Padding in the locked memory is stepped over and left as it is. With rowBytes 12, pitch 16
    // and 36 bytes, the rows go to offsets 0, 16 and 32.
    for (std::uint64_t row = 0; bytes > 0; ++row) {
        const std::uint64_t n = bytes < rowBytes ? bytes : rowBytes;
        if (!texReadFully(stream, bits + row * static_cast<std::uint64_t>(pitch), n)) return false;
        bytes -= n;
    }
    return true;
}

// Fills every level (and face) of the record's texture from the stream.
bool texFillLevels(IInputStream* stream, const S_DX9_GD_TEXTURE& record, const TexFileHead& head,
                   const TexReduced& size) {
    const std::uint32_t kind = head.kind();
    const std::int32_t format = head.format();
    // Texture level 0 is the first level that was not dropped. The caller must already have
    // skipped the dropped ones, or the data would land in the wrong levels.
    for (std::uint32_t level = 0; level < size.levels; ++level) {
        const TexLevelLayout l = texLevelLayout(kind, format, texLevelSize(size.log2Width, level),
                                                texLevelSize(size.log2Height, level),
                                                texLevelSize(size.log2Depth, level));
        if (kind == TEXTURE_KIND_2D) {
            auto* texture = static_cast<d3d9::IDirect3DTexture9*>(record.texture);
            d3d9::D3DLOCKED_RECT locked{};
            if (d3d9::FAILED(texture->LockRect(level, &locked, nullptr, 0))) return false;
            // The result is kept until the level is unlocked, so a short read does not leave the
            // texture locked.
            const bool ok = texReadRows(stream, static_cast<std::uint8_t*>(locked.pBits),
                                        locked.Pitch, l.rowBytes, l.sliceBytes);
            texture->UnlockRect(level);
            if (!ok) return false;
        } else if (kind == TEXTURE_KIND_CUBE) {
            auto* texture = static_cast<d3d9::IDirect3DCubeTexture9*>(record.texture);
            for (std::uint32_t face = 0; face < kTexCubeFaces; ++face) {
                // Direct3D numbers the faces 0 to 5 as +X, -X, +Y, -Y, +Z, -Z, and the file stores
                // them in that order.
                const auto f = static_cast<d3d9::D3DCUBEMAP_FACES>(face);
                d3d9::D3DLOCKED_RECT locked{};
                if (d3d9::FAILED(texture->LockRect(f, level, &locked, nullptr, 0))) return false;
                const bool ok = texReadRows(stream, static_cast<std::uint8_t*>(locked.pBits),
                                            locked.Pitch, l.rowBytes, l.sliceBytes);
                texture->UnlockRect(f, level);
                if (!ok) return false;
            }
        } else {
            auto* texture = static_cast<d3d9::IDirect3DVolumeTexture9*>(record.texture);
            d3d9::D3DLOCKED_BOX locked{};
            if (d3d9::FAILED(texture->LockBox(level, &locked, nullptr, 0))) return false;
            auto* bits = static_cast<std::uint8_t*>(locked.pBits);
            bool ok;
            // Rounded up so that a shorter last row counts as a row; the zero test avoids dividing
            // by zero.
            const std::uint64_t rows =
                l.rowBytes == 0 ? 0 : (l.sliceBytes + l.rowBytes - 1) / l.rowBytes;
            // When neither rows nor slices are padded, the whole volume level is one run of bytes.
            // Negative pitches are ruled out before the casts to unsigned.
            if (locked.RowPitch >= 0 && static_cast<std::uint64_t>(locked.RowPitch) == l.rowBytes &&
                locked.SlicePitch >= 0 &&
                static_cast<std::uint64_t>(locked.SlicePitch) == l.sliceBytes) {
                ok = texReadFully(stream, bits, l.sliceBytes * l.slices);
            } else {
                // Each slice's rows start at the next slice pitch, which must hold them.
                ok = locked.RowPitch >= 0 && locked.SlicePitch >= 0 &&
                     static_cast<std::uint64_t>(locked.RowPitch) * rows <=
                         static_cast<std::uint64_t>(locked.SlicePitch);
                // ok is part of the condition, so a failed slice ends the loop but still reaches
                // UnlockBox.
                for (std::uint64_t z = 0; ok && z < l.slices; ++z) {
                    ok = texReadRows(stream,
                                     bits + z * static_cast<std::uint64_t>(locked.SlicePitch),
                                     locked.RowPitch, l.rowBytes, l.sliceBytes);
                }
            }
            texture->UnlockBox(level);
            if (!ok) return false;
        }
    }
    return true;
}

// Fills the record from the head and creates its Direct3D texture through the creation hooks.
bool texCreate(const CDX9GraphicsDevice& device, S_DX9_GD_TEXTURE& record, const TexFileHead& head,
               const TexReduced& size) {
    const std::uint32_t kind = head.kind();
    const std::uint32_t w1 = head.word1;
    // Word1 carries the sampler state: bits 0-7 addressing, 12-19 filter, 20-23 a further filter
    // field and 24-27 anisotropy. The high byte of addressing keeps what the record held.
    record.sampler.addressing =
        static_cast<std::uint16_t>((record.sampler.addressing & 0xFF00u) | (w1 & 0xFFu));
    std::uint32_t filter = (record.sampler.filter & 0xF000u) | ((w1 >> 12) & 0xFFu);
    // Filter bits 8-11 are taken over when there is more than one level; otherwise they stay zero,
    // as the mask above cleared them.
    if (size.levels >= 2) filter |= ((w1 >> 20) & 15u) << 8;
    record.sampler.filter = static_cast<std::uint16_t>(filter);
    record.sampler.anisotropy = static_cast<std::uint8_t>((w1 >> 24) & 15u);
    // Without an extension, extensionWord2 and mipBias are zero, so these fields become zero as
    // well.
    record.sampler.maxMipLevel = static_cast<std::uint8_t>(head.extensionWord2 & 15u);
    record.sampler.droppedLevels = static_cast<std::uint8_t>(size.dropped);
    record.sampler.srgb = static_cast<std::uint8_t>(head.extensionWord2 >> 24);
    record.sampler.mipBias = head.mipBias;
    // The log2 sizes are at most 15, so each side is at most 32768 and fits the record's 16-bit
    // fields.
    const std::uint32_t width = 1u << size.log2Width;
    const std::uint32_t height = 1u << size.log2Height;
    const std::uint32_t depth = kind == TEXTURE_KIND_VOLUME ? 1u << size.log2Depth : 1u;
    record.width = static_cast<std::uint16_t>(width);
    record.height = static_cast<std::uint16_t>(height);
    // A cube is recorded with depth 6, its face count, while the creation arguments get depth 1.
    // texRecordedSize relies on this value.
    record.depth = static_cast<std::uint16_t>(kind == TEXTURE_KIND_CUBE ? kTexCubeFaces : depth);
    // Format in bits 0-7, kind from bit 8 and level count in bits 11-14. Format 0x15, kind 0 and 9
    // levels give 0x4815.
    record.descriptor = static_cast<std::uint16_t>((static_cast<std::uint32_t>(head.format())) |
                                                   (kind << 8) | ((size.levels & 15u) << 11));

    S_DX9_GD_CREATE_ARGS args{};
    args.width = width;
    args.height = kind == TEXTURE_KIND_CUBE ? width : height;
    args.depth = depth;
    args.levels = size.levels;
    args.format = head.format();
    const HookIndex hook = kind == TEXTURE_KIND_2D     ? HOOK_TEXTURE
                           : kind == TEXTURE_KIND_CUBE ? HOOK_CUBE_TEXTURE
                                                       : HOOK_VOLUME_TEXTURE;
    void* out = nullptr;
    // Creation goes through the device's hook for this kind of texture, not straight to Direct3D.
    const d3d9::HRESULT hr = device.callHook(hook, &out, args);
    auto* texture = static_cast<d3d9::IDirect3DBaseTexture9*>(out);
    if (d3d9::FAILED(hr) || !texture) {
        // A hook may report failure and still have set an object; its reference must not be lost.
        if (texture) texture->Release();
        return false;
    }
    // The record takes over the reference from the hook. It is stored last, so record.texture
    // stays null when creation fails, though the other fields are already written.
    record.texture = texture;
    return true;
}

// The reduction a texture already made from this head was created with; false when the record
// does not hold such a texture.
bool texRecordedSize(const S_DX9_GD_TEXTURE& record, const TexFileHead& head, TexReduced* size) {
    // The level test also keeps the subtraction below from wrapping.
    if (!record.texture || record.kind() != head.kind() || record.formatCode() != head.format() ||
        record.levelCount() > head.levels()) {
        return false;
    }
    // The level counts tell how many top levels were left out at creation. A file with 10 levels
    // and a record with 8 give 2 dropped, so a width of 512 in the file must be 128 in the record,
    // which the final comparison checks.
    const std::uint32_t dropped = head.levels() - record.levelCount();
    *size = TexReduced{texSaturatingSub(head.log2Width(), dropped),
                       texSaturatingSub(head.log2Height(), dropped),
                       texSaturatingSub(head.log2Depth(), dropped), record.levelCount(), dropped};
    const std::uint32_t depth = head.kind() == TEXTURE_KIND_VOLUME ? 1u << size->log2Depth
                                : head.kind() == TEXTURE_KIND_CUBE ? kTexCubeFaces
                                                                   : 1u;
    return record.width == (1u << size->log2Width) && record.height == (1u << size->log2Height) &&
           record.depth == depth;
}

// Points the record at its k tagged records in the kept block and marks the last; false when
// a record would leave the block.
bool texChainTagged(std::uint8_t* block, std::uint32_t blockBytes, std::uint64_t& cursor,
                    std::uint32_t count, S_DX9_GD_TEXTURE* record) {
    // The cursor runs on from texture to texture, since the block holds all their tagged records
    // back to back in texture order. A null record still moves it on, so the next texture finds
    // its own.
    if (record) record->taggedRecords = block + cursor;
    for (std::uint32_t j = 0; j < count; ++j) {
        // The four leading bytes must lie inside the block before byte 2 is read from them.
        if (cursor + 4 > blockBytes) return false;
        // Byte 2 counts the words after the leading one: a value of 3 makes a record of 4 + 4 * 3
        // = 16 bytes.
        const std::uint64_t bytes = 4 + 4 * std::uint64_t{block[cursor + 2]};
        if (cursor + bytes > blockBytes) return false;
        // Byte 3 is overwritten in the kept block: 1 ends the texture's chain, 0 says another
        // record follows.
        block[cursor + 3] = j + 1 == count ? 1 : 0;
        cursor += bytes;
    }
    return true;
}

// The offset table of 'count' words, grown as its bytes arrive; null (nothing kept) on a short
// read or without memory. A table of no words is null and succeeds.
bool texReadOffsets(CDX9GraphicsDevice& device, IInputStream* stream, std::uint32_t count,
                    std::uint32_t** table) {
    *table = nullptr;
    // For 10000 words the steps are 4096, 4096 and 1808, and the capacity goes 4096, 8192, 10000.
    // A count far larger than the stream fails on the missing bytes before the full table is
    // allocated. On success the caller owns the table and gives it back with deallocate.
    std::uint32_t* words = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t got = 0;
    while (got < count) {
        const std::uint32_t step = count - got < kTexOffsetChunk ? count - got : kTexOffsetChunk;
        if (got + step > capacity) {
            std::uint64_t grown = std::uint64_t{capacity} * 2;
            if (grown < got + step) grown = got + step;
            // Doubling may overshoot, so the last growth is cut to the exact count; got + step is
            // at most count, so it still fits.
            if (grown > count) grown = count;
            auto* bigger = static_cast<std::uint32_t*>(device.allocate(grown * 4));
            if (!bigger) {
                device.deallocate(words);
                return false;
            }
            if (got > 0) std::memcpy(bigger, words, std::size_t{got} * 4);
            device.deallocate(words);
            words = bigger;
            capacity = static_cast<std::uint32_t>(grown);
        }
        if (!texReadFully(stream, words + got, std::uint64_t{step} * 4)) {
            device.deallocate(words);
            return false;
        }
        got += step;
    }
    *table = words;
    return true;
}

}  // namespace

bool CDX9GraphicsDevice::readTextureHeader(IInputStream* stream, S_DX9_GD_TEXFILE_HEADER* header) {
    if (!stream || !header) return false;
    // Sized for the longer header. The first 20 bytes are the same in all versions and decide
    // whether the other 8 follow.
    std::uint8_t raw[kTexFileNewHeader];
    if (!texReadFully(stream, raw, kTexFileOldHeader)) return false;
    // Zeroed, so old versions report an extraSize of 0. The caller's header is written once every
    // check has passed.
    S_DX9_GD_TEXFILE_HEADER h{};
    h.magic = texWordAt(raw);
    h.version = texWordAt(raw + 4);
    h.unused = texWordAt(raw + 8);
    h.headerSize = texWordAt(raw + 12);
    h.count = texWordAt(raw + 16);
    if (h.magic != kTexFileMagic) return false;
    bool old = false, current = false;
    for (std::uint32_t v : kTexFileOldVersions) old = old || h.version == v;
    for (std::uint32_t v : kTexFileNewVersions) current = current || h.version == v;
    std::uint32_t fixed;
    if (old) {
        fixed = kTexFileOldHeader;
    } else if (current) {
        if (!texReadFully(stream, raw + kTexFileOldHeader, kTexFileNewHeader - kTexFileOldHeader)) {
            return false;
        }
        h.reserved = texWordAt(raw + 20);
        h.extraSize = texWordAt(raw + 24);
        fixed = kTexFileNewHeader;
    } else {
        return false;
    }
    // The comparison comes first because the subtraction is unsigned. A longer header is skipped
    // to its end, leaving the stream at the offset table: with a headerSize of 32 and a fixed part
    // of 28, 4 bytes are passed over.
    if (h.headerSize < fixed || !texSkipFully(stream, h.headerSize - fixed)) return false;
    *header = h;
    return true;
}

CDX9TexContext* CDX9GraphicsDevice::createTextureContext(std::uint32_t recordCount,
                                                         std::uint32_t textureCount,
                                                         std::uint32_t extraBytes) {
    constexpr std::size_t kAlign = alignof(S_DX9_GD_TEXTURE);
    // Rounds the list's size up to the record alignment, so the records can follow it directly:
    // with an alignment of 8, 36 becomes 40.
    const std::size_t head = (sizeof(S_DX9_GD_TEX_CTX_LIST) + kAlign - 1) / kAlign * kAlign;
    // List, records and extra block share one allocation and so one lifetime; the record and extra
    // pointers set below point into it and are not freed on their own.
    const std::size_t bytes =
        head + std::size_t{recordCount} * sizeof(S_DX9_GD_TEXTURE) + std::size_t{extraBytes};
    void* memory = allocateZeroed(bytes);
    if (!memory) return nullptr;
    auto* list = new (memory) S_DX9_GD_TEX_CTX_LIST();
    list->m_count = recordCount;
    list->m_records =
        reinterpret_cast<S_DX9_GD_TEXTURE*>(static_cast<std::uint8_t*>(memory) + head);
    // Constructs each record in place, so every texture pointer starts out empty, as readTextures
    // demands before creating.
    for (std::uint32_t i = 0; i < recordCount; ++i) new (&list->m_records[i]) S_DX9_GD_TEXTURE{};
    list->m_extra =
        extraBytes > 0 ? reinterpret_cast<std::uint8_t*>(list->m_records + recordCount) : nullptr;
    list->m_extraBytes = extraBytes;
    list->addRef();
    linkTexContextList(list);
    CDX9TexContext* context = createTexContext(textureCount, list);
    // The context holds the list now; without one this frees it.
    list->release();
    if (!context) return nullptr;
    // The entries point into the list's records, so they are valid as long as the list lives.
    // Entries beyond recordCount are null.
    for (std::uint32_t i = 0; i < textureCount; ++i) {
        context->m_textures[i] = i < recordCount ? &list->m_records[i] : nullptr;
    }
    return context;
}

CDX9TexContext* CDX9GraphicsDevice::readTextures(const std::uint32_t* offsets, IInputStream* stream,
                                                 std::uint32_t dropCount, std::uint32_t maxLog2,
                                                 const S_DX9_GD_TEXFILE_HEADER& header,
                                                 std::uint32_t flags, CDX9TexContext* context) {
    if (!stream || !context || !context->m_list) return nullptr;
    S_DX9_GD_TEX_CTX_LIST* list = context->m_list;
    const std::uint32_t n = header.count;
    // The list may hold more records than the file has textures, but not fewer.
    if (list->m_count < n || (n > 0 && !list->m_records)) return nullptr;
    const bool create = (flags & TEXFILE_CREATE) != 0;
    const bool fill = (flags & TEXFILE_FILL) != 0;

    // The extra block: kept in the context's memory after the records, or passed over.
    if (fill) {
        // The block is read straight into the context's memory, so the sizes must match exactly.
        // On a reload the file therefore needs an extra block as large as the one the context was
        // made with.
        if (header.extraSize != list->m_extraBytes) return nullptr;
        if (!texReadFully(stream, list->m_extra, header.extraSize)) return nullptr;
    } else if (!texSkipFully(stream, header.extraSize)) {
        return nullptr;
    }
    std::uint64_t cursor = 0;

    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t raw[kTexHeadBytes + kTexExtensionBytes];
        if (!texReadFully(stream, raw, kTexHeadBytes)) return nullptr;
        TexFileHead head;
        head.word0 = texWordAt(raw);
        head.word1 = texWordAt(raw + 4);
        // Of the accepted versions, 0600, 1600 and 2600 pass this test, while 0200 to 0500 compare
        // lower.
        if ((head.word1 >> 28) != 0 && header.version >= kTexFileExtensionVersion) {
            if (!texReadFully(stream, raw + kTexHeadBytes, kTexExtensionBytes)) return nullptr;
            head.extended = true;
            head.extensionSize = texWordAt(raw + 8);
            // The float is stored as its raw bytes, so it is copied and not converted.
            std::memcpy(&head.mipBias, raw + 12, 4);
            head.extensionWord2 = texWordAt(raw + 16);
            // A larger extension is passed over; a smaller one cannot hold what was read.
            if (head.extensionSize < kTexExtensionBytes ||
                !texSkipFully(stream, head.extensionSize - kTexExtensionBytes)) {
                return nullptr;
            }
        }
        // With an offset table the level data is jumped over, which leaves the stream at the next
        // head. After the last texture nothing more is read, so no skip is needed.
        if (offsets && i + 1 < n) {
            // The level data lies between this head and the next texture.
            const std::uint64_t start = offsets[i];
            const std::uint64_t next = offsets[i + 1];
            // Just the distance between offsets counts, not where they are measured from. With
            // offsets 100 and 1200 and a plain head of 8 bytes, 1092 bytes are skipped; with a
            // 12-byte extension, 1080. The comparison keeps this subtraction from wrapping.
            if (next < start + head.bytes() || !texSkipFully(stream, next - start - head.bytes())) {
                return nullptr;
            }
        }
        S_DX9_GD_TEXTURE& record = list->m_records[i];
        const std::uint32_t kind = head.kind();
        // For a kind beyond the volume one the record stays untouched and no level data is
        // expected, but its tagged records are still counted below.
        if (kind <= TEXTURE_KIND_VOLUME) {
            TexReduced size{};
            bool created = false;
            if (create) {
                // Creating over an existing texture would lose the record's reference to it.
                if (record.texture) return nullptr;
                size = texReduce(head, dropCount, maxLog2);
                if (!texCreate(*this, record, head, size)) return nullptr;
                created = true;
            }
            if (fill) {
                // When filling an existing texture, the size comes from the record, not from
                // dropCount and maxLog2, so the reload keeps the reduction chosen at creation.
                if (!created && !texRecordedSize(record, head, &size)) return nullptr;
                // The largest levels come first in the file, so the dropped ones are passed over
                // before the kept ones are read.
                if (!texSkipFully(stream, texLeadingBytes(head, size.dropped))) return nullptr;
                // Filling clears the count that texCreate stored, so it remains on textures that
                // were created without their data.
                record.sampler.droppedLevels = 0;
                if (!texFillLevels(stream, record, head, size)) return nullptr;
            }
        }
        const std::uint32_t tagged = head.taggedCount();
        if (fill && tagged > 0) {
            S_DX9_GD_TEXTURE* owner = kind <= TEXTURE_KIND_VOLUME ? &record : nullptr;
            if (!texChainTagged(list->m_extra, list->m_extraBytes, cursor, tagged, owner)) {
                return nullptr;
            }
        }
    }
    // The same context, with no reference added. On the null returns above it is not released
    // either; that is left to the caller, and some textures may already be created or filled.
    return context;
}

CDX9TexContext* CDX9GraphicsDevice::loadTexture(IInputStream* stream, std::uint32_t dropCount,
                                                std::uint32_t maxLog2) {
    S_DX9_GD_TEXFILE_HEADER header{};
    if (!readTextureHeader(stream, &header)) return nullptr;
    // The offsets are not needed here, because the level data is read in sequence right after each
    // head.
    if (!texSkipFully(stream, std::uint64_t{header.count} * 4)) return nullptr;
    CDX9TexContext* context = createTextureContext(header.count, header.count, header.extraSize);
    if (!context) return nullptr;
    if (!readTextures(nullptr, stream, dropCount, maxLog2, header, TEXFILE_CREATE | TEXFILE_FILL,
                      context)) {
        // Gives back the reference from createTextureContext, so the caller gets either a full
        // context or nothing.
        context->release();
        return nullptr;
    }
    return context;
}

CDX9TexContext* CDX9GraphicsDevice::reloadTexture(CDX9TexContext* context, IInputStream* stream) {
    if (!context) return nullptr;
    S_DX9_GD_TEXFILE_HEADER header{};
    // The order matters, as each step moves the stream on to where the next one starts. The file
    // must have exactly as many textures as the context. The two reduction arguments have no
    // effect without TEXFILE_CREATE.
    const bool ok = readTextureHeader(stream, &header) && context->m_list &&
                    header.count == context->m_list->m_count &&
                    texSkipFully(stream, std::uint64_t{header.count} * 4) &&
                    readTextures(nullptr, stream, 0, 0x7FFFFFFF, header, TEXFILE_FILL, context);
    if (!ok) {
        // A failed reload uses up the caller's reference, so the caller must not touch the context
        // afterwards unless it holds another one.
        context->release();
        return nullptr;
    }
    return context;
}

CDX9TexContext* CDX9GraphicsDevice::loadTextureHeads(IInputStream* stream, std::uint32_t dropCount,
                                                     std::uint32_t maxLog2) {
    S_DX9_GD_TEXFILE_HEADER header{};
    if (!readTextureHeader(stream, &header)) return nullptr;
    std::uint32_t* offsets = nullptr;
    if (!texReadOffsets(*this, stream, header.count, &offsets)) return nullptr;
    // No room for the extra block is needed, since without TEXFILE_FILL readTextures skips it and
    // chains no tagged records.
    CDX9TexContext* context = createTextureContext(header.count, header.count, 0);
    if (context &&
        !readTextures(offsets, stream, dropCount, maxLog2, header, TEXFILE_CREATE, context)) {
        context->release();
        context = nullptr;
    }
    // Reached on success and failure alike; the table serves just the skipping in readTextures,
    // and the context keeps no pointer to it.
    deallocate(offsets);
    return context;
}

}  // namespace mgfx
