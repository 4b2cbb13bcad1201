// Tests of the archive creation callbacks and the objects only archives contain.
#include "system/files/resource_objects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "system/files/resource_requests.h"
#include "system/files/resource_service_test_support.h"
#include "testing/resource_archive_writer.h"

namespace vantor::resource_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ResourceObjects = ResourceServiceTest;

// a, (length 0), b, end mark.
const Bytes kOidBytes{1, 'a', 0, 1, 'b', 255};

// Entry i gets 3 + i bytes, each of value i, so entry 0 is three zero bytes and entry 4 is seven
// bytes of 4. No entry comes out empty, which matters because an entry without data counts as
// absent and leaves a null slot. The distinct lengths and values also let a test tell from an
// object's bytes which entry it was read from.
std::vector<z64test::ResourceItem> itemsNamed(const std::string& prefix, int count) {
    std::vector<z64test::ResourceItem> items;
    for (int i = 0; i < count; ++i) {
        items.push_back({prefix + std::to_string(i), Bytes(3 + i, static_cast<std::uint8_t>(i))});
    }
    return items;
}

// The entry index each slot is registered under; -1 for a null slot.
std::vector<int> slotEntries(const VNResourceHandle& archive, const std::string& prefix) {
    // The result has one number for each slot, in slot order, so comparing it with a literal list
    // checks the slot count, the order and the null slots at once.
    std::vector<int> slots;
    for (const VNResourceHandle* sub : archive.subHandles()) {
        if (sub == nullptr) {
            slots.push_back(-1);
            continue;
        }
        EXPECT_EQ(sub->state(), RESOURCE_LOADED);
        // The index is recovered from the registered name: with prefix "m5_", the name "m5_3"
        // gives 3. The prefix has to be the one passed to itemsNamed, since std::stoi throws when
        // no digits follow the cut.
        slots.push_back(std::stoi(sub->name().substr(prefix.size())));
    }
    return slots;
}

