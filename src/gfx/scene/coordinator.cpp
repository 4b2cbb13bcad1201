// Scene coordinators: the counting sort of draw headers into entries and primitive sets, the
// light-map bindings, and the generic two-partition draw.
#include "gfx/scene/coordinator.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "gfx/device/graphics_device.h"
#include "gfx/model/model_data.h"
#include "gfx/model/model_object.h"
#include "gfx/scene/scene.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace {

// Turns the model records linked into depth buckets into one entry array grouped by shader key,
// then hands that array to the scene in two partitions. Control runs from init through begin,
// countRecord and finish to draw. The counts gathered per key by countRecord fix the slot regions
// that finish fills, so a record must keep its model, caster flag, material index and shader
// number between the two. The light-map kind adds a step at the end of finish that moves bindings
// from models into entries.
constexpr std::int32_t kCoordinatorBlockTag = 7;
constexpr std::int32_t kCoordinatorBindingTag = 44;
constexpr std::uint32_t kCoordinatorGreater = 4;
constexpr std::uint32_t kCoordinatorSecondAlphaRef = 100;
// Batch counts and offsets end up in signed 16-bit fields of the primitive set, so they saturate
// here instead of turning negative.
constexpr std::uint16_t kCoordinatorPendingMax = 0x7FFF;

// Writes one entry whole, so no field of an earlier frame survives.
inline void coordinatorPut(SPrimSetEntry& e, const S_MODEL_MESH* header,
                           const S_SG_PRIMSET_DATA* primSet) {
    e.header = header;
    e.primSet = primSet;
}
inline void coordinatorPut(SLightMapPrimSetEntry& e, const S_MODEL_MESH* header,
                           const S_SG_PRIMSET_DATA* primSet) {
    e.header = header;
    e.primSet = primSet;
    // These stay in place for an entry whose model has no binding, because copyLightMaps
    // overwrites them just for bound models.
    e.lightMap = nullptr;
    e.sampler = -1;
    e.value = -1;
}

// The draw headers of a record's model (main-pass ones first), or null.
inline const S_MODEL_MESH_GROUP* coordinatorHeaders(const S_SG_MODEL_RECORD& record) {
    if (record.model == nullptr) return nullptr;
    return modelDrawHeaders(*record.model, record.caster != 0, record.materialIndex);
}

// The sum is signed and unchecked. Callers must test it against 0..255 before using it as an
// index: countRecord drops the record, while finish skips the header.
inline std::int32_t coordinatorKey(const S_MODEL_MESH& header, const S_SG_MODEL_RECORD& record) {
    return static_cast<std::int32_t>(header.shaderOffset()) +
           static_cast<std::int32_t>(record.shaderNumber);
}

}  // namespace

ISceneCoordinator::~ISceneCoordinator() = default;

// Frees through the allocator kept from init, so that allocator has to outlive the coordinator.
template <class Entry>
CSceneCoordinatorTemplate<Entry>::~CSceneCoordinatorTemplate() {
    freeBuffer();
}

// The bucket, entry and primitive-set pointers all point into m_buffer, so there is one free and
// then all four become null. A null m_buffer makes begin refuse, and null m_entries makes
// drawRange return.
template <class Entry>
void CSceneCoordinatorTemplate<Entry>::freeBuffer() {
    if (m_buffer != nullptr && m_allocator != nullptr) m_allocator->free(m_buffer);
    m_buffer = nullptr;
    m_buckets = nullptr;
    m_entries = nullptr;
    m_primSets = nullptr;
}

