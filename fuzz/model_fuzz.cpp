// Fuzz target of the model file reader: the bytes load from an in-memory stream on a device
// whose buffers are bounded; every table of a loaded model is walked (every pointer inside the
// block), an instance copy is checked against it, then both are released and nothing is left
// allocated.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/model_data.h"
#include "system/mgfx/streams.h"
#include "testing/byte_writer.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_model {

namespace {

// The fuzz entry and the replay decoder both load through loadModel, which wraps the input in a
// stream and builds on one device shared by the whole process, while each call brings its own
// allocator. The entry treats a loaded model as a single block: it takes the block's size from the
// allocator and gives both ends to Walk, which walkModel uses to test the ranges it derives from
// the model's counts. The instance copy is made after the walk, and the two releases follow in a
// fixed order. The allocator has to outlive the model, and its live count is read last.
constexpr std::size_t kMaxInput = 1 << 20;
constexpr std::uint32_t kMaxBufferBytes = 1 << 20;

using z64test::fuzzCheck;

// Serves both buffer kinds: kHook picks the plain hook that takes over once the size passes. The
// index travels as a template argument, so the user pointer can stay null and is ignored here.
template <mgfx::HookIndex kHook>
std::int32_t boundedBufferHook(void** out, const mgfx::S_DX9_GD_CREATE_ARGS* args, void*) {
    if (args->width > kMaxBufferBytes) return -1;
    const mgfx::S_DX9_GD_HOOKS& plain = mgfx::plainCreateHooks();
    return plain.hook[kHook](out, args, plain.user[kHook]);
}

struct Setup : z64fuzz::FuzzDevice {
    Setup() : FuzzDevice(8u << 20) {
        device->setCreateVertexBufferHook(&boundedBufferHook<mgfx::HOOK_VERTEX_BUFFER>, nullptr);
        device->setCreateIndexBufferHook(&boundedBufferHook<mgfx::HOOK_INDEX_BUFFER>, nullptr);
    }
};

Setup& sharedSetup() {
    static Setup setup;
    return setup;
}

// Model blocks above this are refused, as a small program heap would.
constexpr std::size_t kMaxBlockBytes = 4u << 20;

class BoundedAllocator : public z64test::FailingAllocator {
public:
    void* allocate(std::size_t size, const mgfx::S_ALLOCATION_INFO* info) override {
        return size > kMaxBlockBytes ? nullptr : FailingAllocator::allocate(size, info);
    }
};

// Holds the model block as a half-open range: end is one past its last byte. sink collects the
// bytes read so that the reads have a use; being unsigned, it may wrap.
struct Walk {
    const std::uint8_t* begin;
    const std::uint8_t* end;
    std::uint32_t sink = 0;

