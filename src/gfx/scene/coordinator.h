// Scene coordinators: per frame, collect the model records of one drawing kind, sort their draw
// headers by shader slot and depth bucket into one entry array (main partition, then second
// partition) with one primitive set per model, and draw the two partitions.
//
// Frame: begin, link records into bucket heads (record.next = head; head = &record) and call
// countRecord for each, finish, then draw. Everything lives in one block made by init: bucket
// heads, entries, primitive sets; entries and primitive sets stay valid until the next begin.
// Records whose headers do not fit the entry capacity or whose sort key lies outside 0..255 are
// dropped for the frame (their mode becomes RECORD_DROPPED); a record finding no primitive set
// left still gets its entries, with a null primitive set. Game thread only.
#pragma once

#include <cstdint>
#include <type_traits>

#include "gfx/scene/primset.h"

namespace mgfx {

class CDX9TexContext;
class CModelObject;
class CScene;
class IMemoryAllocator;

// Mode given to a record that was not counted; finish skips it.
constexpr std::int16_t RECORD_DROPPED = -1;

// Instance bookkeeping shared by the records of one instanced model group. The scene manager
// zeroes it per frame, sets release/user, and points each record of the group at it;
// countRecord adds every counted record to outstanding. Finish counts pending records per
// (caster flag, material index); when the model's instancing hook closes a batch, the closing
// record's primitive set covers the records pending since the last close, starting at the
// running start of that (caster, material) pair. Once no counted record is outstanding, release
// is called once with user.
struct S_SG_INSTANCE_RECORD {
    static constexpr std::uint32_t kMaterials = 256;
    std::uint16_t pending[2][kMaterials];
    std::uint16_t start[2][kMaterials];
    std::uint32_t outstanding;
    void (*release)(S_SG_INSTANCE_RECORD* record, void* user);
    void* user;
};

class ISceneCoordinator {
public:
    virtual ~ISceneCoordinator();
    virtual void draw(CScene& scene) = 0;
};

template <class Entry>
class CSceneCoordinatorTemplate : public ISceneCoordinator {
public:
    static constexpr std::uint32_t kKeys = 256;
    static constexpr bool kLightMap = std::is_same_v<Entry, SLightMapPrimSetEntry>;

    // A drawn range of entries.
    struct Range {
        std::uint32_t first;
        std::uint32_t count;
    };

    CSceneCoordinatorTemplate() = default;
    ~CSceneCoordinatorTemplate() override;
    CSceneCoordinatorTemplate(const CSceneCoordinatorTemplate&) = delete;
    CSceneCoordinatorTemplate& operator=(const CSceneCoordinatorTemplate&) = delete;

    // Frees the old block, then makes a zeroed one (tag 7) from allocator (null: the graphics
    // library's system allocator). False when there is no allocator or memory: the coordinator
    // then holds no block and begins no frame.
    bool init(IMemoryAllocator* allocator, std::uint32_t bucketCount, std::uint32_t entryCapacity,
              std::uint32_t primSetCapacity);
    // Starts collecting; false (nothing changes) unless idle with a block.
    bool begin(void* workBufferRef);
    // Counts the record's draw headers, or marks it RECORD_DROPPED.
    void countRecord(S_SG_MODEL_RECORD& record);
    // Sorts the linked records into entries and primitive sets, clears the bucket heads and
    // returns to idle. On an idle coordinator it only clears the bucket heads.
    void finish();
    // Main partition with alpha test and blending off, second with both on (greater than 100).
    void draw(CScene& scene) override;

    IMemoryAllocator* allocator() const { return m_allocator; }
    S_SG_MODEL_RECORD** buckets() { return m_buckets; }
    std::uint32_t bucketCount() const { return m_bucketCount; }
    float depthScale() const { return m_depthScale; }
    std::int32_t state() const { return m_state; }
    void* workBufferRef() const { return m_workBufferRef; }
    const std::uint32_t* mainCounts() const { return m_mainCounts; }
    const std::uint32_t* secondCounts() const { return m_secondCounts; }
    std::uint32_t mainTotal() const { return m_mainTotal; }
    std::uint32_t secondTotal() const { return m_secondTotal; }
    std::uint32_t entryCapacity() const { return m_entryCapacity; }
    const Entry* entries() const { return m_entries; }
    const S_SG_PRIMSET_DATA* primSets() const { return m_primSets; }
    std::uint32_t primSetCount() const { return m_primSetCount; }
    std::uint32_t primSetCapacity() const { return m_primSetCapacity; }

    void setMainRange(std::uint32_t start, std::uint32_t max) {
        m_mainStart = start;
        m_mainMax = max;
    }
    void setSecondRange(std::uint32_t start, std::uint32_t max) {
        m_secondStart = start;
        m_secondMax = max;
    }
    std::uint32_t mainStart() const { return m_mainStart; }
    std::uint32_t mainMax() const { return m_mainMax; }
    std::uint32_t secondStart() const { return m_secondStart; }
    std::uint32_t secondMax() const { return m_secondMax; }
    // The entries each pass draws (count 0: the pass does nothing).
    Range mainRange() const;
    Range secondRange() const;

protected:
    // Hands count entries from first to the scene, forward, with a context of the pass (0 main,
    // 1 second).
    void drawRange(CScene& scene, std::uint32_t first, std::uint32_t count, std::uint32_t pass);

private:
    void freeBuffer();
    void copyLightMaps();
    void closeInstanceRecord(S_SG_INSTANCE_RECORD* instances);

    IMemoryAllocator* m_allocator = nullptr;
    void* m_buffer = nullptr;
    S_SG_MODEL_RECORD** m_buckets = nullptr;
    std::uint32_t m_bucketCount = 0;
    std::int32_t m_state = -1;
    std::uint32_t m_mainCounts[kKeys] = {};
    std::uint32_t m_secondCounts[kKeys] = {};
    std::uint32_t m_mainTotal = 0;
    std::uint32_t m_secondTotal = 0;
    std::uint32_t m_entryCapacity = 0;
    Entry* m_entries = nullptr;
    S_SG_PRIMSET_DATA* m_primSets = nullptr;
    std::uint32_t m_primSetCount = 0;
    std::uint32_t m_primSetCapacity = 0;
    std::uint32_t m_mainStart = 0;
    std::uint32_t m_mainMax = 0;
    std::uint32_t m_secondStart = 0;
    std::uint32_t m_secondMax = 0;
    float m_depthScale = 0.0f;
    void* m_workBufferRef = nullptr;
    // Generic depth-sorted insertion (reset by begin; the engine never inserts this way).
    void* m_pendingList = nullptr;
    float m_pendingMax = 0.0f;
    float m_pendingMin = 0.0f;
    std::uint32_t m_pendingCount = 0;
};

// Light-map kinds: models bound with setLightMap carry their binding into their entries at
// finish, which then frees the bindings.
template <class Entry>
class CSceneCoordinatorLightMap : public CSceneCoordinatorTemplate<Entry> {
public:
    // Binds texture page 'value' to the model's kind-17 sampler for this frame (the binding is
    // allocated on first use, tag 44, from this coordinator's allocator). Nothing without a
    // model or an allocator, or when the allocation fails.
    void setLightMap(CModelObject* model, CDX9TexContext* texture, std::int32_t value);
};

extern template class CSceneCoordinatorTemplate<SPrimSetEntry>;
extern template class CSceneCoordinatorTemplate<SLightMapPrimSetEntry>;
extern template class CSceneCoordinatorLightMap<SLightMapPrimSetEntry>;

}  // namespace mgfx
