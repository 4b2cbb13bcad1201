// The collision scene: its space, its objects and their membership, the frame steps and the
// queries with this scene's own change flag.
#include "scene/collision/collision_scene.h"

#include <cstring>
#include <new>

#include "app/memory/memory_allocator.h"
#include "gfx/collision/world/collision_object_set.h"
#include "gfx/collision/world/collision_world.h"
#include "scene/collision/collision_scene_inner.h"

namespace vantor {

bool collisionThreading = false;

namespace {

constexpr std::uint32_t kCollisionSpaceCapacity = 128;

// Every block of the scene starts with the heap it came from (null: the C runtime), so that it
// goes back there.
struct alignas(16) CollisionBlockHead {
    // The alignment pads the head to 16 bytes, so the memory behind it is as well aligned as the
    // block itself, up to 16.
    mgfx::IMemoryAllocator* heap;
};

void* collisionAllocate(std::size_t bytes) {
    mgfx::IMemoryAllocator* heap = nullptr;
    // Room for the head is added to the request: 100 bytes asked for become 116, and the caller
    // gets the address 16 bytes in.
    void* memory = defaultHeapAllocate(sizeof(CollisionBlockHead) + bytes, heap);
    if (memory == nullptr) return nullptr;
    auto* head = static_cast<CollisionBlockHead*>(memory);
    head->heap = heap;
    return head + 1;
}

void collisionFree(void* block) {
    if (block == nullptr) return;
    // Steps back over the head to the real start of the block, so only pointers from
    // collisionAllocate may come here.
    CollisionBlockHead* head = static_cast<CollisionBlockHead*>(block) - 1;
    defaultHeapFree(head, head->heap);
}

// The broad-phase and narrow-phase callbacks accept every pair (they keep no state, so every
// scene shares them).
class CollisionAcceptPair final : public mgfx::CollisionCallback {
public:
    unsigned int invoke() override { return 1; }
};
CollisionAcceptPair g_collisionAcceptPair;

}  // namespace

// ---------------------------------------------------------------- collision data

VNCollisionData* VNCollisionData::create(const void* bytes, std::uint32_t size) {
    // Null bytes with size 0 are accepted and give an empty object whose bytes() is null.
    if (bytes == nullptr && size != 0) return nullptr;
    void* memory = collisionAllocate(sizeof(VNCollisionData));
    if (memory == nullptr) return nullptr;
    auto* data = new (memory) VNCollisionData();
    if (size != 0) {
        data->m_bytes = static_cast<std::uint8_t*>(collisionAllocate(size));
        if (data->m_bytes == nullptr) {
            // The object was built in place, so it is destroyed by hand and its block freed
            // separately. It holds no bytes and no set yet.
            data->~VNCollisionData();
            collisionFree(memory);
            return nullptr;
        }
        std::memcpy(data->m_bytes, bytes, size);
        data->m_size = size;
    }
    // The caller's reference is taken last, once nothing can fail; the failure path above destroys
    // the object without going through the count.
    data->addRef();
    return data;
}

VNCollisionData::~VNCollisionData() {
    mgfx::safeRelease(m_set);
    collisionFree(m_bytes);
}

mgfx::CCollisionMeshData* VNCollisionData::mesh() const {
    return m_set != nullptr ? m_set->getMeshData() : nullptr;
}

void VNCollisionData::setObjectSet(mgfx::CCollisionObjectSet* set) {
    // The new reference comes before the old one is dropped, so passing the set already held
    // cannot destroy it in between.
    if (set != nullptr) set->addRef();
    mgfx::safeRelease(m_set);
    m_set = set;
}

// Matches the placement new in create: the destructor frees the bytes and the set, then the block
// goes back to its own heap. A plain delete would hand it to the wrong allocator.
void VNCollisionData::onFinalRelease() {
    this->~VNCollisionData();
    collisionFree(this);
}

// ---------------------------------------------------------------- objects

void VNCollisionObject::setPosition(const Vector4& position) {
    // Only the offset's y counts: a position with y 5 and an offset with y 2 puts the shape at
    // height 3.
    const float height = position.y - offset_.y;
    if (character_ != nullptr) {
        character_->setPosition(Vector4{position.x, height, position.z, 1.0f});
    } else if (proxy_ != nullptr) {
        proxy_->setPosition(Vector4{position.x, height, position.z, position.w});
    }
    if (scene_ != nullptr) scene_->markChanged();
}

Vector4 VNCollisionObject::getPosition() const {
    Vector4 p{0.0f, 0.0f, 0.0f, 0.0f};
    if (character_ != nullptr) {
        p = character_->getPosition();
    } else if (proxy_ != nullptr) {
        p = proxy_->getPosition();
    }
    // The offset is not added back, so an object set to y 5 with an offset of 2 reads back 3 if
    // nothing moved it since.
    p.w = 0.0f;
    return p;
}

void VNCollisionObject::setOrientation(const Vector4& quaternion) {
    if (proxy_ == nullptr) return;
    proxy_->setOrientation(quaternion);
    if (scene_ != nullptr) scene_->markChanged();
}

Vector4 VNCollisionObject::getOrientation() const {
    if (character_ == nullptr && proxy_ != nullptr) return proxy_->getOrientation();
    return Vector4{0.0f, 0.0f, 0.0f, 1.0f};
}

void VNCollisionObject::setGroup(std::uint32_t group) {
    if (character_ != nullptr) {
        character_->setGroup(group);
    } else if (proxy_ != nullptr) {
        proxy_->setGroup(group);
    }
    // A new group or mask can change what a query hits, so it marks the scene just as a move does.
    if (scene_ != nullptr) scene_->markChanged();
}

void VNCollisionObject::setMask(std::uint32_t mask) {
    if (character_ != nullptr) {
        character_->setMask(mask);
    } else if (proxy_ != nullptr) {
        proxy_->setMask(mask);
    }
    if (scene_ != nullptr) scene_->markChanged();
}

std::uint32_t VNCollisionObject::getGroup() const {
    if (character_ != nullptr) return character_->getGroup();
    return proxy_ != nullptr ? proxy_->getGroup() : 0;
}

std::int32_t VNCollisionObject::getShapeKind() const {
    if (character_ != nullptr) return mgfx::kCollisionShapeCapsule;
    return proxy_ != nullptr ? proxy_->getShapeKind() : -1;
}

void VNCollisionObject::moveCharacter(const Vector4& motion) {
    if (character_ == nullptr) return;
    // Moves add up: x steps of 1 and 2 before one stepCharacter become an offset of 3. The w is
    // left out.
    pendingMove_.x += motion.x;
    pendingMove_.y += motion.y;
    pendingMove_.z += motion.z;
    if (scene_ != nullptr) scene_->markChanged();
}

// The time is unused, so the summed moves act as distances for this one step and not as speeds.
void VNCollisionObject::stepCharacter(float /*time*/) {
    if (character_ == nullptr) return;
    // The moves added since the last step are this step's pending offset; the body leaves the
    // motion it made there, which the next step does not repeat.
    character_->pendingOffset() = pendingMove_;
    pendingMove_ = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    character_->step(true);
    if (scene_ != nullptr) scene_->markChanged();
}

// ---------------------------------------------------------------- scene

VNCollisionScene::VNCollisionScene() {
    void* memory = collisionAllocate(sizeof(Inner));
    // When this allocation fails m_inner stays null, which is why the scene's methods test it
    // before use.
    if (memory == nullptr) return;
    m_inner = new (memory) Inner();
    try {
        // The reserve only saves later growth. If it fails the list is still valid and empty, so
        // the scene carries on.
        m_inner->objects.reserve(kCollisionSpaceCapacity);
    } catch (const std::bad_alloc&) {
    }
}

VNCollisionScene::~VNCollisionScene() {
    if (m_inner == nullptr) return;
    // Must run while Inner is alive, since it reaches the space and the object list through
    // m_inner.
    release();
    m_inner->~Inner();
    collisionFree(m_inner);
    m_inner = nullptr;
}

void VNCollisionScene::createWorld() {
    if (m_inner == nullptr) return;
    mgfx::safeRelease(m_inner->space);
    mgfx::CCollisionWorld* world = mgfx::getCollisionWorld();
    if (world == nullptr) return;
    m_inner->space = world->createSpace(kCollisionSpaceCapacity, nullptr);
    // Each new space needs its callbacks set again; the call does nothing when createSpace gave
    // null.
    bindCallbacks();
}

void VNCollisionScene::bindCallbacks() {
    if (m_inner == nullptr || m_inner->space == nullptr) return;
    m_inner->space->setCallback(0, 0, 1, &g_collisionAcceptPair);
    m_inner->space->setCallback(0, 1, 1, &g_collisionAcceptPair);
}

void VNCollisionScene::step() {
    if (m_inner == nullptr || m_inner->space == nullptr) return;
    const bool p = collisionThreading;
    // The one switch drives all three parallel options. Results are dispatched only after the pass
    // that produces them.
    m_inner->space->runPass(p, p, p, true, nullptr);
    m_inner->space->dispatchResults();
}

void VNCollisionScene::update() {
    if (m_inner == nullptr || m_inner->space == nullptr) return;
    // Leaves the scene's change flag as it was.
    m_inner->space->update(true, nullptr);
}

void VNCollisionScene::release() {
    if (m_inner == nullptr) return;
    // The world's space list keeps the space until the world goes: empty it first, so that
    // its members (and their shared data) do not outlive the scene.
    if (m_inner->space != nullptr) m_inner->space->clear();
    mgfx::safeRelease(m_inner->space);
    // Comes after the space is emptied, so that no object is released while the space still lists
    // its shape.
    releaseObjects();
}

mgfx::CCollisionSpace* VNCollisionScene::space() const {
    return m_inner != nullptr ? m_inner->space : nullptr;
}

const std::vector<VNCollisionObject*>& VNCollisionScene::objects() const {
    // A static empty list lets the function return a reference that stays valid even without an
    // inner record.
    static const std::vector<VNCollisionObject*> none;
    return m_inner != nullptr ? m_inner->objects : none;
}

bool VNCollisionScene::changed() const { return m_inner != nullptr && m_inner->changed; }

void VNCollisionScene::markChanged() {
    if (m_inner != nullptr) m_inner->changed = true;
}

}  // namespace vantor