    // bytes at p lie inside the block (null allowed when there are none).
    void inside(const void* p, std::uint64_t bytes) {
        if (bytes == 0 && !p) return;
        const auto* at = static_cast<const std::uint8_t*>(p);
        // The size is compared with the room left, not added to the pointer, so a huge size can't
        // wrap. at <= end has to come first, or end - at could be negative when cast. With a block
        // of 100 bytes and p at offset 90, 10 bytes pass and 11 fail. A null p with a nonzero size
        // also fails here.
        fuzzCheck(at >= begin && at <= end && bytes <= static_cast<std::uint64_t>(end - at));
        // Samples every seventh byte, so a long range is touched throughout at lower cost: 16
        // bytes are read at offsets 0, 7 and 14.
        for (std::uint64_t i = 0; i < bytes; i += 7) sink += at[i];
    }
};

// Each table is optional and skipped when null. Counts are widened to 64 bits before they are
// multiplied: 0x04000000 entries of 64 bytes would come to 0 in 32 bits and slip through the range
// check.
void walkModel(const mgfx::CModelData& d, Walk& w) {
    using namespace mgfx;
    if (d.matrices) w.inside(d.matrices, 16 + std::uint64_t{d.matrices->count} * 64);
    if (d.kind1) w.inside(d.kind1, 16 + std::uint64_t{d.kind1->count} * 64);
    if (d.kind2) {
        w.inside(d.kind2, 8 + std::uint64_t{d.kind2->count} * sizeof(S_MODEL_KIND2_ENTRY));
        for (std::uint32_t i = 0; i < d.kind2->count; ++i) fuzzCheck((*d.kind2)[i].itemCount <= 16);
    }
    if (d.materials) {
        w.inside(d.materials, 8 + std::uint64_t{d.materials->count} * 8);
        for (std::uint32_t i = 0; i < d.materials->count; ++i) {
            const S_MODEL_MATERIAL* m = (*d.materials)[i];
            w.inside(m, 8 + std::uint64_t{m->parameterCount} * sizeof(S_MODEL_MATERIAL_PARAM));
            for (std::uint32_t j = 0; j < m->parameterCount; ++j) {
                const S_MODEL_MATERIAL_PARAM& p = m->parameters()[j];
                if (p.name) {
                    w.inside(p.name, p.nameLength);
                    // nameLength counts the closing zero: "abc" has length 4 and its zero at index
                    // 3.
                    fuzzCheck(p.name[p.nameLength - 1] == 0);
                }
                if (p.value) w.inside(p.value, p.valueBytes);
            }
        }
    }
    if (d.vertexBuffers) {
        w.inside(d.vertexBuffers,
                 8 + std::uint64_t{d.vertexBuffers->count} * sizeof(S_MODEL_VERTEX_BUFFER));
        for (std::uint32_t i = 0; i < d.vertexBuffers->count; ++i) {
            fuzzCheck((*d.vertexBuffers)[i].stream != nullptr);
        }
    }
    if (d.indexBuffers) {
        w.inside(d.indexBuffers,
                 8 + std::uint64_t{d.indexBuffers->count} * sizeof(S_MODEL_INDEX_BUFFER));
        for (std::uint32_t i = 0; i < d.indexBuffers->count; ++i) {
            fuzzCheck((*d.indexBuffers)[i].stream != nullptr);
        }
    }
    if (d.attributeSets) {
        w.inside(d.attributeSets, 8 + std::uint64_t{d.attributeSets->count} * 8);
        for (std::uint32_t i = 0; i < d.attributeSets->count; ++i) {
            const S_MODEL_ATTRIBUTE_SET* s = (*d.attributeSets)[i];
            w.inside(s, sizeof *s + std::uint64_t{s->bufferCount} * 4);
            fuzzCheck(s->declaration != nullptr);
            for (std::uint32_t b = 0; b < s->bufferCount; ++b) {
                // A set that lists buffers needs the vertex buffer table to exist, and each of its
                // 4-byte entries must be an index into that table.
                fuzzCheck(d.vertexBuffers && s->buffers()[b] < d.vertexBuffers->count);
            }
        }
    }
    if (d.jointMaps) {
        w.inside(d.jointMaps, 8 + std::uint64_t{d.jointMaps->count} * 8);
        for (std::uint32_t i = 0; i < d.jointMaps->count; ++i) {
            const S_MODEL_JOINT_MAP* m = (*d.jointMaps)[i];
            w.inside(m, 4 + std::uint64_t{m->count} * sizeof(S_MODEL_JOINT_ITEM));
        }
    }
    if (d.submeshes) {
        w.inside(d.submeshes, 8 + std::uint64_t{d.submeshes->count} * 8);
        for (std::uint32_t i = 0; i < d.submeshes->count; ++i) {
            const S_MODEL_SUBMESH* s = (*d.submeshes)[i];
            w.inside(s, 36 + std::uint64_t{s->itemCount()} * 20);
        }
    }
    if (const S_MODEL_MESH_GROUP_TABLE* t = d.meshGroups) {
        w.inside(t, sizeof *t + std::uint64_t{t->count} * 8);
        // The two set counts split the table, and the second can't be the larger: 5 groups may be
        // 3 and 2, but not 2 and 3.
        fuzzCheck(t->setZeroCount + t->setOneCount == t->count &&
                  t->setOneCount <= t->setZeroCount);
        for (std::uint32_t i = 0; i < t->count; ++i) {
            const S_MODEL_MESH_GROUP* g = t->groups()[i];
            const std::uint64_t meshes = std::uint64_t{g->listOne} + g->listTwo;
            w.inside(g, sizeof *g + meshes * 8);
            w.inside(g->skeleton, sizeof(S_MODEL_SKELETON));
            // Map entries and segment entries take 2 bytes each and share one range: a mapLength
            // of 12 with 8 segments needs 40 bytes. The skeleton itself is tested first because
            // these counts are read from it.
            w.inside(g->skeleton->indexMap(), 2 * (std::uint64_t(g->skeleton->mapLength) +
                                                   std::uint64_t(g->skeleton->segmentCount)));
            w.inside(g->bones, std::uint64_t{g->skeleton->boneCount} * sizeof(S_MODEL_BONE));
            for (std::uint64_t m = 0; m < meshes; ++m) {
                const S_MODEL_MESH* mesh = g->meshes()[m];
                w.inside(mesh, sizeof *mesh + std::uint64_t{mesh->submeshCount} * 4);
                for (std::uint32_t s = 0; s < mesh->submeshCount; ++s) {
                    // The index is tested before it is used: the next line follows it into the
                    // submesh table, and that submesh then names a joint map. A mesh with
                    // submeshes thus needs both tables.
                    fuzzCheck(d.submeshes && mesh->submeshes()[s] < d.submeshes->count);
                    const S_MODEL_SUBMESH* sub = (*d.submeshes)[mesh->submeshes()[s]];
                    fuzzCheck(d.jointMaps && sub->jointMap() < d.jointMaps->count);
                }
            }
        }
    }
    if (d.collisionGroups) {
        w.inside(d.collisionGroups,
                 8 + std::uint64_t{d.collisionGroups->count} * sizeof(S_MODEL_COLLISION_GROUP));
        for (std::uint32_t i = 0; i < d.collisionGroups->count; ++i) {
            const S_MODEL_COLLISION_GROUP& g = (*d.collisionGroups)[i];
            w.inside(g.boxes, std::uint64_t{g.count} * sizeof(S_MODEL_COLLISION_BOX));
        }
    }
    if (d.clothA) {
        w.inside(d.clothA, 8 + std::uint64_t{d.clothA->count} * sizeof(S_MODEL_CLOTH_A));
        for (std::uint32_t i = 0; i < d.clothA->count; ++i) {
            const S_MODEL_CLOTH_A& r = (*d.clothA)[i];
            // Arrays can share a count: with head[1] = 10, data[0] needs 160 bytes and data[1]
            // needs 240. data[3] is one array of 4-byte elements sized by two counts together.
            const std::uint64_t a = r.head[1], b = r.head[2], c = r.head[3], dd = r.head[4],
                                e = r.head[5];
            w.inside(r.data[0], a * 16);
            w.inside(r.data[1], a * 24);
            w.inside(r.data[2], b * 48);
            w.inside(r.data[3], (c + dd) * 4);
            w.inside(r.data[4], e * 4);
        }
    }
    if (d.clothB) {
        w.inside(d.clothB, 8 + std::uint64_t{d.clothB->count} * sizeof(S_MODEL_CLOTH_B));
        for (std::uint32_t i = 0; i < d.clothB->count; ++i) {
            const S_MODEL_CLOTH_B& r = (*d.clothB)[i];
            w.inside(r.data[0], std::uint64_t{r.head[2]} * 32);
            w.inside(r.data[1], std::uint64_t{r.head[3]} * 4);
        }
    }
    if (d.clothS) {
        w.inside(d.clothS, 8 + std::uint64_t{d.clothS->count} * sizeof(S_MODEL_CLOTH_S));
        for (std::uint32_t i = 0; i < d.clothS->count; ++i) {
            const S_MODEL_CLOTH_S& r = (*d.clothS)[i];
            const std::uint64_t a = r.head[1];
            w.inside(r.data[0], a * 16);
            w.inside(r.data[1], a * 32);
            w.inside(r.data[2], a * 4);
            w.inside(r.data[3], std::uint64_t{r.head[3]} * 4);
            w.inside(r.data[4], std::uint64_t{r.head[4]} * 48);
            w.inside(r.data[5], std::uint64_t{r.head[5]} * 16);
            w.inside(r.data[6], r.head[6]);
            // Even a zero count claims one 8-byte element, so data[7] may not be null: counts of
            // 0, 1 and 3 give 8, 8 and 24 bytes.
            w.inside(r.data[7], r.head[7] > 0 ? std::uint64_t{r.head[7]} * 8 : 8);
        }
    }
    if (d.clothV) {
        w.inside(d.clothV, 8 + std::uint64_t{d.clothV->count} * sizeof(S_MODEL_CLOTH_V));
        for (std::uint32_t i = 0; i < d.clothV->count; ++i) {
            const S_MODEL_CLOTH_V& r = (*d.clothV)[i];
            w.inside(r.data[0], std::uint64_t{r.head[1]} * 16);
            w.inside(r.data[1], std::uint64_t{r.head[1]} * 24);
            w.inside(r.data[2], std::uint64_t{r.head[2]} * 48);
            w.inside(r.data[3], std::uint64_t{r.head[3]} * 4);
        }
    }
    if (d.extras) {
        w.inside(d.extras, sizeof *d.extras);
        w.inside(d.extras->records, std::uint64_t{d.extras->count} * sizeof(S_MODEL_EXTRA_RECORD));
    }
    if (d.hair) {
        w.inside(d.hair, 8 + std::uint64_t{d.hair->count} * sizeof(S_MODEL_HAIR));
        for (std::uint32_t i = 0; i < d.hair->count; ++i) {
            const S_MODEL_HAIR& r = (*d.hair)[i];
            w.inside(r.data[0], std::uint64_t{r.head[1]} * 28);
            w.inside(r.data[1], std::uint64_t{r.head[2]} * 4);
            w.inside(r.data[2], std::uint64_t{r.head[3]} * 12);
        }
    }
}

// Returns null when the file is refused. The stream lives only for this call, and the cast to 32
// bits loses nothing because both callers cap size at 1 MiB.
mgfx::CModelData* loadModel(const std::uint8_t* data, std::size_t size,
                            mgfx::IMemoryAllocator* allocator) {
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    return mgfx::CModelData::CreateModelData(&stream, sharedSetup().device, allocator, nullptr);
}

// An instance copy's own stream table holds the source's entries.
template <class Entry>
void checkCopiedStreams(const mgfx::S_MODEL_TABLE<Entry>* source,
                        const mgfx::S_MODEL_TABLE<Entry>* copy) {
    fuzzCheck((source == nullptr) == (copy == nullptr));
    if (source == nullptr) return;
    fuzzCheck(source != copy && source->count == copy->count);
    for (std::uint32_t i = 0; i < source->count; ++i) {
        fuzzCheck((*source)[i].stream == (*copy)[i].stream);
    }
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(model)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    BoundedAllocator allocator;
    mgfx::CModelData* model = loadModel(data, size, &allocator);
    if (model) {
        const auto* begin = reinterpret_cast<const std::uint8_t*>(model);
        Walk walk{begin, begin + allocator.getBlockSize(model)};
        walkModel(*model, walk);
        mgfx::CModelData* copy = model->createInstance();
        if (copy) {
            // The copy has no hair and borrows the mesh groups and attribute sets by pointer,
            // while its stream tables are duplicates.
            fuzzCheck(copy->hair == nullptr && copy->meshGroups == model->meshGroups &&
                      copy->attributeSets == model->attributeSets);
            checkCopiedStreams(model->vertexBuffers, copy->vertexBuffers);
            checkCopiedStreams(model->indexBuffers, copy->indexBuffers);
            // The original goes first: the count of 1 that remains shows the copy still holds it,
            // as the borrowed tables need. Releasing the copy must then free both, which the live
            // count below confirms.
            fuzzCheck(model->release() == 1);
            fuzzCheck(copy->release() == 0);
        } else {
            fuzzCheck(model->release() == 0);
        }
    }
    // This runs for refused files too, so a load that fails halfway must have given back what it
    // took.
    fuzzCheck(allocator.live() == 0);
    return 0;
}

// A loaded model: every vertex buffer's bytes, every index buffer's bytes, then every group's
// mesh name hashes.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    BoundedAllocator allocator;
    mgfx::CModelData* model = loadModel(data, size, &allocator);
    if (!model) return false;
    // Cleared only after a successful load: a refused input leaves the caller's buffer as it was.
    out.clear();
    const mgfx::CModelData& d = *model;
    bool ok = true;
    if (d.vertexBuffers) {
        for (std::uint32_t i = 0; i < d.vertexBuffers->count; ++i) {
            mgfx::CDX9VertexStream* stream = (*d.vertexBuffers)[i].stream;
            const auto* bytes = static_cast<const std::uint8_t*>(stream->lock(0));
            // A null lock is a failure only when the buffer has bytes; an empty one adds nothing
            // and the loop goes on. The break still leads to the release below, so the model isn't
            // leaked.
            if (!bytes && stream->m_size > 0) {
                ok = false;
                break;
            }
            if (bytes) out.insert(out.end(), bytes, bytes + stream->m_size);
            stream->unlock();
        }
    }
    if (ok && d.indexBuffers) {
        for (std::uint32_t i = 0; i < d.indexBuffers->count; ++i) {
            mgfx::CDX9IndexStream* stream = (*d.indexBuffers)[i].stream;
            void* locked = nullptr;
            mgfx::lockIndexStream(stream, &locked, 0);
            const std::uint32_t bytesIn = std::uint32_t{stream->m_indexSize} * stream->m_count;
            if (!locked && bytesIn > 0) {
                ok = false;
                break;
            }
            if (locked) {
                const auto* bytes = static_cast<const std::uint8_t*>(locked);
                out.insert(out.end(), bytes, bytes + bytesIn);
                // Unlocked only when the lock gave memory, and after the bytes are copied, since
                // the pointer is valid only until then.
                stream->m_buffer->Unlock();
            }
        }
    }
    if (d.meshGroups) {
        for (std::uint32_t i = 0; i < d.meshGroups->count; ++i) {
            const mgfx::S_MODEL_MESH_GROUP* g = d.meshGroups->groups()[i];
            for (std::uint32_t m = 0; m < g->listOne + g->listTwo; ++m) {
                z64test::appendWord(out, g->meshes()[m]->nameHash);
            }
        }
    }
    // Successful and failed locks both end here. d refers to the model, so nothing may read it
    // after this.
    model->release();
    return ok;
}

}  // namespace z64fuzz_model
