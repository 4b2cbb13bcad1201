// The creation callbacks of the archive kinds, of single textures, models and motions.
#include <atomic>
#include <cstring>
#include <string>

#include "system/files/resource_objects.h"
#include "system/files/resource_opl2.h"
#include "system/mgfx/debug_log.h"

namespace vantor {
namespace {

// Reads through to a source, never past the entry's remaining bytes.
class EntryStream : public mgfx::IInputStream {
public:
    // The source is held by reference and has to outlive the window. Its position must be the
    // entry's first byte, since m_left counts down from the entry's size and no offset is kept.
    EntryStream(mgfx::IInputStream& source, std::uint32_t size) : m_source(source), m_left(size) {}

    // With 20 bytes left, skip(50) asks the source for 20, so the position cannot be led into the
    // next entry by a large count.
    std::uint32_t skip(std::uint32_t count) override {
        const std::uint32_t moved = m_source.skip(count < m_left ? count : m_left);
        // The subtraction is capped at m_left, so a source reporting more than was asked leaves 0
        // instead of wrapping the unsigned count round to a huge remainder.
        m_left -= moved < m_left ? moved : m_left;
        return moved;
    }
    std::uint32_t readByte(std::uint8_t& out) override {
        // At the end of the window the source is not touched and out keeps its old value, so a
        // caller has to test the returned count before using the byte.
        if (m_left == 0) return 0;
        const std::uint32_t n = m_source.readByte(out);
        m_left -= n;
        return n;
    }
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override {
        // A request beyond the window is shortened, not refused. A builder that compares the
        // result with the size it wanted therefore sees the end of the entry just as it would see
        // the end of a file.
        const std::uint32_t n = m_source.read(buffer, offset, size < m_left ? size : m_left);
        m_left -= n < m_left ? n : m_left;
        return n;
    }
    // Consumes what the builder left of the entry.
    void finish() {
        // One skip may move less than asked, hence the loop; a skip that moves nothing means the
        // source has run out, and stopping there keeps the loop from spinning forever.
        while (m_left != 0) {
            if (skip(m_left) == 0) break;
        }
    }

private:
    mgfx::IInputStream& m_source;
    std::uint32_t m_left;
};

// These pointers are stored with release and loaded with acquire, so a thread that sees a new
// loader also sees the function table filled in before it was registered. Each builder loads its
// pointer once into a local, so a loader removed between the null test and the call cannot turn
// the call into one through null.
std::atomic<const VNTextureLoader*> g_textureLoader{nullptr};
std::atomic<const VNModelLoader*> g_modelLoader{nullptr};
std::atomic<const VNPostEffectLoader*> g_postEffectLoader{nullptr};
std::atomic<const VNEffectLoader*> g_effectLoader{nullptr};
std::atomic<const VNTerrainShaderLoader*> g_terrainShaderLoader{nullptr};
std::atomic<const VNTerrainLoader*> g_terrainLoader{nullptr};
std::atomic<const VNCollisionLoader*> g_collisionLoader{nullptr};

// ---- one object from a stream (a whole file or an archive entry); null when it cannot be
// built or its loader is not registered

using StreamBuilder = mgfx::CResource* (*)(mgfx::IInputStream& stream,
                                           mgfx::IMemoryAllocator* allocator);

// Has the StreamBuilder signature so that ArchiveWalker::build can take it as a plain function
// pointer; the other builders given to build() follow the same form.
mgfx::CResource* oidFrom(mgfx::IInputStream& stream, mgfx::IMemoryAllocator* allocator) {
    return VNResourceOid::create(&stream, allocator);
}

// Needs the entry's size as well as the stream, which StreamBuilder does not carry, so
// ArchiveWalker::buildData wraps it in a lambda.
mgfx::CResource* dataFrom(mgfx::IInputStream& stream, std::uint32_t size,
                          mgfx::IMemoryAllocator* allocator) {
    VNResourceData* data = VNResourceData::create(&stream, allocator);
    // create gives a counted object without bytes. When fill fails, the release drops that single
    // count, so the caller gets either a complete block or null.
    if (data != nullptr && !data->fill(stream, size)) {
        data->release();
        return nullptr;
    }
    return data;
}

mgfx::CResource* effectDataFrom(mgfx::IInputStream& stream, mgfx::IMemoryAllocator* allocator) {
    const VNEffectLoader* loader = g_effectLoader.load(std::memory_order_acquire);
    return loader != nullptr ? loader->loadData(&stream, allocator) : nullptr;
}

// The device comes from the request block and is passed on even when null, which the loader takes
// as the current device.
mgfx::CResource* effectMeshFrom(mgfx::IInputStream& stream, void* device,
                                mgfx::IMemoryAllocator* allocator) {
    const VNEffectLoader* loader = g_effectLoader.load(std::memory_order_acquire);
    return loader != nullptr ? loader->loadMeshContainer(device, &stream, allocator) : nullptr;
}

mgfx::CResource* postEffectFrom(mgfx::IInputStream& stream, void* system) {
    const VNPostEffectLoader* loader = g_postEffectLoader.load(std::memory_order_acquire);
    // The system was put into the block when the request was made and may be null from a time when
    // there was none, so it is tested apart from the loader.
    return loader != nullptr && system != nullptr ? loader->load(system, &stream) : nullptr;
}

mgfx::CResource* modelFrom(mgfx::IInputStream& stream, mgfx::IMemoryAllocator* allocator) {
    const VNModelLoader* loader = g_modelLoader.load(std::memory_order_acquire);
    // The null device leaves the choice to the loader, which then uses the texture loader's
    // device; the deviceFlag in the request block plays no part here.
    return loader != nullptr ? loader->loadModel(nullptr, &stream, allocator) : nullptr;
}

mgfx::CResource* motionFrom(mgfx::IInputStream& stream, mgfx::IMemoryAllocator* allocator) {
    const VNModelLoader* loader = g_modelLoader.load(std::memory_order_acquire);
    return loader != nullptr ? loader->loadMotion(&stream, allocator) : nullptr;
}

// A model archive's shape entry, prepared against the archive's part model when there is one.
mgfx::CResource* shapeFrom(mgfx::IInputStream& stream, mgfx::CResource* base,
                           mgfx::IMemoryAllocator* allocator) {
    const VNModelLoader* loader = g_modelLoader.load(std::memory_order_acquire);
    // loadShape is the one optional function of this loader, null by default, so a registered
    // loader may still be unable to build shapes. The slot then holds no object while models and
    // motions keep working.
    if (loader == nullptr || loader->loadShape == nullptr) return nullptr;
    return loader->loadShape(nullptr, &stream, base, allocator);
}

// A collision file read by the world a request block carries.
mgfx::CResource* collisionMeshFrom(mgfx::IInputStream& stream, void* world) {
    const VNCollisionLoader* loader = g_collisionLoader.load(std::memory_order_acquire);
    // The world handed over is the one in the block, not the loader's present one, so a request
    // made while there was no world builds nothing even if one exists by now.
    return loader != nullptr && world != nullptr ? loader->load(world, &stream) : nullptr;
}

// The field stage's own kinds.
mgfx::CResource* terrainShaderFrom(mgfx::IInputStream& stream, mgfx::IMemoryAllocator* allocator) {
    const VNTerrainShaderLoader* loader = g_terrainShaderLoader.load(std::memory_order_acquire);
    return loader != nullptr ? loader->load(nullptr, &stream, allocator) : nullptr;
}

mgfx::CResource* blendMapTerrainFrom(mgfx::IInputStream& stream,
                                     mgfx::IMemoryAllocator* allocator) {
    const VNTerrainLoader* loader = g_terrainLoader.load(std::memory_order_acquire);
    return loader != nullptr ? loader->loadBlendMap(nullptr, &stream, allocator) : nullptr;
}

mgfx::CResource* coverTerrainFrom(mgfx::IInputStream& stream, mgfx::IMemoryAllocator* allocator) {
    const VNTerrainLoader* loader = g_terrainLoader.load(std::memory_order_acquire);
    return loader != nullptr ? loader->loadCover(nullptr, &stream, allocator) : nullptr;
}

// Hands back the bytes already read from a stream before reading on through it.
class TerrainTagReplayStream : public mgfx::IInputStream {
public:
    // The head bytes are not copied: the array passed in must live as long as this stream. In
    // stageTerrainFrom both are locals of the same call, so the loader has to finish reading
    // before it returns.
    TerrainTagReplayStream(const std::uint8_t* head, std::uint32_t count,
                           mgfx::IInputStream& source)
        : m_head(head), m_count(count), m_source(source) {}