template <class Entry>
bool CSceneCoordinatorTemplate<Entry>::init(IMemoryAllocator* allocator, std::uint32_t bucketCount,
                                            std::uint32_t entryCapacity,
                                            std::uint32_t primSetCapacity) {
    // Runs before m_allocator is replaced, since the old block must go back to the allocator that
    // made it.
    freeBuffer();
    m_state = -1;
    m_bucketCount = 0;
    m_entryCapacity = 0;
    m_primSetCapacity = 0;
    m_primSetCount = 0;
    m_mainTotal = 0;
    m_secondTotal = 0;
    std::memset(m_mainCounts, 0, sizeof m_mainCounts);
    std::memset(m_secondCounts, 0, sizeof m_secondCounts);
    if (allocator == nullptr) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    m_allocator = allocator;
    if (allocator == nullptr) return false;

    // The three arrays are packed back to back without padding. These asserts prove that each one
    // starts aligned for its type, whatever the counts; a new entry type or field that breaks this
    // stops the build.
    static_assert(alignof(Entry) <= alignof(S_SG_MODEL_RECORD*));
    static_assert(alignof(S_SG_PRIMSET_DATA) <= alignof(S_SG_MODEL_RECORD*));
    static_assert(sizeof(Entry) % alignof(S_SG_PRIMSET_DATA) == 0);
    static_assert(sizeof(S_SG_MODEL_RECORD*) % alignof(Entry) == 0);
    // Sizes are computed in 64 bits so that large counts cannot wrap, then compared with SIZE_MAX
    // for targets with a 32-bit size_t. With 8-byte pointers, 16 buckets take 128 bytes and the
    // entries start at offset 128.
    const std::uint64_t bucketBytes = std::uint64_t{bucketCount} * sizeof(S_SG_MODEL_RECORD*);
    const std::uint64_t entryBytes = std::uint64_t{entryCapacity} * sizeof(Entry);
    const std::uint64_t primSetBytes = std::uint64_t{primSetCapacity} * sizeof(S_SG_PRIMSET_DATA);
    const std::uint64_t total = bucketBytes + entryBytes + primSetBytes;
    if (total == 0 || total > SIZE_MAX) return false;
    const S_ALLOCATION_INFO info{kCoordinatorBlockTag, 0};
    // Zeroed memory matters for the bucket heads: they must be null before the first record is
    // linked.
    void* block = allocator->allocateAlignedZeroed(static_cast<std::size_t>(total),
                                                   alignof(S_SG_MODEL_RECORD*), &info);
    if (block == nullptr) return false;
    auto* bytes = static_cast<unsigned char*>(block);
    m_buffer = block;
    m_buckets = reinterpret_cast<S_SG_MODEL_RECORD**>(bytes);
    m_entries = reinterpret_cast<Entry*>(bytes + bucketBytes);
    m_primSets = reinterpret_cast<S_SG_PRIMSET_DATA*>(bytes + bucketBytes + entryBytes);
    // Capacities are set only once the block exists, so after a failed init they stay 0.
    m_bucketCount = bucketCount;
    m_entryCapacity = entryCapacity;
    m_primSetCapacity = primSetCapacity;
    // The default windows span the full capacity; mainRange and secondRange clip them to what was
    // really counted.
    m_mainStart = 0;
    m_mainMax = entryCapacity;
    m_secondStart = 0;
    m_secondMax = entryCapacity;
    // 16 buckets give 1/15. The test also keeps a count of 1 from dividing by zero and a count of
    // 0 from wrapping.
    m_depthScale = bucketCount > 1 ? 1.0f / static_cast<float>(bucketCount - 1) : 0.0f;
    return true;
}

template <class Entry>
bool CSceneCoordinatorTemplate<Entry>::begin(void* workBufferRef) {
    // State -1 is idle and 0 is collecting, so a second begin without a finish between them is
    // refused and the counts so far survive.
    if (m_state != -1 || m_buffer == nullptr) return false;
    m_state = 0;
    std::memset(m_mainCounts, 0, sizeof m_mainCounts);
    std::memset(m_secondCounts, 0, sizeof m_secondCounts);
    m_mainTotal = 0;
    m_secondTotal = 0;
    m_primSetCount = 0;
    m_pendingList = nullptr;
    m_pendingCount = 0;
    m_pendingMax = FLT_MIN;
    m_pendingMin = FLT_MAX;
    m_workBufferRef = workBufferRef;
    return true;
}

