// The collision scene's objects: making each shape, loading collision data, membership in the
// space, and the queries.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/world/collision_height_grid.h"
#include "gfx/collision/world/collision_object_set.h"
#include "gfx/collision/world/collision_world.h"
#include "scene/chara/chara_matrix.h"
#include "scene/collision/collision_scene.h"
#include "scene/collision/collision_scene_inner.h"
#include "system/files/package_file.h"

namespace vantor {
namespace {

// The largest finite float. heightBelow returns it when the height range is empty or the scene has
// no space, so a caller compares against this value before using a height.
constexpr float kObjectsNoHeight = 3.4028235e38f;
// The scene's queries keep the groups their mask names.
constexpr std::uint8_t kObjectsQuerySwitch = 1;
// Bits 10 to 25. In pair tests a mask names the groups to leave out, so a character still meets
// groups 1, 2, 4, 8 and 16, whose bits all lie below bit 10.
constexpr std::uint32_t kObjectsCharacterMask = 0x3fffc00;
constexpr float kObjectsSlopeLimit = 85.0f;
// Bits 0 to 2. addMeshData sets it whatever group the caller picks, so a mesh of group 6 carries
// mask 7 too.
constexpr std::uint32_t kObjectsMeshMask = 7;
constexpr std::uint32_t kObjectsTerrainGroup = 1;
// 135 is 128 + 4 + 2 + 1, so bits 0, 1, 2 and 7. Both addModel overloads set it together with
// group 1.
constexpr std::uint32_t kObjectsTerrainMask = 135;
constexpr std::uint32_t kObjectsFileTag = 0x5639434Fu;  // "OC9V"

// Half the capsule's straight part: half the height less the radius, or the whole half height when
// that leaves 1 or less. Height 180 and radius 30 give 90 - 30 = 60; height 2 and radius 0.5 give
// 0.5, so the answer is 1. In the second case the capsule stands taller than the height asked for,
// by the radius at each end.
float objectsHalfSegment(float height, float radius) {
    const float half = height / 2.0f;
    const float segment = half - radius;
    return segment <= 1.0f ? half : segment;
}

// Object blocks carry their heap in front, as the scene's other blocks do.
struct alignas(16) ObjectsBlockHead {
    // The heap that served the block; objectsDelete hands the block back to this one. The 16-byte
    // alignment pads the head to 16 bytes, so the object behind it starts on a 16-byte boundary.
    mgfx::IMemoryAllocator* heap;
};

// Takes head and object in one block and builds the object right behind the head. Null when the
// heap has no room. Such an object must go through objectsDelete; a plain delete would pass a
// pointer 16 bytes into the block.
VNCollisionObject* objectsNew() {
    mgfx::IMemoryAllocator* heap = nullptr;
    void* memory = defaultHeapAllocate(sizeof(ObjectsBlockHead) + sizeof(VNCollisionObject), heap);
    if (memory == nullptr) return nullptr;
    auto* head = static_cast<ObjectsBlockHead*>(memory);
    head->heap = heap;
    return new (head + 1) VNCollisionObject();
}

// Runs the destructor by hand, then steps back one head to find the start of the block. It does
// not release the shape, so objectsReleaseShape has to come first for an object that holds one.
void objectsDelete(VNCollisionObject* object) {
    if (object == nullptr) return;
    object->~VNCollisionObject();
    ObjectsBlockHead* head = reinterpret_cast<ObjectsBlockHead*>(object) - 1;
    defaultHeapFree(head, head->heap);
}

// Drops the reference the object took over in adopt. A proxy that is still in a space lives on
// through the space's own reference.
void objectsReleaseShape(VNCollisionObject* object) {
    if (object->character() != nullptr) object->character()->release();
    if (object->proxy() != nullptr) object->proxy()->release();
}

// The world's object set of one "OC9V" file, or null (also without a world).
mgfx::CCollisionObjectSet* objectsReadSet(const void* bytes, std::uint32_t size) {
    mgfx::CCollisionWorld* world = mgfx::getCollisionWorld();
    if (world == nullptr || bytes == nullptr) return nullptr;
    // The caller owns a reference on the set returned and releases it when done.
    return world->loadMeshDataFromMemory(bytes, size);
}

}  // namespace

// ---------------------------------------------------------------- making objects

VNCollisionObject* VNCollisionScene::adopt(mgfx::CCollisionCharacter* character,
                                           mgfx::CCollisionProxy* proxy, const Vector4& offset) {
    VNCollisionObject* object =
        (m_inner != nullptr && (character != nullptr || proxy != nullptr)) ? objectsNew() : nullptr;
    if (object != nullptr) {
        try {
            // Listed before its fields are filled, as the list may have to grow and throw. The
            // object is then still empty and can be deleted without touching the shape, which the
            // failure branch below releases.
            m_inner->objects.push_back(object);
        } catch (const std::bad_alloc&) {
            objectsDelete(object);
            object = nullptr;
        }
    }
    // Reached without the inner state, without a shape, or when memory ran out. The shape's
    // reference would leak if it were not dropped here.
    if (object == nullptr) {
        if (character != nullptr) character->release();
        if (proxy != nullptr) proxy->release();
        return nullptr;
    }
    // The shape has to be in place before addObject, which reads it to join the space. The object
    // stays listed and is returned even when there is no space to join.
    object->scene_ = this;
    object->character_ = character;
    object->proxy_ = proxy;
    object->offset_ = offset;
    addObject(object);
    return object;
}

// The capsule's centre is put half the height above the feet: feet at y 5 and height 180 give y
// 95. Without a world, or when the character cannot be made, adopt gets two nulls and the answer
// is null.
VNCollisionObject* VNCollisionScene::addCharacter(const Vector4& feet, float height, float radius,
                                                  float parameter, std::uint32_t group) {
    const float half = height / 2.0f;
    const float segment = objectsHalfSegment(height, radius);
    mgfx::SCollisionCapsule capsule;
    capsule.centre = Vector4{feet.x, feet.y + half, feet.z, 0.0f};
    capsule.axis = Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    capsule.halfLength = segment;
    capsule.radius = radius;
    mgfx::CCollisionWorld* world = mgfx::getCollisionWorld();
    mgfx::CCollisionCharacter* character =
        world != nullptr ? world->createCharacter(capsule) : nullptr;
    if (character != nullptr) {
        character->setGroup(group);
        character->setMask(kObjectsCharacterMask);
        character->parameter = parameter;  // the slide-angle limit
        character->slopeLimit = kObjectsSlopeLimit;
    }
    // The offset runs from the capsule's centre down to its lowest point, -(60 + 30) = -90 for
    // height 180 and radius 30. The object's setPosition subtracts it, so a position given at the
    // feet lifts the centre by 90.
    return adopt(character, nullptr, Vector4{0.0f, -(segment + radius), 0.0f, 0.0f});
}

// Here the point given is the centre itself, unlike addCharacter's feet. A later setPosition does
// apply the offset: height 10 and radius 1 put the top at y 5 when added at y 0, and at y 10 once
// the object is set to y 0.
VNCollisionObject* VNCollisionScene::addCapsule(const Vector4& centre, const Vector4& rotation,
                                                float height, float radius, std::uint32_t group) {
    const float segment = objectsHalfSegment(height, radius);
    mgfx::SCollisionCapsule capsule;
    capsule.centre = centre;
    capsule.axis = Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    capsule.halfLength = segment;
    capsule.radius = radius;
    mgfx::CCollisionWorld* world = mgfx::getCollisionWorld();
    mgfx::CCollisionProxy* proxy = world != nullptr ? world->createCapsuleProxy(capsule) : nullptr;
    if (proxy != nullptr) {
        // The capsule is described upright along y, and the proxy's orientation alone turns it.
        // Turning the axis as well would apply the rotation twice.
        proxy->setOrientation(quaternionFromEuler(rotation));
        proxy->setGroup(group);
    }
    return adopt(nullptr, proxy, Vector4{0.0f, -(segment + radius), 0.0f, 0.0f});
}

// Half the height goes in as it is, with no radius taken off, since a cylinder has flat ends. The
// zero offset means that setPosition moves the centre itself.
VNCollisionObject* VNCollisionScene::addCylinder(const Vector4& centre, const Vector4& rotation,
                                                 float height, float radius, std::uint32_t group) {
    mgfx::SCollisionCylinder cylinder;
    cylinder.centre = centre;
    cylinder.axis = Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    cylinder.halfHeight = height / 2.0f;
    cylinder.radius = radius;
    mgfx::CCollisionWorld* world = mgfx::getCollisionWorld();
    mgfx::CCollisionProxy* proxy =
        world != nullptr ? world->createCylinderProxy(cylinder) : nullptr;
    if (proxy != nullptr) {
        proxy->setOrientation(quaternionFromEuler(rotation));
        proxy->setGroup(group);
    }
    return adopt(nullptr, proxy, Vector4{0.0f, 0.0f, 0.0f, 0.0f});
}

// Unlike the capsule and the cylinder, the box has its rotation built into its axes, and the
// proxy's orientation is left alone. The extents are halves: {2, 1, 5} turned a quarter about y
// reaches 5 along x and 2 along z.
VNCollisionObject* VNCollisionScene::addBox(const Vector4& position, const Vector4& rotation,
                                            const Vector4& halfExtents, std::uint32_t group) {
    const Matrix4 turn = matrixRotationXYZ(rotation.x, rotation.y, rotation.z);
    const Vector4 centre{position.x, position.y, position.z, 1.0f};
    Vector4 axes[3];
    // The first three groups of four floats in the matrix are the box's turned axes; the fourth
    // group is not needed.
    std::memcpy(axes, turn.data(), sizeof axes);
    mgfx::SCollisionBox box;
    box.set(centre, axes, halfExtents);
    mgfx::CCollisionWorld* world = mgfx::getCollisionWorld();
    mgfx::CCollisionProxy* proxy = world != nullptr ? world->createBoxProxy(box) : nullptr;
    if (proxy != nullptr) proxy->setGroup(group);
    return adopt(nullptr, proxy, Vector4{0.0f, 0.0f, 0.0f, 0.0f});
}

VNCollisionObject* VNCollisionScene::addSphere(const Vector4& centre, float radius,
                                               std::uint32_t group) {
    mgfx::CCollisionWorld* world = mgfx::getCollisionWorld();
    mgfx::CCollisionProxy* proxy =
        world != nullptr ? world->createSphereProxy(mgfx::SCollisionSphere{centre, radius})
                         : nullptr;
    if (proxy != nullptr) proxy->setGroup(group);
    return adopt(nullptr, proxy, Vector4{0.0f, 0.0f, 0.0f, 0.0f});
}

// The triangle lies flat at the height of position, with two edges of the given length leaving
// that corner: one along z, the other turned from it towards x by angle. With angle 1.5707964 and
// length 10 the corners are P, P + (10, 0, 0) and P + (0, 0, 10), before rotation is applied
// through the proxy.
VNCollisionObject* VNCollisionScene::addTriangle(const Vector4& position, const Vector4& rotation,
                                                 float angle, float length, std::uint32_t group) {
    const Vector4 second{position.x + length * std::sin(angle), position.y,
                         position.z + length * std::cos(angle), position.w};
    const Vector4 third{position.x, position.y, position.z + length, position.w};
    mgfx::SCollisionTriangle triangle;
    triangle.vertices[0] = position;
    triangle.vertices[1] = second;
    triangle.vertices[2] = third;
    // Has to follow the three vertices, as it takes no arguments and can only work from what the
    // triangle holds.
    triangle.computePlane();
    mgfx::CCollisionWorld* world = mgfx::getCollisionWorld();
    mgfx::CCollisionProxy* proxy =
        world != nullptr ? world->createTriangleProxy(triangle) : nullptr;
    if (proxy != nullptr) {
        proxy->setOrientation(quaternionFromEuler(rotation));
        proxy->setGroup(group);
    }
    return adopt(nullptr, proxy, Vector4{0.0f, 0.0f, 0.0f, 0.0f});
}

// The caller keeps its own reference on the mesh; the proxy takes another. Null when mesh or world
// is missing, or when the proxy cannot be made.
VNCollisionObject* VNCollisionScene::addMeshData(mgfx::CCollisionMeshData* mesh,
                                                 std::uint32_t group) {
    mgfx::CCollisionWorld* world = mgfx::getCollisionWorld();
    if (mesh == nullptr || world == nullptr) return nullptr;
    // Placed where the data lies; the proxy's pose moves it.
    mgfx::CCollisionProxy* proxy = world->createMeshProxyFromData(mesh);
    if (proxy != nullptr) {
        proxy->setGroup(group);
        proxy->setMask(kObjectsMeshMask);
    }
    return adopt(nullptr, proxy, Vector4{0.0f, 0.0f, 0.0f, 0.0f});
}

// Nothing is returned, so a caller finds the new object at the end of the list. A grid that makes
// no height field, such as one with a single row, adds nothing.
void VNCollisionScene::addModel(const mgfx::SCollisionHeightGrid& grid) {
    mgfx::CCollisionWorld* world = mgfx::getCollisionWorld();
    if (world == nullptr) return;
    mgfx::CCollisionHeightFieldData* field = world->createHeightFieldDataFromGrid(grid);
    if (field == nullptr) return;
    // The proxy holds the data from here on.
    mgfx::CCollisionProxy* proxy = world->createHeightFieldProxyFromData(field);
    // Drops the reference from creation. With a proxy made, that leaves the proxy as the only
    // holder; with none made, it frees the data.
    field->release();
    if (proxy != nullptr) {
        proxy->setGroup(kObjectsTerrainGroup);
        proxy->setMask(kObjectsTerrainMask);
    }
    adopt(nullptr, proxy, Vector4{0.0f, 0.0f, 0.0f, 0.0f});
}

// The field belongs to the caller, so no reference is released here as it is in the overload
// above.
void VNCollisionScene::addModel(mgfx::CCollisionHeightFieldData* field) {
    mgfx::CCollisionWorld* world = mgfx::getCollisionWorld();
    if (world == nullptr || field == nullptr) return;
    mgfx::CCollisionProxy* proxy = world->createHeightFieldProxyFromData(field);
    if (proxy != nullptr) {
        proxy->setGroup(kObjectsTerrainGroup);
        proxy->setMask(kObjectsTerrainMask);
    }
    adopt(nullptr, proxy, Vector4{0.0f, 0.0f, 0.0f, 0.0f});
}

VNCollisionObject* VNCollisionScene::loadCollision(VNCollisionData* data, std::uint32_t group) {
    if (data == nullptr || data->bytes() == nullptr) return nullptr;
    // Stays 0 for data shorter than four bytes, which cannot match the tag, so such data goes on
    // to the package reader.
    std::uint32_t tag = 0;
    if (data->size() >= 4) {
        const std::uint8_t* b = data->bytes();
        // Joined byte by byte, lowest first, so neither the machine's byte order nor the alignment
        // of the data matters. The bytes 4F 43 39 56 give 0x5639434F.
        tag = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
              std::uint32_t{b[3]} << 24;
    }
    if (tag == kObjectsFileTag) {
        mgfx::CCollisionObjectSet* set = objectsReadSet(data->bytes(), data->size());
        // Data that carries the tag but cannot be read ends here and is not tried as a package.
        if (set == nullptr) return nullptr;
        data->setObjectSet(set);
        // The scene's own proxy over the set's mesh; the set's proxies stay out of the space.
        VNCollisionObject* object = addMeshData(set->getMeshData(), group);
        // Comes after addMeshData, because the mesh is reached through the set. The set lives on,
        // held by data.
        set->release();
        return object;
    }
    // A compressed package of such files: one mesh object per chunk.
    mgfx::CPackageFile package;
    std::vector<mgfx::S_PACKAGE_ITEM> chunks;
    if (!package.parsePackage(data->bytes(), data->size(), true, chunks)) return nullptr;
    VNCollisionObject* last = nullptr;
    for (const mgfx::S_PACKAGE_ITEM& chunk : chunks) {
        mgfx::CCollisionObjectSet* set = objectsReadSet(chunk.data, chunk.size);
        // A chunk that yields no set, an empty one for instance, is skipped and the rest still
        // load.
        if (set == nullptr) continue;
        // The mesh proxy keeps the mesh data once the set goes.
        if (VNCollisionObject* object = addMeshData(set->getMeshData(), group)) last = object;
        set->release();
    }
    // The loop reads the chunks' bytes, so they are released only after it. The answer is the last
    // mesh object added, or null when no chunk gave one; the earlier ones are found in the scene's
    // list.
    mgfx::releasePackageItems(chunks);
    return last;
}

// Picks the path by the resource's real type. A null entry fails both casts and gives null, as
// does a resource of another type.
VNCollisionObject* VNCollisionScene::loadCollisionEntry(mgfx::CResource* entry,
                                                       std::uint32_t group) {
    if (auto* data = dynamic_cast<VNCollisionData*>(entry)) return loadCollision(data, group);
    if (auto* set = dynamic_cast<mgfx::CCollisionObjectSet*>(entry))
        return addMeshData(set->getMeshData(), group);
    return nullptr;
}

// ---------------------------------------------------------------- membership

void VNCollisionScene::addObject(VNCollisionObject* object) {
    mgfx::CCollisionSpace* s = space();
    if (s == nullptr || object == nullptr) return;
    if (object->proxy() != nullptr) {
        // The space refuses a proxy it already holds. Returning here keeps a repeated add from
        // marking the scene changed and costing the next query an update.
        if (!s->addProxy(object->proxy())) return;
    } else if (object->character() != nullptr) {
        s->addCharacter(object->character());
    }
    markChanged();
}

void VNCollisionScene::removeObject(VNCollisionObject* object) {
    mgfx::CCollisionSpace* s = space();
    if (s == nullptr || object == nullptr) return;
    if (object->proxy() != nullptr) {
        // An absent proxy leaves the scene unmarked. A removed object stays in the scene's list,
        // so addAllObjects can bring it back.
        if (!s->contains(object->proxy())) return;
        s->removeProxy(object->proxy());
    } else if (object->character() != nullptr) {
        s->removeCharacter(object->character());
    }
    markChanged();
}

void VNCollisionScene::addAllObjects() {
    if (m_inner == nullptr) return;
    for (VNCollisionObject* object : m_inner->objects) addObject(object);
}

void VNCollisionScene::clearSpace() {
    if (space() == nullptr) return;
    // Empties the space only; the objects and their shapes stay listed and owned by the scene.
    space()->clear();
    markChanged();
}

void VNCollisionScene::destroyObject(VNCollisionObject* object) {
    if (m_inner == nullptr || object == nullptr) return;
    auto& objects = m_inner->objects;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        // Only addresses are compared until a match is found, so a pointer that was already
        // destroyed is never read through and does nothing.
        if (*it != object) continue;
        // The order matters: leaving the space needs the shape, and releasing the shape needs the
        // object. Erasing ends the walk, since it invalidates the iterator, and the other objects
        // keep their order.
        removeObject(object);
        objectsReleaseShape(object);
        objectsDelete(object);
        objects.erase(it);
        return;
    }
}