    std::uint32_t readByte(std::uint8_t& out) override {
        // m_at counts the head bytes already handed back and is shared by all three methods, so
        // byte reads, block reads and skips can be mixed while the head is still being replayed.
        if (m_at < m_count) {
            out = m_head[m_at++];
            return 1;
        }
        return m_source.readByte(out);
    }
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override {
        // Tested before the offset is added and before m_at moves, so a refused read loses none of
        // the head bytes.
        if (buffer == nullptr) return 0;
        auto* out = static_cast<std::uint8_t*>(buffer) + offset;
        std::uint32_t done = 0;
        for (; done < size && m_at < m_count; ++done) out[done] = m_head[m_at++];
        // A first read of 10 bytes with a 4-byte head copies 4 from the head and asks the source
        // for 6 at out + 4. The offset is already part of out, hence the 0 here. A read that the
        // head satisfies leaves the source alone.
        return done < size ? done + m_source.read(out + done, 0, size - done) : done;
    }
    std::uint32_t skip(std::uint32_t count) override {
        std::uint32_t done = 0;
        // Splits the count as read does: skip(6) at the start passes the 4 head bytes and moves
        // the source by 2.
        for (; done < count && m_at < m_count; ++done) ++m_at;
        return done < count ? done + m_source.skip(count - done) : done;
    }

private:
    const std::uint8_t* m_head;
    std::uint32_t m_count;
    std::uint32_t m_at = 0;
    mgfx::IInputStream& m_source;
};

// A stage package's terrain: blend-map or cover by the file's four tag bytes.
mgfx::CResource* stageTerrainFrom(mgfx::IInputStream& stream, mgfx::IMemoryAllocator* allocator) {
    std::uint8_t tag[4] = {};
    if (stream.read(tag, 0, 4) != 4) return nullptr;
    // The tag bytes are gone from the entry once read, so the loaders get this replaying stream,
    // not the entry itself, and see the file from its first byte.
    TerrainTagReplayStream whole(tag, 4, stream);
    if (std::memcmp(tag, "NQGM", 4) == 0) return blendMapTerrainFrom(whole, allocator);
    if (std::memcmp(tag, "DQGM", 4) == 0) return coverTerrainFrom(whole, allocator);
    // An unknown tag builds nothing; the walker then skips the rest of the entry and the stage's
    // other entries still load.
    return nullptr;
}

mgfx::CResource* placementFrom(mgfx::IInputStream& stream, mgfx::IMemoryAllocator* allocator) {
    return VNResourceOpl2::create(&stream, allocator);
}

// What becomes of the state words of a texture set's textures once it is built.
enum class TextureStates { Unchanged, ModelArchive, StagePackage };

// A texture set read from the stream with the loader and the device, or null.
mgfx::CResource* loadTextureSet(mgfx::IInputStream& stream, std::uint8_t textureA,
                                std::uint8_t textureB, TextureStates states) {
    const VNTextureLoader* loader = g_textureLoader.load(std::memory_order_acquire);
    // The device is asked for at load time, so a texture request made before the device existed
    // can succeed if there is one by now.
    void* device = loader != nullptr ? loader->device() : nullptr;
    if (device == nullptr) return nullptr;
    mgfx::CResource* set = loader->load(device, &stream, textureA, textureB);
    if (set == nullptr) return nullptr;
    // Replaces the whole 32-bit word in every texture, so whatever the file had put there is lost.
    if (states == TextureStates::ModelArchive) loader->setStateWord(set, 0xC0000000u);
    // Keeps the bits of 0xF222 and adds those of 0x0222: a half word of 0x5555 is cut to 0x5000
    // and becomes 0x5222. The byte after it becomes 2.
    if (states == TextureStates::StagePackage) loader->setStateHalf(set, 0xF222, 0x0222, 2);
    return set;
}

// Walks an archive's entries in table order, registering and pushing one slot per call.
class ArchiveWalker {
public:
    // The source must stand at the first byte of entry 0, and the entries must follow each other
    // in table order: the walker has no offsets to seek by and moves on by the entries' sizes
    // alone.
    ArchiveWalker(mgfx::IInputStream& source, VNResourceHandle& handle,
                  mgfx::IMemoryAllocator* allocator)
        : m_source(source), m_handle(handle), m_allocator(allocator) {}