// Checks the whole record before touching any count, so a dropped record leaves nothing behind.
// The per-key counts therefore always add up to m_mainTotal and m_secondTotal, which finish and
// the range methods rely on.
template <class Entry>
void CSceneCoordinatorTemplate<Entry>::countRecord(S_SG_MODEL_RECORD& record) {
    const S_MODEL_MESH_GROUP* group = m_state == 0 ? coordinatorHeaders(record) : nullptr;
    if (group == nullptr || record.mode < RECORD_SPLIT || record.mode > RECORD_ALL_MAIN) {
        record.mode = RECORD_DROPPED;
        return;
    }
    const std::uint64_t n = std::uint64_t{group->listOne} + group->listTwo;
    // Both partitions share one capacity. With 8 entries and 6 already counted, a model of 3
    // headers is dropped (9 > 8), but a later one with 2 still fits.
    if (std::uint64_t{m_mainTotal} + m_secondTotal + n > m_entryCapacity) {
        record.mode = RECORD_DROPPED;
        return;
    }
    S_MODEL_MESH* const* headers = group->meshes();
    for (std::uint64_t i = 0; i < n; ++i) {
        if (headers[i] == nullptr) {
            record.mode = RECORD_DROPPED;
            return;
        }
        const std::int32_t key = coordinatorKey(*headers[i], record);
        if (key < 0 || key >= static_cast<std::int32_t>(kKeys)) {
            record.mode = RECORD_DROPPED;
            return;
        }
    }
    for (std::uint64_t i = 0; i < n; ++i) {
        const auto key = static_cast<std::uint32_t>(coordinatorKey(*headers[i], record));
        // In split mode the position in the list decides: with listOne 2 and listTwo 1, headers 0
        // and 1 go to main and header 2 to second. The other two modes send the whole list one
        // way.
        const bool second = record.mode == RECORD_ALL_SECOND ||
                            (record.mode == RECORD_SPLIT && i >= group->listOne);
        ++(second ? m_secondCounts : m_mainCounts)[key];
    }
    if (record.mode == RECORD_ALL_SECOND) {
        m_secondTotal += static_cast<std::uint32_t>(n);
    } else if (record.mode == RECORD_ALL_MAIN) {
        m_mainTotal += static_cast<std::uint32_t>(n);
    } else {
        m_mainTotal += group->listOne;
        m_secondTotal += group->listTwo;
    }
    // Reached by counted records only. Each increment is paired with one closeInstanceRecord call
    // in finish, so a counted record must also be linked or release never runs.
    if (record.instanceRecord != nullptr) ++record.instanceRecord->outstanding;
}

template <class Entry>
void CSceneCoordinatorTemplate<Entry>::closeInstanceRecord(S_SG_INSTANCE_RECORD* instances) {
    // Keeps the unsigned count from wrapping below zero, and release from firing again after it
    // has run.
    if (instances->outstanding == 0) return;
    if (--instances->outstanding == 0 && instances->release != nullptr)
        instances->release(instances, instances->user);
}