// A word of -1 keeps the body's group and mask aside; pairs exclude a body whose mask meets the
// other's group, and rays keep only the groups their mask names.
void VNCollisionScene::setBodyWord(VNCollisionObject* object, std::int32_t word) {
    if (object == nullptr) return;
    const bool out = word == -1;
    // Being in the wanted state already ends the call. Without this, a second -1 would overwrite
    // the kept values with group 0 and the full mask, and they could not be restored.
    if (out == object->filteredOut_) return;
    if (out) {
        object->keptGroup_ = object->getGroup();
        object->keptMask_ = object->character_ != nullptr ? object->character_->getMask()
                            : object->proxy_ != nullptr   ? object->proxy_->getMask()
                                                          : 0u;
        // Group 0 shares no bit with a ray's nonzero mask, and a mask of all ones meets whatever
        // nonzero group the other body has, so rays and pairs both leave this body out.
        object->setGroup(0u);
        object->setMask(0xffffffffu);
    } else {
        object->setGroup(object->keptGroup_);
        object->setMask(object->keptMask_);
    }
    object->filteredOut_ = out;
    markChanged();
}

void VNCollisionScene::releaseObjects() {
    if (m_inner == nullptr) return;
    std::vector<VNCollisionObject*> objects;
    // Swapping leaves the scene's list empty before the first object is freed. The space is not
    // told, so proxies still in it stay there under its own reference.
    objects.swap(m_inner->objects);
    for (VNCollisionObject* object : objects) {
        objectsReleaseShape(object);
        objectsDelete(object);
    }
    // Keep the list's room for the next map.
    objects.clear();
    objects.swap(m_inner->objects);
}