    // Signed on purpose for the layouts that count from the end: with one entry, n - 2 is -1 and
    // buildWith treats it as absent, where an unsigned count would wrap.
    int count() const { return static_cast<int>(m_handle.archive().entries.size()); }
    // The object of a slot pushed so far, or null.
    mgfx::CResource* built(std::size_t slot) const {
        // A slot is a position in the handle's list and equals the entry index as long as the
        // callback has pushed one slot for each entry from 0 on. Null can mean that the slot is
        // not pushed yet, that its entry was absent, or that the entry built no object.
        const auto& slots = m_handle.subHandles();
        return slot < slots.size() && slots[slot] != nullptr ? slots[slot]->get() : nullptr;
    }

    // With the walker's allocator; a null builder pushes the entry's name without an object.
    void build(int index, StreamBuilder builder) {
        buildWith(index, [&](EntryStream& entry, std::uint32_t) {
            return builder != nullptr ? builder(entry, m_allocator) : nullptr;
        });
    }

    // A data block of the whole entry.
    void buildData(int index) {
        // The size from the table is also the size of the window, so the block takes the entry to
        // its last byte.
        buildWith(index, [&](EntryStream& entry, std::uint32_t size) {
            return dataFrom(entry, size, m_allocator);
        });
    }

    // A texture set with the request's texture bytes.
    void buildTextures(int index, std::uint8_t textureA, std::uint8_t textureB,
                       TextureStates states = TextureStates::Unchanged) {
        buildWith(index, [&](EntryStream& entry, std::uint32_t) {
            return loadTextureSet(entry, textureA, textureB, states);
        });
    }