// Places headers by a counting sort: prefix sums over the counts give each key its own region,
// then one walk over the buckets fills the regions. Main regions fill upward and second regions
// downward, so within a key main runs from low bucket to high and second from high to low.
template <class Entry>
void CSceneCoordinatorTemplate<Entry>::finish() {
    if (m_state != 0) {
        // The heads are raw pointers to records, so they are cleared even when nothing is sorted;
        // otherwise the next frame would link onto old records.
        if (m_buckets != nullptr) std::fill(m_buckets, m_buckets + m_bucketCount, nullptr);
        return;
    }
    // Per key: the next main slot and its end; the second partition's region, filled downward.
    std::uint32_t mainNext[kKeys];
    std::uint32_t mainEnd[kKeys];
    std::uint32_t secondBottom[kKeys];
    std::uint32_t secondTop[kKeys];
    std::uint32_t position = 0;
    // Suppose key 1 has two main and two second headers, from a model in bucket 3 and one in
    // bucket 9. Main owns slots 0 and 1, second owns 2 and 3. Bucket 3 is visited first and takes
    // slots 0 and 3, bucket 9 takes 1 and 2.
    for (std::uint32_t k = 0; k < kKeys; ++k) {
        mainNext[k] = position;
        position += m_mainCounts[k];
        mainEnd[k] = position;
    }
    // position carries on from the main loop, so the second partition begins exactly at
    // m_mainTotal, where secondRange expects it.
    for (std::uint32_t k = 0; k < kKeys; ++k) {
        secondBottom[k] = position;
        position += m_secondCounts[k];
        secondTop[k] = position;
    }

    Entry* const entries = m_entries;
    // Slots are bounded by the counted regions: a record linked without being counted can only
    // lose headers, never write past its key's region.
    auto toMain = [&](const S_MODEL_MESH* header, std::uint32_t key,
                      const S_SG_PRIMSET_DATA* primSet) {
        if (mainNext[key] < mainEnd[key]) coordinatorPut(entries[mainNext[key]++], header, primSet);
    };
    auto toSecond = [&](const S_MODEL_MESH* header, std::uint32_t key,
                        const S_SG_PRIMSET_DATA* primSet) {
        if (secondTop[key] > secondBottom[key])
            coordinatorPut(entries[--secondTop[key]], header, primSet);
    };

    for (std::uint32_t b = 0; b < m_bucketCount; ++b) {
        S_SG_MODEL_RECORD* next = nullptr;
        for (S_SG_MODEL_RECORD* record = m_buckets[b]; record != nullptr; record = next) {
            next = record->next;
            if (record->mode < RECORD_SPLIT || record->mode > RECORD_ALL_MAIN) continue;
            const S_MODEL_MESH_GROUP* group = coordinatorHeaders(*record);
            if (group == nullptr) continue;
            CModelObject* const model = record->model;

            // Turned off for an instanced record whose batch is still open. Its headers still take
            // their counted slots, with a null primitive set.
            bool wantsPrimSet = true;
            bool dropColor = false;
            std::int16_t count = 0;
            std::int16_t offset = 0;
            if (S_SG_INSTANCE_RECORD* instances = record->instanceRecord) {
                const std::uint32_t caster = record->caster != 0 ? 1 : 0;
                const std::uint32_t material = record->materialIndex;
                std::uint16_t& pending = instances->pending[caster][material];
                if (pending < kCoordinatorPendingMax) ++pending;
                // Without a hook every record closes its own batch, giving count 1 at offsets 0,
                // 1, 2 and so on.
                const bool closes =
                    model->instancing == nullptr || model->instancing->closesBatch(*model, pending);
                if (closes) {
                    // If a batch closes with 3 pending, it gets count 3 at offset 0 and start
                    // moves to 3; a following batch of 2 gets count 2 at offset 3. Pending returns
                    // to 0 so that no record is covered twice.
                    std::uint16_t& start = instances->start[caster][material];
                    count = static_cast<std::int16_t>(pending);
                    offset = static_cast<std::int16_t>(
                        std::min<std::uint32_t>(start, kCoordinatorPendingMax));
                    start = static_cast<std::uint16_t>(
                        std::min<std::uint32_t>(std::uint32_t{start} + pending, 0xFFFF));
                    pending = 0;
                    dropColor = true;
                } else {
                    wantsPrimSet = false;
                }
                // This may call release, so instances must not be used below this point.
                closeInstanceRecord(instances);
            } else if (model->instancing != nullptr) {
                count = static_cast<std::int16_t>(std::min<std::uint32_t>(
                    model->instancing->instanceCount(), kCoordinatorPendingMax));
            }

            S_SG_PRIMSET_DATA* primSet = nullptr;
            if (wantsPrimSet && m_primSetCount < m_primSetCapacity) {
                // One set per record, shared by its entries in both partitions.
                primSet = &m_primSets[m_primSetCount++];
                primSet->words = record->words;
                primSet->color = dropColor ? nullptr : record->color;
                primSet->flags = record->flags;
                primSet->shaderNumber = record->shaderNumber;
                primSet->mainCount = count;
                primSet->mainOffset = offset;
                primSet->secondCount = count;
                primSet->secondOffset = offset;
                primSet->boneRows = record->boneRows;
                std::memcpy(primSet->stateBytes, record->stateBytes, sizeof primSet->stateBytes);
                primSet->materialWord = record->materialWord;
                primSet->model = model;
            }

            S_MODEL_MESH* const* headers = group->meshes();
            const std::uint32_t n1 = group->listOne;
            const std::uint32_t n = n1 + group->listTwo;
            // Headers are looked up again here, so the checks of countRecord are repeated: a null
            // header or a key of 256 or more gives -1, and a negative key passes through for the
            // senders to reject.
            auto keyOf = [&](std::uint32_t i) -> std::int32_t {
                if (headers[i] == nullptr) return -1;
                const std::int32_t key = coordinatorKey(*headers[i], *record);
                return key < static_cast<std::int32_t>(kKeys) ? key : -1;
            };
            auto sendMain = [&](std::uint32_t i) {
                const std::int32_t key = keyOf(i);
                if (key >= 0) toMain(headers[i], static_cast<std::uint32_t>(key), primSet);
            };
            auto sendSecond = [&](std::uint32_t i) {
                const std::int32_t key = keyOf(i);
                if (key >= 0) toSecond(headers[i], static_cast<std::uint32_t>(key), primSet);
            };
            if (record->mode == RECORD_SPLIT) {
                for (std::uint32_t i = 0; i < n1; ++i) sendMain(i);
                // Sent last to first because toSecond fills downward. For headers a and b with the
                // top at 4, b lands in slot 3 and a in slot 2, so the model's own list order is
                // kept.
                for (std::uint32_t i = n; i > n1; --i) sendSecond(i - 1);
            } else if (record->mode == RECORD_ALL_SECOND) {
                for (std::uint32_t i = n; i > 0; --i) sendSecond(i - 1);
            } else {
                for (std::uint32_t i = 0; i < n; ++i) sendMain(i);
            }
        }
        m_buckets[b] = nullptr;
    }

    // Slots counted but not filled (a counted record that was never linked) hold no stale entry.
    for (std::uint32_t k = 0; k < kKeys; ++k) {
        for (std::uint32_t i = mainNext[k]; i < mainEnd[k]; ++i)
            coordinatorPut(entries[i], nullptr, nullptr);
        // Second regions fill from the top, so their unfilled slots lie at the bottom.
        for (std::uint32_t i = secondBottom[k]; i < secondTop[k]; ++i)
            coordinatorPut(entries[i], nullptr, nullptr);
    }
    // Must follow the fill, since bindings are found through the primitive sets of finished
    // entries.
    if constexpr (kLightMap) copyLightMaps();
    m_state = -1;
    m_workBufferRef = nullptr;
}