// ---------------------------------------------------------------- queries

void VNCollisionScene::refresh() {
    // Runs the space's update only if something was marked since the last one, so a series of
    // queries between changes pays for it once.
    if (m_inner == nullptr || m_inner->space == nullptr || !m_inner->changed) return;
    m_inner->space->update(true, nullptr);
    m_inner->changed = false;
}

// The segment becomes a ray from start along unit(end - start) over |end - start|, keeping the
// groups of the mask (switch 1); the radius is not used. A segment of no length (or not finite)
// hits nothing.
VNCollisionHit VNCollisionScene::castRay(const Vector4& start, const Vector4& end, float radius,
                                         std::uint32_t mask) {
    static_cast<void>(radius);
    VNCollisionHit result;
    if (space() == nullptr) return result;
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float dz = end.z - start.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Written as a negated comparison so that a length of NaN is rejected along with 0; the second
    // test rejects infinity. It comes before refresh, so a rejected ray leaves the change flag as
    // it was.
    if (!(length > 0.0f) || !std::isfinite(length)) return result;
    refresh();
    mgfx::SCollisionBpRayQuery query;
    query.origin = Vector4{start.x, start.y, start.z, 0.0f};
    // Dividing by the length makes the direction a unit vector, so maxDistance is in world units:
    // from x -5 to x 5 gives direction (1, 0, 0) over 10. The w of start and end is ignored.
    query.direction = Vector4{dx / length, dy / length, dz / length, 0.0f};
    query.maxDistance = length;
    query.groupMask = mask;
    query.filterMode = kObjectsQuerySwitch;
    if (!space()->castRay(query)) return result;
    result.hit = true;
    result.position = query.hitPoint;
    result.normal = query.hitNormal;
    result.object = m_inner->owner(query.hitProxy);
    return result;
}

// The same mask and switch as a ray select the same proxies.
float VNCollisionScene::heightBelow(float x, float z, std::uint32_t mask, float bottom, float top) {
    // The negated comparison also catches a NaN bound. The early answer leaves the change flag
    // untouched.
    if (!(top > bottom) || space() == nullptr) return kObjectsNoHeight;
    refresh();
    return space()->probeHeight(x, z, mask, bottom, top, kObjectsQuerySwitch);
}

void VNCollisionScene::sweepFraction(float& fraction, VNCollisionObject* character,
                                     const Vector4& motion) {
    // Set before the checks, so a missing space, a null object or one that is not a character
    // reports a full, unhindered move.
    fraction = 1.0f;
    if (space() == nullptr || character == nullptr || character->character() == nullptr) return;
    mgfx::CCollisionCharacter* body = character->character();
    const Vector4 pending = body->pendingOffset();
    // The sweep is given no motion argument and takes it from the body's pending offset, so that
    // is borrowed for the call. Putting the old value back keeps the movement already queued for
    // the character's next step.
    body->pendingOffset() = motion;
    space()->sweepCharacter(fraction, body, 0);
    body->pendingOffset() = pending;
}

}  // namespace vantor