    // Entry index: absent (beyond the table or of size 0) pushes null; otherwise builds,
    // registers under the entry's name and pushes the sub-handle.
    template <class Builder>
    void buildWith(int index, Builder&& builder) {
        const auto& entries = m_handle.archive().entries;
        // The range tests come first because entries[index] may be read only after them. An index
        // below m_next lies behind the stream, which cannot go back, so it counts as absent too.
        // Each of these cases still pushes a slot, which keeps the later slots at their fixed
        // positions.
        if (index < 0 || index >= count() || entries[index].size == 0 || index < m_next) {
            m_handle.subHandles().push_back(nullptr);
            return;
        }
        // Entries the layout passes over are skipped in place.
        for (; m_next < index; ++m_next) {
            // After entry 1 a request for entry 3 drops the bytes of entry 2 here and leaves
            // m_next at 3. Entries of size 0, which the test above turns away without moving
            // m_next, pass through as empty windows.
            EntryStream skipped(m_source, entries[m_next].size);
            skipped.finish();
        }
        EntryStream entry(m_source, entries[index].size);
        mgfx::CResource* object = builder(entry, entries[index].size);
        // Must run before the next entry is opened: the builder may have stopped early or failed,
        // and this brings the source to the following entry in either case.
        entry.finish();
        m_next = index + 1;
        const std::string name(resourceEntryName(entries[index]));
        // Registered even when object is null, so an entry that could not be built keeps its name
        // and its sub-handle, unlike an absent one, whose slot is null.
        m_handle.subHandles().push_back(registerResource(name.c_str(), object, m_handle.channel()));
    }