// Loads model archives of several sizes and compares their slots with the entry table. The slot
// count is not simply the entry count: two entries give three slots and three give four, the last
// one null in both, while from four entries on each entry has its own slot.
TEST_F(ResourceObjects, ModelArchiveSlots) {
    struct Case {
        int entries;
        std::vector<int> slots;
    };
    const Case cases[] = {
        {2, {0, 1, -1}},       // no object-id slot, null shape slot
        {3, {0, 1, 2, -1}},    // shape entry beyond the table
        {4, {0, 1, 2, 3}},     // shape slot without a further model
        {5, {0, 1, 2, 3, 4}},  // one further model, then the shape
        {7, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        const std::string prefix = "m" + std::to_string(c.entries) + "_";
        auto items = itemsNamed(prefix, c.entries);
        // Entry 2 is read as the object-id table, so it needs table bytes in place of the filler.
        // The two-entry archive has no such entry to replace.
        if (c.entries > 2) items[2].data = kOidBytes;
        const std::string file = "chr/c" + std::to_string(c.entries) + "_MODEL.vantor";
        writeResource(file, z64test::resourceArchive(items));
        VNResourceHandle* archive = requestModelArchive(file.c_str(), 1);
        ASSERT_NE(archive, nullptr);
        ASSERT_EQ(archive->wait(), RESOURCE_LOADED) << c.entries;
        // The archive handle carries no object of its own; what was loaded is reached through its
        // sub-handles.
        EXPECT_EQ(archive->get(), nullptr);
        EXPECT_EQ(slotEntries(*archive, prefix), c.slots) << c.entries;
        if (c.entries > 2) {
            auto* oid = dynamic_cast<VNResourceOid*>(archive->subHandles()[2]->get());
            ASSERT_NE(oid, nullptr);
            // The zero length between the two names in kOidBytes neither adds a name nor uses up
            // an index: "a" gets 0, "b" gets 1, and the size is 2.
            EXPECT_EQ(oid->size(), 2u);
            EXPECT_EQ(oid->indexOf("a"), 0);
            EXPECT_EQ(oid->indexOf("b"), 1);
        }
        // Graphics kinds have no loader yet: registered without objects.
        EXPECT_EQ(archive->subHandles()[0]->get(), nullptr);
        // A result of 0 means this was the last reference. The entries go with their archive, so
        // looking up the first entry by name must then find nothing.
        EXPECT_EQ(archive->release(), 0);
        EXPECT_EQ(findLoadedResource((prefix + "0").c_str()), nullptr);
    }
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

// An entry without data must leave a null slot in its own position. If the later entries moved up
// instead, the object-id table would no longer be in slot 2 and the entries after it would be
// taken for the wrong kind.
TEST_F(ResourceObjects, AbsentEntriesKeepTheTableOrder) {
    auto items = itemsNamed("g", 4);
    items[1].data.clear();  // absent texture set
    items[2].data = kOidBytes;
    writeResource("gap_MODEL.vantor", z64test::resourceArchive(items, 0));
    VNResourceHandle* archive = requestModelArchive("gap_MODEL.vantor", 1);
    ASSERT_EQ(archive->wait(), RESOURCE_LOADED);
    EXPECT_EQ(slotEntries(*archive, "g"), (std::vector<int>{0, -1, 2, 3}));
    auto* oid = dynamic_cast<VNResourceOid*>(archive->subHandles()[2]->get());
    ASSERT_NE(oid, nullptr);
    EXPECT_EQ(oid->indexOf("b"), 1);
    archive->release();
}

TEST_F(ResourceObjects, EffectPackSlots) {
    for (int n : {2, 4}) {
        const std::string prefix = "e" + std::to_string(n) + "_";
        const std::string file = "eff/pack" + std::to_string(n) + ".vantor";
        writeResource(file, z64test::resourceArchive(itemsNamed(prefix, n)));
        VNResourceHandle* pack = requestEffectPack(file.c_str(), 1);
        ASSERT_EQ(pack->wait(), RESOURCE_LOADED);
        std::vector<int> expected;
        for (int i = 0; i < n; ++i) expected.push_back(i);  // effects, textures, mesh container
        EXPECT_EQ(slotEntries(*pack, prefix), expected);
        pack->release();
    }
}

// Checks that raw entries keep their exact bytes, from a plain file as well as from a chunk
// stream. Entry 6 is raw data in every case, and entry 8 is too when the package has nine entries.
TEST_F(ResourceObjects, StagePackageSlotsAndRawData) {
    struct Case {
        int entries;
        bool compressed;
    };
    for (const Case& c : {Case{7, false}, Case{9, false}, Case{9, true}}) {
        // The "z" or "p" keeps the entry names of the two nine-entry cases apart, as entries are
        // registered by name.
        const std::string prefix = "s" + std::to_string(c.entries) + (c.compressed ? "z" : "p");
        auto items = itemsNamed(prefix, c.entries);
        items[6].data = Bytes{'r', 'a', 'w', 0, 6};
        if (c.entries > 8) items[8].data = Bytes{'e', 'i', 'g', 'h', 't'};
        Bytes bytes = z64test::resourceArchive(items, 2);
        std::string file = "stage/" + prefix + ".vantor";
        if (c.compressed) {
            // The whole archive is wrapped, table included, so the compressed case must yield the
            // same slots and bytes as the plain one.
            bytes = z64test::resourceChunkStream(bytes);
            file += ".gz";
        }
        writeResource(file, bytes);
        VNResourceHandle* package = requestPackage(file.c_str(), 1);
        ASSERT_EQ(package->wait(), RESOURCE_LOADED) << file;
        ASSERT_EQ(package->subHandles().size(), static_cast<std::size_t>(c.entries));
        auto* raw = dynamic_cast<VNResourceData*>(package->subHandles()[6]->get());
        ASSERT_NE(raw, nullptr);
        // The data holds a zero byte, so the expected string is given its length of 5; built from
        // the literal alone it would end after "raw". The raw object is likewise compared by size,
        // not as a terminated string.
        EXPECT_EQ(std::string(raw->data(), raw->data() + raw->size()), std::string("raw\0\6", 5));
        if (c.entries > 8) {
            auto* last = dynamic_cast<VNResourceData*>(package->subHandles()[8]->get());
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(std::string(last->data(), last->data() + last->size()), "eight");
        }
        package->release();
    }
    // Checked after every package has been released: neither the packages nor their raw entries
    // may leave object memory behind in the default heap.
    EXPECT_EQ(heaps->defaultHeap().getTagUsedSize(mgfx::ALLOC_TAG_OBJECT), 0u);
}

// A compressed package whose file ends inside its second chunk: the first chunk holds the
// table and the first entries, but what the package makes of it is not the file, so the load
// fails (and frees what it made), as a package that cannot be opened does.
TEST_F(ResourceObjects, APackageCutShortInALaterChunkFails) {
    auto items = itemsNamed("cut", 7);
    // 0x9000 bytes are more than one 0x5000-byte chunk can hold, so this entry is certain to run
    // on into a later chunk.
    items[6].data = Bytes(0x9000, 0x5A);  // past the first 0x5000-byte chunk
    const Bytes whole = z64test::resourceChunkStream(z64test::resourceArchive(items, 2));
    std::uint32_t firstChunk = 0;
    // The stream starts with a four-byte size for its first chunk. The cut position is worked out
    // from it, so the test does not depend on how well the data compresses.
    std::memcpy(&firstChunk, whole.data(), 4);
    // Without this check the shortened copy could reach the end of the stream, and the test would
    // then load an intact package.
    ASSERT_LT(std::size_t{firstChunk} + 8 + 16, whole.size());  // a second chunk follows
    writeResource("stage/whole.vantor.gz", whole);
    writeResource("stage/cut.vantor.gz",
                  Bytes(whole.begin(), whole.begin() + std::ptrdiff_t{firstChunk} + 8 + 16));
    // Both files carry the same entry names and both requests are made before either is waited
    // for. The intact package must load even though the other one fails.
    VNResourceHandle* good = requestPackage("stage/whole.vantor.gz", 1);
    VNResourceHandle* cut = requestPackage("stage/cut.vantor.gz", 1);
    EXPECT_EQ(good->wait(), RESOURCE_LOADED);
    EXPECT_EQ(cut->wait(), RESOURCE_FAILED);
    good->release();
    // A failed request still returns a handle, and the caller has to release it like a loaded one.
    cut->release();
    EXPECT_EQ(heaps->defaultHeap().getTagUsedSize(mgfx::ALLOC_TAG_OBJECT), 0u);
}

// Entries are registered by name across archives. When a second archive brings a name that is
// already loaded, it takes another reference to the existing handle and its own bytes for that
// entry are not used.
TEST_F(ResourceObjects, EntryNamesAlreadyLoadedShareTheirHandle) {
    auto first = itemsNamed("dup", 7);
    first[6].data = Bytes{'o', 'l', 'd'};
    auto second = itemsNamed("dup", 7);
    second[6].data = Bytes{'n', 'e', 'w', '!'};
    writeResource("one.vantor", z64test::resourceArchive(first));
    writeResource("two.vantor", z64test::resourceArchive(second));
    VNResourceHandle* a = requestPackage("one.vantor", 1);
    // Waiting here, before the second request, settles which archive registers the names first;
    // the size check below relies on that.
    ASSERT_EQ(a->wait(), RESOURCE_LOADED);
    VNResourceHandle* b = requestPackage("two.vantor", 1);
    ASSERT_EQ(b->wait(), RESOURCE_LOADED);
    VNResourceHandle* shared = a->subHandles()[6];
    EXPECT_EQ(b->subHandles()[6], shared);
    // One reference belongs to each archive. Releasing the first archive brings the count to 1 and
    // the object stays usable; releasing the second empties the map.
    EXPECT_EQ(shared->references(), 2);
    auto* raw = dynamic_cast<VNResourceData*>(shared->get());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->size(), 3u);  // the first archive's object is kept
    EXPECT_EQ(a->release(), 0);
    EXPECT_EQ(shared->references(), 1);
    EXPECT_EQ(b->release(), 0);
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

// A loader that reads its whole entry into a counted object; an entry starting with 'X' fails.
class ScriptedObject : public mgfx::CResource {
public:
    // The kind letter records which callback built the object, and the bytes record what that
    // callback was given to read.
    explicit ScriptedObject(std::string bytes, char kind) : bytes(std::move(bytes)), kind(kind) {}
    // Instances must come from plain new, as in scriptedRead, because the last release ends in
    // delete.
    void onFinalRelease() override { delete this; }
    std::string bytes;
    char kind;
};

// Reads until readByte stops returning 1, so an object's bytes show exactly where its entry's
// stream began and ended. An entry without bytes fails as well, and the emptiness test has to come
// first because bytes[0] is read after it.
mgfx::CResource* scriptedRead(mgfx::IInputStream* stream, char kind) {
    std::string bytes;
    std::uint8_t b = 0;
    while (stream->readByte(b) == 1) bytes.push_back(static_cast<char>(b));
    if (bytes.empty() || bytes[0] == 'X') return nullptr;
    auto* object = new ScriptedObject(bytes, kind);
    // The object is returned with a reference already taken for the caller, whose release then
    // leads to onFinalRelease.
    object->addRef();
    return object;
}

mgfx::CResource* scriptedModel(void*, mgfx::IInputStream* stream, mgfx::IMemoryAllocator*) {
    return scriptedRead(stream, 'm');
}
mgfx::CResource* scriptedMotion(mgfx::IInputStream* stream, mgfx::IMemoryAllocator*) {
    return scriptedRead(stream, 'a');
}
// No shape callback is given, so with this table the shape slot of a model archive is registered
// without an object. kScriptedShapes below is the table that has one.
constexpr VNModelLoader kScriptedModels{&scriptedModel, &scriptedMotion};

class ResourceModels : public ResourceServiceTest {
protected:
    void SetUp() override {
        ResourceServiceTest::SetUp();
        // The loader is installed after the base set-up and taken out before the base tear-down,
        // so it is present only while the fixture is up. A test may swap or clear the model loader
        // without putting it back, since TearDown clears it.
        setModelLoader(&kScriptedModels);
    }
    void TearDown() override {
        setModelLoader(nullptr);
        setPostEffectLoader(nullptr);
        ResourceServiceTest::TearDown();
    }
    // The kind of each slot's object ('-' for a null slot or no object).
    static std::string slotKinds(const VNResourceHandle& archive) {
        std::string kinds;
        for (const VNResourceHandle* sub : archive.subHandles()) {
            // A slot also shows '-' when its object is of another type. The object-id table and
            // raw data entries therefore look the same here as a slot with no object.
            const auto* object =
                sub != nullptr ? dynamic_cast<ScriptedObject*>(sub->get()) : nullptr;
            kinds.push_back(object != nullptr ? object->kind : '-');
        }
        return kinds;
    }
};

TEST_F(ResourceModels, SingleModelAndMotionRequestsGetTheirObjects) {
    writeResource("m/good.v9m", Bytes{'m', 'o', 'd'});
    writeResource("m/bad.v9m", Bytes{'X'});
    writeResource("a/good.v9a", Bytes{'m', 'o', 't', '!'});
    writeResource("a/bad.v9a", Bytes{'X', 'y'});
    struct Case {
        VNResourceHandle* (*request)(const char*, int, std::int32_t);
        const char* name;
        std::int32_t state;
        const char* bytes;
    };
    const Case cases[] = {
        {&requestModel, "m/good.v9m", RESOURCE_LOADED, "mod"},
        {&requestModel, "m/bad.v9m", RESOURCE_FAILED, nullptr},
        {&requestMotionData, "a/good.v9a", RESOURCE_LOADED, "mot!"},
        {&requestMotionData, "a/bad.v9a", RESOURCE_FAILED, nullptr},
    };
    for (const Case& c : cases) {
        // All three arguments are written out because default arguments do not apply in a call
        // through a function pointer.
        VNResourceHandle* handle = c.request(c.name, 1, 0);
        ASSERT_NE(handle, nullptr);
        // A file the loader rejects shows up as the state of the handle, not as a null handle, and
        // get() then returns null.
        EXPECT_EQ(handle->wait(), c.state) << c.name;
        auto* object = dynamic_cast<ScriptedObject*>(handle->get());
        if (c.bytes != nullptr) {
            ASSERT_NE(object, nullptr) << c.name;
            EXPECT_EQ(object->bytes, c.bytes);
        } else {
            EXPECT_EQ(object, nullptr) << c.name;
        }
        handle->release();
    }
    // The same file loaded in the first case, so the failure below can only come from the absent
    // loader.
    setModelLoader(nullptr);
    VNResourceHandle* without = requestModel("m/good.v9m", 1, 0);
    EXPECT_EQ(without->wait(), RESOURCE_FAILED);
    without->release();
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

// Inside an archive, an entry whose loader returns null leaves its slot without an object and the
// archive still loads. This differs from a single request, where the same bytes make the whole
// request fail.
TEST_F(ResourceModels, ArchiveModelAndMotionEntriesGetObjects) {
    // Model archive: model, texture set, object ids, two further models, shape slot.
    auto items = itemsNamed("ma", 6);
    items[0].data = Bytes{'b', 'o', 'd', 'y'};
    items[2].data = kOidBytes;
    items[3].data = Bytes{'h', 'a', 't'};
    items[4].data = Bytes{'X'};  // a model that does not load: registered without an object
    writeResource("chr/ma_MODEL.vantor", z64test::resourceArchive(items));
    VNResourceHandle* archive = requestModelArchive("chr/ma_MODEL.vantor", 1);
    ASSERT_EQ(archive->wait(), RESOURCE_LOADED);
    // Slot 0 is "body" and slot 3 is "hat". Slot 2 holds an object-id table, slot 4 was rejected
    // for its 'X', and slot 5 is the shape, for which this loader has no callback.
    EXPECT_EQ(slotKinds(*archive), "m--m--");
    archive->release();

    auto motions = itemsNamed("mp", 3);
    motions[1].data = Bytes{'X'};
    writeResource("mot/pack.vantor", z64test::resourceArchive(motions));
    VNResourceHandle* pack = requestMotion("mot/pack.vantor", 1);
    ASSERT_EQ(pack->wait(), RESOURCE_LOADED);
    EXPECT_EQ(slotKinds(*pack), "a-a");
    pack->release();

    // Groups of six: three models, collision mesh, motion, texture set.
    writeResource("grp/g.vantor", z64test::resourceArchive(itemsNamed("gr", 6)));
    VNResourceHandle* groups = requestPackageGroups("grp/g.vantor", 1);
    ASSERT_EQ(groups->wait(), RESOURCE_LOADED);
    // The fourth slot of the group is '-' because no collision loader is set in this test.
    // CollisionMeshesAreReadByTheWorldOfTheRequest covers the same layout with one.
    EXPECT_EQ(slotKinds(*groups), "mmm-a-");
    groups->release();

    writeResource("pair/p.vantor", z64test::resourceArchive(itemsNamed("pr", 4)));
    VNResourceHandle* pairs = requestModelData("pair/p.vantor", 1);
    ASSERT_EQ(pairs->wait(), RESOURCE_LOADED);
    // Entries come in pairs here, and the first of each pair is the model.
    EXPECT_EQ(slotKinds(*pairs), "m-m-");
    pairs->release();
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

// The shape loader keeps the base it was handed and the shape's bytes after the base's.
mgfx::CResource* scriptedShape(void*, mgfx::IInputStream* stream, mgfx::CResource* base,
                               mgfx::IMemoryAllocator*) {
    // The stream is read before the base is looked at, so a rejected shape returns null whatever
    // the base is. A null base is accepted and leaves the shape's own bytes unchanged.
    mgfx::CResource* shape = scriptedRead(stream, 's');
    const auto* model = dynamic_cast<ScriptedObject*>(base);
    if (shape != nullptr && model != nullptr) {
        auto* object = static_cast<ScriptedObject*>(shape);
        // With base "hat" and stream "face" the result is "hat+face", so the bytes alone show
        // which base was handed over.
        object->bytes = model->bytes + "+" + object->bytes;
    }
    return shape;
}
constexpr VNModelLoader kScriptedShapes{&scriptedModel, &scriptedMotion, &scriptedShape};

// The shape must be built on entry 3 and not on the main model in entry 0, which holds "body" and
// would give "body+face". If entry 3 is a part that fails to load, the next case shows the shape
// still being built, but without a base.
TEST_F(ResourceModels, ModelArchiveShapeSlotIsBuiltOnTheFirstPartModel) {
    setModelLoader(&kScriptedShapes);
    struct Case {
        int entries;
        const char* hatBytes;  // entry 3 when it is a part model
        const char* kinds;
        const char* shapeBytes;  // of the last slot; null: none
    };
    const Case cases[] = {
        {6, "hat", "m--mms", "hat+face"},  // parts 3 and 4, the shape on part 3
        {5, "hat", "m--ms", "hat+face"},   // one part
        {5, "X", "m---s", "face"},         // the part fails: the shape has no base
        {4, nullptr, "m--s", "face"},      // no parts: entry 3 is the shape, no base
        {3, nullptr, "m---", nullptr},     // no shape entry: an empty slot
    };
    int round = 0;
    for (const Case& c : cases) {
        // Names are numbered by round and not by entry count, since two of the cases have five
        // entries.
        auto items = itemsNamed("sh" + std::to_string(round), c.entries);
        items[0].data = Bytes{'b', 'o', 'd', 'y'};
        if (c.entries > 2) items[2].data = kOidBytes;
        if (c.hatBytes != nullptr) {
            const std::string hat(c.hatBytes);
            items[3].data = Bytes(hat.begin(), hat.end());
        }
        // The order of these two lines matters. With five entries, entry 4 is also the last one,
        // so "mod" is written first and then replaced by "face"; with six, entry 4 stays a part
        // and entry 5 becomes the shape.
        if (c.entries > 4) items[4].data = Bytes{'m', 'o', 'd'};
        if (c.entries > 3) items.back().data = Bytes{'f', 'a', 'c', 'e'};
        const std::string name = "chr/sh" + std::to_string(round++) + ".vantor";
        writeResource(name, z64test::resourceArchive(items));
        VNResourceHandle* archive = requestModelArchive(name.c_str(), 1);
        ASSERT_EQ(archive->wait(), RESOURCE_LOADED) << c.entries;
        EXPECT_EQ(slotKinds(*archive), c.kinds) << c.entries;
        // The last slot is null in the three-entry case, so the handle is tested before its object
        // is asked for.
        const VNResourceHandle* last = archive->subHandles().back();
        const auto* shape = last != nullptr ? dynamic_cast<ScriptedObject*>(last->get()) : nullptr;
        if (c.shapeBytes != nullptr) {
            ASSERT_NE(shape, nullptr) << c.entries;
            EXPECT_EQ(shape->bytes, c.shapeBytes) << c.entries;
        } else {
            EXPECT_EQ(shape, nullptr) << c.entries;
        }
        EXPECT_EQ(archive->release(), 0);
    }
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

// Only the address of this variable counts: it stands for the system, and the callback compares
// pointers without reading the value.
int g_scriptedSystem = 0;
void* scriptedSystemNow() { return &g_scriptedSystem; }
void* scriptedSystemNone() { return nullptr; }
// Reads only when it is given the system that scriptedSystemNow reports, so a loaded object proves
// that this pointer travelled from the request to the load.
mgfx::CResource* scriptedPostEffect(void* system, mgfx::IInputStream* stream) {
    return system == &g_scriptedSystem ? scriptedRead(stream, 'p') : nullptr;
}
constexpr VNPostEffectLoader kScriptedPostEffects{&scriptedSystemNow, &scriptedPostEffect};
// Shares its load callback with the table above and differs only in reporting no system. That
// callback returns null for a null system too, so no object can come out of this table.
constexpr VNPostEffectLoader kNoPostEffectSystem{&scriptedSystemNone, &scriptedPostEffect};

TEST_F(ResourceModels, PostEffectsNeedTheSystemOfTheRequest) {
    writeResource("pe/one.zps", Bytes{'z', 'p', 's'});
    writeResource("pe/bad.zps", Bytes{'X'});
    auto effects = itemsNamed("pe", 3);
    effects[1].data = Bytes{'X'};
    writeResource("pe/pack.vantor", z64test::resourceArchive(effects));

    setPostEffectLoader(&kScriptedPostEffects);
    EXPECT_EQ(currentPostEffectSystem(), &g_scriptedSystem);
    // All three requests are issued before any is waited for, and each must still be read with the
    // system reported by the loader.
    VNResourceHandle* one = requestPostEffect("pe/one.zps", 1);
    VNResourceHandle* bad = requestPostEffect("pe/bad.zps", 1);
    VNResourceHandle* pack = requestPostEffectPack("pe/pack.vantor", 1);
    EXPECT_EQ(one->wait(), RESOURCE_LOADED);
    EXPECT_EQ(bad->wait(), RESOURCE_FAILED);
    ASSERT_EQ(pack->wait(), RESOURCE_LOADED);
    auto* object = dynamic_cast<ScriptedObject*>(one->get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->bytes, "zps");
    // Entry 1 starts with 'X': its slot stays empty while the pack loads, whereas the single file
    // with the same content fails.
    EXPECT_EQ(slotKinds(*pack), "p-p");
    one->release();
    bad->release();
    pack->release();

    // A request made while there is no system fails, whatever the loader.
    setPostEffectLoader(&kNoPostEffectSystem);
    VNResourceHandle* without = requestPostEffect("pe/one.zps", 1);
    EXPECT_EQ(without->wait(), RESOURCE_FAILED);
    without->release();
    setPostEffectLoader(nullptr);
    // With no loader set, the query gives null.
    EXPECT_EQ(currentPostEffectSystem(), nullptr);
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

// A collision loader whose world is g_scriptedWorld while g_scriptedWorldOn is set; its load
// reads only with that world.
int g_scriptedWorld = 0;
// Atomic because the test changes the flag between requests while the callback reads it, which
// stays well defined even if the callback runs on another thread.
std::atomic<bool> g_scriptedWorldOn{true};
void* scriptedWorldNow() { return g_scriptedWorldOn.load() ? &g_scriptedWorld : nullptr; }
mgfx::CResource* scriptedCollision(void* world, mgfx::IInputStream* stream) {
    return world == &g_scriptedWorld ? scriptedRead(stream, 'c') : nullptr;
}
constexpr VNCollisionLoader kScriptedCollision{&scriptedWorldNow, &scriptedCollision};

TEST_F(ResourceModels, CollisionMeshesAreReadByTheWorldOfTheRequest) {
    writeResource("col/one.oc9", Bytes{'o', 'c'});
    writeResource("col/bad.oc9", Bytes{'X'});
    // Stage package: the collision mesh is entry 5 (entry 6 is raw data).
    auto stage = itemsNamed("cs", 9);
    writeResource("col/stage.vantor", z64test::resourceArchive(stage));
    // Two groups of six; the second group's collision mesh does not load.
    auto groups = itemsNamed("cg", 12);
    // Entry 9 is 6 + 3, the fourth entry of the second group, which is its collision mesh.
    groups[9].data = Bytes{'X'};
    writeResource("col/groups.vantor", z64test::resourceArchive(groups));

    // The flag is a global that outlives a test, so it is set here and not taken as left over from
    // its initial value.
    g_scriptedWorldOn = true;
    setCollisionLoader(&kScriptedCollision);
    EXPECT_EQ(currentCollisionWorld(), &g_scriptedWorld);
    struct Case {
        VNResourceHandle* (*request)(const char*, int, std::int32_t);
        const char* name;
        std::int32_t state;
    };
    const Case cases[] = {
        {&requestCollisionMesh, "col/one.oc9", RESOURCE_LOADED},
        {&requestCollisionMesh, "col/bad.oc9", RESOURCE_FAILED},
        {&requestCollisionMeshFromResource, "col/one.oc9", RESOURCE_LOADED},
    };
    for (const Case& c : cases) {
        VNResourceHandle* handle = c.request(c.name, 1, 0);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->wait(), c.state) << c.name;
        auto* object = dynamic_cast<ScriptedObject*>(handle->get());
        // An object must be present exactly when the state is loaded, so the one comparison covers
        // both outcomes.
        EXPECT_EQ(object != nullptr, c.state == RESOURCE_LOADED) << c.name;
        if (object != nullptr) {
            EXPECT_EQ(object->kind, 'c');
            EXPECT_EQ(object->bytes, "oc");
        }
        // The first and third cases name the same file, so the handle is given up before that name
        // is requested again.
        handle->release();
    }
    VNResourceHandle* package = requestPackage("col/stage.vantor", 1);
    VNResourceHandle* grouped = requestPackageGroups("col/groups.vantor", 1);
    ASSERT_EQ(package->wait(), RESOURCE_LOADED);
    ASSERT_EQ(grouped->wait(), RESOURCE_LOADED);
    // Slot 5 of nine is the collision mesh. The raw entries 6 and 8 do hold objects, but not
    // scripted ones, so they show as '-'.
    EXPECT_EQ(slotKinds(*package), "-----c---");
    EXPECT_EQ(slotKinds(*grouped), "mmmca-mmm-a-");
    // The entry after a collision mesh starts where it should: the motion read its own bytes.
    const auto* motion = dynamic_cast<ScriptedObject*>(grouped->subHandles()[4]->get());
    ASSERT_NE(motion, nullptr);
    // itemsNamed gives entry 4 a length of 3 + 4 = 7 bytes, each of value 4. Any other content
    // would mean the collision mesh before it had used too few or too many bytes.
    EXPECT_EQ(motion->bytes, std::string(7, '\x04'));
    package->release();
    grouped->release();

    // Requests made while the loader has no world, or without a loader, build nothing.
    g_scriptedWorldOn = false;
    EXPECT_EQ(currentCollisionWorld(), nullptr);
    VNResourceHandle* noWorld = requestCollisionMesh("col/one.oc9", 1, 0);
    EXPECT_EQ(noWorld->wait(), RESOURCE_FAILED);
    noWorld->release();
    VNResourceHandle* noWorldPackage = requestPackage("col/stage.vantor", 1);
    // A package without a world still loads and keeps its nine slots, with no object for the mesh,
    // while the single request above fails.
    ASSERT_EQ(noWorldPackage->wait(), RESOURCE_LOADED);
    EXPECT_EQ(slotKinds(*noWorldPackage), "---------");
    noWorldPackage->release();
    // The world is switched back on before the loader is removed, so the failure below is down to
    // the missing loader alone.
    g_scriptedWorldOn = true;
    setCollisionLoader(nullptr);
    EXPECT_EQ(currentCollisionWorld(), nullptr);
    VNResourceHandle* noLoader = requestCollisionMeshFromResource("col/one.oc9", 1, 0);
    EXPECT_EQ(noLoader->wait(), RESOURCE_FAILED);
    noLoader->release();
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

// Feeds tables straight to VNResourceOid::create, without any archive. Each name is stored as a
// length byte followed by its characters, and its index is its position in the table.
TEST_F(ResourceObjects, ObjectIdTableReadsToItsEndMark) {
    struct Case {
        Bytes bytes;
        std::vector<std::pair<std::string, std::int32_t>> names;
    };
    const Case cases[] = {
        {kOidBytes, {{"a", 0}, {"b", 1}}},
        {{2, 'x', 'y', 1, 'z', 2, 'x', 'y', 255, 1, 'q'}, {{"xy", 2}, {"z", 1}}},  // later index
        {{1, 'k', 3, 'c', 'u'}, {{"k", 0}}},  // cut short: ends at the end of the stream
    };
    for (const Case& c : cases) {
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(c.bytes.data(), 0, static_cast<std::uint32_t>(c.bytes.size()));
        VNResourceOid* oid = VNResourceOid::create(&stream, nullptr);
        ASSERT_NE(oid, nullptr);
        std::vector<std::pair<std::string, std::int32_t>> all;
        // An empty prefix matches every name. The expected lists are ordered by name and not by
        // index, which is why "xy" with 2 comes before "z" with 1.
        oid->collectNames(all, "");
        EXPECT_EQ(all, c.names);
        EXPECT_EQ(oid->release(), 0);
    }
    mgfx::CByteArrayInputStream stream;
    const Bytes parts{5,   'h', 'e', 'a', 'd', '1', 4,   'a', 'r',
                      'm', '1', 5,   'h', 'e', 'a', 'd', '2', 255};
    stream.setBuffer(parts.data(), 0, static_cast<std::uint32_t>(parts.size()));
    // This table is given the main heap, where the earlier ones passed a null allocator, so that
    // its memory can be counted at the end of the test.
    VNResourceOid* oid = VNResourceOid::create(&stream, &heaps->main());
    std::vector<std::pair<std::string, std::int32_t>> heads;
    // The prefix picks names but does not renumber them: "arm1" sits at position 1 and is left
    // out, and "head2" still reports 2.
    oid->collectNames(heads, "head");
    EXPECT_EQ(heads,
              (std::vector<std::pair<std::string, std::int32_t>>{{"head1", 0}, {"head2", 2}}));
    // Looking up an unknown name changes the table: "leg" is inserted with the value 0, and the
    // size goes from three to four.
    EXPECT_EQ(oid->indexOf("leg"), 0);  // added
    EXPECT_EQ(oid->size(), 4u);
    oid->release();
    // Releasing the table must also give back the entry that the lookup above added, not only the
    // names read from the stream.
    EXPECT_EQ(heaps->main().getTagUsedSize(mgfx::ALLOC_TAG_NEW), 0u);
}

}  // namespace
}  // namespace vantor::resource_test