// Works in two passes because several entries can share one model. Freeing during the copy would
// leave the model's later entries without their light map.
template <class Entry>
void CSceneCoordinatorTemplate<Entry>::copyLightMaps() {
    if constexpr (kLightMap) {
        const std::uint32_t total = m_mainTotal + m_secondTotal;
        for (std::uint32_t i = 0; i < total; ++i) {
            Entry& e = m_entries[i];
            if (e.primSet == nullptr || e.primSet->model == nullptr) continue;
            const S_MODEL_LIGHTMAP_BINDING* binding = e.primSet->model->lightMapBinding;
            if (binding == nullptr) continue;
            e.lightMap = binding->texture;
            e.sampler = binding->sampler;
            e.value = binding->value;
        }
        for (std::uint32_t i = 0; i < total; ++i) {
            const Entry& e = m_entries[i];
            if (e.primSet == nullptr || e.primSet->model == nullptr) continue;
            CModelObject* model = e.primSet->model;
            if (model->lightMapBinding == nullptr) continue;
            if (m_allocator != nullptr) m_allocator->free(model->lightMapBinding);
            // Also stops a double free when the next entry names the same model.
            model->lightMapBinding = nullptr;
        }
    }
}

// The early return protects the unsigned subtraction. With 5 main entries, start 2 and max 8, the
// result is first 2, count 3.
template <class Entry>
typename CSceneCoordinatorTemplate<Entry>::Range CSceneCoordinatorTemplate<Entry>::mainRange()
    const {
    if (m_mainStart >= m_mainTotal) return {m_mainStart, 0};
    return {m_mainStart, std::min(m_mainMax, m_mainTotal - m_mainStart)};
}