    std::string entryName(int index) const {
        // Answers an empty string for an index outside the table, so it can be used for messages
        // without a check by the caller.
        const auto& entries = m_handle.archive().entries;
        return index >= 0 && index < count() ? std::string(resourceEntryName(entries[index]))
                                             : std::string();
    }

private:
    mgfx::IInputStream& m_source;
    VNResourceHandle& m_handle;
    mgfx::IMemoryAllocator* m_allocator;
    int m_next = 0;
};

// The parameter block of a call that has its stream and handle, when it is long enough for
// the kind's block; null otherwise.
template <class Params>
const Params* blockOf(mgfx::IInputStream* stream, VNResourceHandle* handle, const void* params,
                      std::uint32_t length) {
    // A block longer than Params is accepted and a shorter one refused, so no field is read past
    // the given length. The length is the sole check on the type: the request must carry the
    // struct that belongs to the callback.
    return stream != nullptr && handle != nullptr && params != nullptr && length >= sizeof(Params)
               ? static_cast<const Params*>(params)
               : nullptr;
}

// A single object's callback answers what it built; nothing built fails the load.
mgfx::CResource* builtOrFailed(VNResourceHandle& handle, mgfx::CResource* object) {
    // Used by the single-object callbacks. The archive callbacks do not fail the load for one bad
    // entry, as their other entries remain usable.
    if (object == nullptr) handle.failLoad();
    return object;
}

}  // namespace

mgfx::CResource* createModelArchive(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                    std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNModelArchiveParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    ArchiveWalker walker(*stream, *handle, block->allocator);
    const int n = walker.count();
    walker.build(0, &modelFrom);
    walker.buildTextures(1, block->textureA, block->textureB, TextureStates::ModelArchive);
    // With two entries or fewer no id-table slot is pushed, so slot 2 is then the empty shape
    // slot; from three entries on, slot 2 is the id table and the shape comes after it.
    if (n > 2) walker.build(2, &oidFrom);
    if (n >= 5) {
        // With 7 entries the further models are 3 to 5 and the shape is 6; with 5 there is one
        // model, entry 3, and the shape is 4. With 4 entries this is passed over and entry 3
        // itself is the shape.
        for (int i = 3; i <= n - 2; ++i) walker.build(i, &modelFrom);  // further models
    }
    // The shape belongs to the first further model (slot 3); without one its parts stay
    // unprepared.
    mgfx::CResource* base = n >= 5 ? walker.built(3) : nullptr;
    // Has to come after the models, since base is taken from slot 3 once that is built. With 3
    // entries index 3 lies beyond the table and the shape slot is pushed as null.
    walker.buildWith(n >= 5 ? n - 1 : 3, [&](EntryStream& entry, std::uint32_t) {
        return shapeFrom(entry, base, block->allocator);
    });
    return nullptr;
}

mgfx::CResource* createEffectPack(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                  std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNEffectParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    ArchiveWalker walker(*stream, *handle, block->allocator);
    const int n = walker.count();
    // With 5 entries the effects are 0 to 2, the textures 3 and the meshes 4. With a single entry
    // the loop does not run, the texture index is -1 and gives a null slot, and entry 0 is read as
    // the mesh container.
    for (int i = 0; i <= n - 3; ++i) {
        walker.buildWith(i, [&](EntryStream& entry, std::uint32_t) {
            // A failure is logged only while a loader is registered; without one every entry would
            // come back null and the messages would say nothing about the files.
            mgfx::CResource* data = effectDataFrom(entry, block->allocator);
            // The pack loads without a damaged entry; the log names it.
            if (data == nullptr && getEffectLoader() != nullptr)
                mgfx::printDebug("effect pack entry \"%s\" could not be read\n",
                                 walker.entryName(i).c_str());
            return data;
        });
    }
    walker.buildTextures(n - 2, block->textureA, block->textureB);
    walker.buildWith(n - 1, [&](EntryStream& entry, std::uint32_t) {
        return effectMeshFrom(entry, block->device, block->allocator);
    });
    return nullptr;
}

mgfx::CResource* createEffectData(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                  std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNEffectParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    // A single file is read straight from the request's stream, without a window, as no other
    // entry follows it.
    return builtOrFailed(*handle, effectDataFrom(*stream, block->allocator));
}

mgfx::CResource* createEffectMesh(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                  std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNEffectMeshParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    return builtOrFailed(*handle, effectMeshFrom(*stream, block->device, block->allocator));
}

void setEffectLoader(const VNEffectLoader* loader) {
    // Swaps the pointer and does not wait: a build that has already loaded the old one goes on
    // calling through it until it returns.
    g_effectLoader.store(loader, std::memory_order_release);
}

const VNEffectLoader* getEffectLoader() { return g_effectLoader.load(std::memory_order_acquire); }

mgfx::CResource* createStagePackage(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                    std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNPackageParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    ArchiveWalker walker(*stream, *handle, block->allocator);
    const int n = walker.count();
    // Slots 0 to 6 are pushed whatever the table holds, so a package of 5 entries gives 7 slots
    // with the last two null, and code that reads a slot by its number finds the same kind there.
    walker.build(0, &stageTerrainFrom);
    walker.build(1, &terrainShaderFrom);
    // Of the stage's texture sets this is the one whose state words are changed; entries 3 and 7
    // keep what the loader gave them.
    walker.buildTextures(2, block->textureA, block->textureB, TextureStates::StagePackage);
    walker.buildTextures(3, block->textureA, block->textureB);
    walker.build(4, &placementFrom);
    walker.buildWith(5, [&](EntryStream& entry, std::uint32_t) {
        return collisionMeshFrom(entry, block->collisionWorld);
    });
    walker.buildData(6);
    // buildTextures would push a null slot for a missing entry 7, so the test is what keeps the
    // list at 7 slots in shorter packages. The same holds for entry 8.
    if (n > 7) walker.buildTextures(7, block->textureA, block->textureB);
    if (n > 8) walker.buildData(8);
    return nullptr;
}

mgfx::CResource* createModelGroups(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                   std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNPackageParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    ArchiveWalker walker(*stream, *handle, block->allocator);
    // Three models, collision mesh, motion, texture set.
    for (int group = 0; group < walker.count(); group += 6) {
        // Each group pushes six slots even when the table ends inside it: 8 entries give 12 slots,
        // the last four null, so group g starts at slot 6 * g.
        for (int i = 0; i < 3; ++i) walker.build(group + i, &modelFrom);
        walker.buildWith(group + 3, [&](EntryStream& entry, std::uint32_t) {
            return collisionMeshFrom(entry, block->collisionWorld);
        });
        walker.build(group + 4, &motionFrom);
        walker.buildTextures(group + 5, block->textureA, block->textureB);
    }
    return nullptr;
}

mgfx::CResource* createMotionPack(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                  std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNMotionParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    ArchiveWalker walker(*stream, *handle, block->allocator);
    for (int i = 0; i < walker.count(); ++i) walker.build(i, &motionFrom);
    return nullptr;
}

mgfx::CResource* createPostEffectPack(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                      std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNPostEffectParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    // The block has no allocator and the builder below does not ask the walker for one, so null is
    // enough here.
    ArchiveWalker walker(*stream, *handle, nullptr);
    for (int i = 0; i < walker.count(); ++i) {
        walker.buildWith(i, [&](EntryStream& entry, std::uint32_t) {
            return postEffectFrom(entry, block->postEffectSystem);
        });
    }
    return nullptr;
}

mgfx::CResource* createModelTexturePairs(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                         std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNModelDataParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    ArchiveWalker walker(*stream, *handle, block->allocator);
    // An odd count still gives whole pairs: with 3 entries k runs over 0 and 1, and slot 3 is
    // pushed as null for the missing texture set.
    for (int k = 0; 2 * k < walker.count(); ++k) {
        walker.build(2 * k, &modelFrom);
        walker.buildTextures(2 * k + 1, block->textureA, block->textureB);
    }
    return nullptr;
}

mgfx::CResource* createTexture(mgfx::IInputStream* stream, VNResourceHandle* handle,
                               std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNTextureParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    const VNTextureLoader* loader = g_textureLoader.load(std::memory_order_acquire);
    // Checked here as well as in loadTextureSet because the two nulls differ: a missing loader or
    // device fails the load, while a file that cannot be read answers null without marking it
    // failed.
    if (loader == nullptr || loader->device() == nullptr) {
        handle->failLoad();
        return nullptr;
    }
    return loadTextureSet(*stream, block->textureA, block->textureB, TextureStates::Unchanged);
}

mgfx::CResource* createTexturePack(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                   std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNTextureParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    ArchiveWalker walker(*stream, *handle, nullptr);
    for (int i = 0; i < walker.count(); ++i) {
        walker.buildTextures(i, block->textureA, block->textureB);
    }
    return nullptr;
}

mgfx::CResource* createModel(mgfx::IInputStream* stream, VNResourceHandle* handle,
                             std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNModelParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    return builtOrFailed(*handle, modelFrom(*stream, block->allocator));
}

mgfx::CResource* createTerrain(mgfx::IInputStream* stream, VNResourceHandle* handle,
                               std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNModelParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    // The request's kind decides the loader and the file's tag is not looked at here, in contrast
    // to the terrain entry of a stage package.
    return builtOrFailed(*handle, blendMapTerrainFrom(*stream, block->allocator));
}

mgfx::CResource* createCoverTerrain(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                    std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNModelParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    return builtOrFailed(*handle, coverTerrainFrom(*stream, block->allocator));
}

mgfx::CResource* createMotionData(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                  std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNMotionParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    return builtOrFailed(*handle, motionFrom(*stream, block->allocator));
}

mgfx::CResource* createPostEffect(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                  std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNPostEffectParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    // A missing loader, a null system in the block and an unreadable stream all arrive here as
    // null and fail the load alike.
    return builtOrFailed(*handle, postEffectFrom(*stream, block->postEffectSystem));
}

void setPostEffectLoader(const VNPostEffectLoader* loader) {
    g_postEffectLoader.store(loader, std::memory_order_release);
}

const VNPostEffectLoader* getPostEffectLoader() {
    return g_postEffectLoader.load(std::memory_order_acquire);
}

void* currentPostEffectSystem() {
    const VNPostEffectLoader* loader = getPostEffectLoader();
    // Asks the loader anew on each call; a block filled with the answer keeps that pointer even if
    // the system changes before the load runs.
    return loader != nullptr ? loader->system() : nullptr;
}

mgfx::CResource* createCollisionMesh(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                     std::uint32_t paramLength, const void* params) {
    const auto* block = blockOf<VNCollisionParams>(stream, handle, params, paramLength);
    if (block == nullptr) return nullptr;
    return builtOrFailed(*handle, collisionMeshFrom(*stream, block->collisionWorld));
}

void setCollisionLoader(const VNCollisionLoader* loader) {
    g_collisionLoader.store(loader, std::memory_order_release);
}

const VNCollisionLoader* getCollisionLoader() {
    return g_collisionLoader.load(std::memory_order_acquire);
}

void* currentCollisionWorld() {
    const VNCollisionLoader* loader = getCollisionLoader();
    return loader != nullptr ? loader->world() : nullptr;
}

void setModelLoader(const VNModelLoader* loader) {
    g_modelLoader.store(loader, std::memory_order_release);
}

const VNModelLoader* getModelLoader() { return g_modelLoader.load(std::memory_order_acquire); }

void setTextureLoader(const VNTextureLoader* loader) {
    g_textureLoader.store(loader, std::memory_order_release);
}

const VNTextureLoader* getTextureLoader() {
    return g_textureLoader.load(std::memory_order_acquire);
}

void* currentGraphicsDevice() {
    const VNTextureLoader* loader = getTextureLoader();
    return loader != nullptr ? loader->device() : nullptr;
}

std::uint8_t currentDeviceFlag() {
    const VNTextureLoader* loader = getTextureLoader();
    void* device = loader != nullptr ? loader->device() : nullptr;
    // The flag function takes the device, so it is called only when there is one; no loader and no
    // device both give 0, which VNModelArchiveParams::set then stores.
    return device != nullptr ? loader->deviceFlag(device) : 0;
}

void setTerrainShaderLoader(const VNTerrainShaderLoader* loader) {
    g_terrainShaderLoader.store(loader, std::memory_order_release);
}

const VNTerrainShaderLoader* getTerrainShaderLoader() {
    return g_terrainShaderLoader.load(std::memory_order_acquire);
}

void setTerrainLoader(const VNTerrainLoader* loader) {
    g_terrainLoader.store(loader, std::memory_order_release);
}

const VNTerrainLoader* getTerrainLoader() {
    return g_terrainLoader.load(std::memory_order_acquire);
}

mgfx::CResource* createWithoutLoader(mgfx::IInputStream*, VNResourceHandle* handle, std::uint32_t,
                                     const void*) {
    // Neither stream nor block is looked at, so such a request fails even where the other
    // callbacks would answer null for a missing block without marking the load.
    if (handle != nullptr) handle->failLoad();
    return nullptr;
}

}  // namespace vantor