// The start counts from the beginning of the second partition, so m_mainTotal is added to index
// the shared array. With 2 second entries, a start of 2 gives count 0 and the pass is skipped.
template <class Entry>
typename CSceneCoordinatorTemplate<Entry>::Range CSceneCoordinatorTemplate<Entry>::secondRange()
    const {
    if (m_secondStart >= m_secondTotal) return {m_mainTotal + m_secondStart, 0};
    return {m_mainTotal + m_secondStart, std::min(m_secondMax, m_secondTotal - m_secondStart)};
}

template <class Entry>
void CSceneCoordinatorTemplate<Entry>::drawRange(CScene& scene, std::uint32_t first,
                                                 std::uint32_t count, std::uint32_t pass) {
    if (count == 0 || m_entries == nullptr) return;
    // The sum is taken in 64 bits so that a large first or count cannot wrap past the check.
    if (std::uint64_t{first} + count > m_entryCapacity) return;
    S_SG_DRAW_CONTEXT context;
    context.pass = pass;
    if constexpr (kLightMap) {
        scene.drawLightMapPrimSets(count, m_entries + first, context, false);
    } else {
        scene.drawPrimSets(count, m_entries + first, context, false);
    }
}

// Needs a finished frame. An empty partition changes no device state, and the states set here are
// not put back afterwards, so later drawing must set its own.
template <class Entry>
void CSceneCoordinatorTemplate<Entry>::draw(CScene& scene) {
    CDX9GraphicsDevice* device = scene.device();
    const Range main = mainRange();
    if (main.count != 0 && device != nullptr) {
        device->setAlphaTestEnable(false);
        setAlphaBlendEnableCached(device, 0, false);
        drawRange(scene, main.first, main.count, 0);
    }
    const Range second = secondRange();
    if (second.count != 0 && device != nullptr) {
        device->setAlphaTestEnable(true);
        // This reference is a starting value: the scene's material step in pass 1 can replace it
        // with a submesh's own, as the draw test shows with 77.
        device->setAlphaTest(kCoordinatorGreater, kCoordinatorSecondAlphaRef);
        setAlphaBlendEnableCached(device, 0, true);
        drawRange(scene, second.first, second.count, 1);
    }
}

// Call this before finish, which consumes the binding. A second call for the same model overwrites
// the first, so the last texture and value win.
template <class Entry>
void CSceneCoordinatorLightMap<Entry>::setLightMap(CModelObject* model, CDX9TexContext* texture,
                                                   std::int32_t value) {
    // The binding must come from this coordinator's allocator, because copyLightMaps frees it
    // there.
    IMemoryAllocator* allocator = this->allocator();
    if (model == nullptr || allocator == nullptr) return;
    if (model->lightMapBinding == nullptr) {
        const S_ALLOCATION_INFO info{kCoordinatorBindingTag, 0};
        // This memory is not zeroed, so the assignments below have to set every field.
        void* memory = allocator->allocateAligned(sizeof(S_MODEL_LIGHTMAP_BINDING),
                                                  alignof(S_MODEL_LIGHTMAP_BINDING), &info);
        if (memory == nullptr) return;
        model->lightMapBinding = static_cast<S_MODEL_LIGHTMAP_BINDING*>(memory);
    }
    model->lightMapBinding->texture = texture;
    model->lightMapBinding->sampler = modelLightMapSampler(*model);
    model->lightMapBinding->value = value;
}

// The template bodies live in this source file and the header declares these instantiations
// extern, so a new entry type needs a line in both places to link.
template class CSceneCoordinatorTemplate<SPrimSetEntry>;
template class CSceneCoordinatorTemplate<SLightMapPrimSetEntry>;
template class CSceneCoordinatorLightMap<SLightMapPrimSetEntry>;

}  // namespace mgfx
