// Placement data read from files of the placement writer: what comes back, files that end early,
// counts and name lengths the bytes cannot hold, and the object's memory.
#include "system/files/resource_opl2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service_test_support.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/placement_writer.h"
#include "testing/resource_archive_writer.h"

namespace vantor {
namespace {

using z64test::PlacementFile;
using z64test::PlacementGroup;
using z64test::PlacementInstance;

// Turns planned placement files into bytes, reads them back through VNResourceOpl2::create and
// compares the lists with the plan, for whole files, cut files and files with forced counts or
// name lengths. The fixture owns the one object read last: a new read releases the one before it,
// so references taken from an earlier read are dead from then on. TearDown drops the last
// reference while the allocator still exists, then requires that nothing is left allocated. The
// object's reference count and allocation are tested on create directly, and the last test takes
// the same data through a resource package, where it sits beside a terrain shader entry.
class PlacementDataTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The pointer is null when a test never called read, as in the allocator test, which
        // releases its own objects.
        if (placement != nullptr) {
            EXPECT_EQ(placement->release(), 0);
        }
        EXPECT_EQ(allocator.live(), 0);
    }
    // The bytes need to live only for this call, because create copies the stream into its own
    // buffer and the records hold their own strings. That lets the overload below pass a
    // temporary.
    const VNResourceOpl2& read(const std::vector<std::uint8_t>& bytes) {
        if (placement != nullptr) placement->release();
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        placement = VNResourceOpl2::create(&stream, &allocator);
        EXPECT_NE(placement, nullptr);
        // Holds even for files whose parse stops at a bad count, since create drains the stream
        // before it looks at the first field.
        EXPECT_EQ(stream.getPosition(), bytes.size());  // read to its end
        return *placement;
    }
    const VNResourceOpl2& read(const PlacementFile& plan) {
        return read(z64test::placementFile(plan));
    }

    z64test::FailingAllocator allocator;
    VNResourceOpl2* placement = nullptr;
};

// Takes the length from size(), so a zero byte inside a name would be kept and compared, not end
// the text.
std::string placementText(const String& s) { return std::string(s.data(), s.size()); }

// Every field of the list against the writer's groups.
void expectPlacementList(const VNResourceOpl2::GroupList& read, std::uint32_t count,
                         const std::vector<PlacementGroup>& written) {
    // The sizes are asserted because the loop indexes read by the writer's group numbers. A failed
    // assertion returns from this helper only, so the calling test goes on.
    ASSERT_EQ(read.size(), written.size());
    // The reader stores the count in a field of its own beside the vector, so both have to match
    // the plan.
    EXPECT_EQ(count, written.size());
    for (std::size_t g = 0; g < written.size(); ++g) {
        SCOPED_TRACE("group " + std::to_string(g));
        const VNResourceOpl2::Group& group = read[g];
        const PlacementGroup& plan = written[g];
        EXPECT_EQ(placementText(group.name), plan.name);
        EXPECT_EQ(group.nameLength, plan.name.size());
        for (std::size_t w = 0; w < 6; ++w) EXPECT_EQ(group.words[w], plan.words[w]) << w;
        // Stops before the instance loop would index past a shorter list.
        ASSERT_EQ(group.instances.size(), plan.instances.size());
        EXPECT_EQ(group.instanceCount, plan.instances.size());
        for (std::size_t i = 0; i < plan.instances.size(); ++i) {
            SCOPED_TRACE("instance " + std::to_string(i));
            const VNResourceOpl2::Instance& instance = group.instances[i];
            const PlacementInstance& planned = plan.instances[i];
            for (std::size_t w = 0; w < 12; ++w)
                EXPECT_EQ(instance.words[w], planned.words[w]) << w;
            EXPECT_EQ(placementText(instance.name), planned.name);
            EXPECT_EQ(instance.nameLength, planned.name.size());
            // The reader never assigns this member, so it must still have its initial 0.
            EXPECT_EQ(instance.unread, 0u);
            for (std::size_t b = 0; b < 32; ++b) EXPECT_EQ(instance.bytes[b], planned.bytes[b]);
        }
    }
}

// Fills the fields with consecutive values so that a shifted or swapped field shows up. The words
// are first to first + 11; the bytes keep only the low eight bits, so first = 0x80 gives 0x80 to
// 0x9F and first = 0x500 gives 0x00 to 0x1F.
PlacementInstance placementTestInstance(const std::string& name, std::uint32_t first) {
    PlacementInstance instance;
    instance.name = name;
    for (std::uint32_t w = 0; w < 12; ++w) instance.words[w] = first + w;
    for (std::size_t b = 0; b < 32; ++b) instance.bytes[b] = static_cast<std::uint8_t>(first + b);
    return instance;
}

// The six words run from first to first + 5. The instances come by value and are moved into the
// group.
PlacementGroup placementTestGroup(const std::string& name, std::uint32_t first,
                                  std::vector<PlacementInstance> instances) {
    PlacementGroup group;
    group.name = name;
    for (std::uint32_t w = 0; w < 6; ++w) group.words[w] = first + w;
    group.instances = std::move(instances);
    return group;
}

TEST_F(PlacementDataTest, WhatIsWrittenComesBack) {
    struct Case {
        const char* what;
        PlacementFile plan;
    };
    // The bare group takes its name, words and a zero instance count, so the third group is read
    // correctly only if the reader goes straight on to the next name.
    PlacementFile between;  // a group without instances between two with
    between.objects = {
        placementTestGroup("first", 0x100, {placementTestInstance("a", 0x1000)}),
        placementTestGroup("bare", 0x200, {}),
        placementTestGroup("third", 0x300,
                           {placementTestInstance("b", 0x2000), placementTestInstance("", 0x3000)}),
    };
    between.effects = {placementTestGroup("torch", 0x400, {placementTestInstance("fire", 0x80)})};
    PlacementFile effectsOnly;
    // 255 bytes is the longest name the reader accepts, as kNameLimit is 256. Group words from
    // 0xFFFFFFF0 to 0xFFFFFFF5 check that words with the top bit set come through unchanged.
    effectsOnly.effects = {placementTestGroup("", 0xFFFFFFF0u, {}),
                           placementTestGroup(std::string(255, 'n'), 7,
                                              {placementTestInstance(std::string(255, 'i'), 9)})};
    PlacementFile floats;
    floats.objects = {z64test::placementObjectGroup(
        "house", {0, 1, 2, 3, 4, 5},
        {z64test::placementInstance("door", {1.5f, -2.0f, 3.25f}, {0.0f, 1.5707964f, 0.0f},
                                    {2.0f, 2.0f, 2.0f})})};
    // The float case has to stay last: the checks after the loop look at the object that the final
    // read left in placement.
    const Case cases[] = {
        {"two empty lists", PlacementFile{}},
        {"a group without instances between two", between},
        {"effects only, empty and longest names", effectsOnly},
        {"instance words as floats", floats},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VNResourceOpl2& data = read(c.plan);
        expectPlacementList(data.objectGroups(), data.objectGroupCount(), c.plan.objects);
        expectPlacementList(data.effectGroups(), data.effectGroupCount(), c.plan.effects);
    }
    // The float case's words are the bits of the floats.
    const VNResourceOpl2::Instance& door = placement->objectGroups()[0].instances[0];
    // Exact comparison is right here, because the words carry the float bits with no arithmetic in
    // between. Words 0 to 3 are the position, 4 to 7 the rotation and 8 to 11 the scale, so word 5
    // is the second rotation value and word 8 the first scale value.
    EXPECT_EQ(opl2Float(door.words[0]), 1.5f);
    EXPECT_EQ(opl2Float(door.words[2]), 3.25f);
    EXPECT_EQ(opl2Float(door.words[5]), 1.5707964f);
    EXPECT_EQ(opl2Float(door.words[8]), 2.0f);
    // The position is given as three floats, and its fourth word is expected to be zero bits.
    EXPECT_EQ(door.words[3], 0u);
}

// One object group (a 40-byte name, one instance with a 100-byte name) and one effect group:
// object count at 0, the group's name at 8, its words at 48, its instance count at 72, the
// instance's words at 76, its name length at 124, name at 128, bytes at 228, the effect count
// at 260, 300 bytes in all.
PlacementFile placementCutPlan() {
    PlacementFile plan;
    PlacementInstance instance = placementTestInstance(std::string(100, 'i'), 0x500);
    plan.objects = {placementTestGroup(std::string(40, 'g'), 1, {instance})};
    plan.effects = {placementTestGroup("fire", 0x600, {})};
    return plan;
}

TEST_F(PlacementDataTest, AFileEndingEarlyLeavesTheRestZero) {
    PlacementFile plan = placementCutPlan();
    // The cut positions below are offsets into this exact layout, so a change in the file's size
    // has to stop the test here.
    ASSERT_EQ(z64test::placementFile(plan).size(), 300u);

    // Cut in the group's words: two words read, the rest and the counts after them 0.
    plan.cutAt = 56;
    // One group still passes the count check: 52 bytes follow the count and a group needs at least
    // 32. The words at 48 and 52 are whole, and the instance count then reads as 0, which is a
    // valid count, so the read goes on to an effect count of 0.
    const VNResourceOpl2& words = read(plan);
    ASSERT_EQ(words.objectGroups().size(), 1u);
    const VNResourceOpl2::Group& group = words.objectGroups()[0];
    EXPECT_EQ(placementText(group.name), std::string(40, 'g'));
    const std::uint32_t twoWords[6] = {1, 2, 0, 0, 0, 0};
    for (int w = 0; w < 6; ++w) EXPECT_EQ(group.words[w], twoWords[w]) << w;
    EXPECT_EQ(group.instanceCount, 0u);
    EXPECT_TRUE(group.instances.empty());
    EXPECT_EQ(words.effectGroupCount(), 0u);
    EXPECT_TRUE(words.effectGroups().empty());

    // Cut in the instance's name: its words are whole, the name keeps 42 bytes, bytes 0.
    plan.cutAt = 170;
    // The instance count of 1 passes because 94 bytes are left after it and an instance needs at
    // least 84. The name length still says 100, but only the bytes from 128 to 169 exist, so
    // nameLength becomes the 42 bytes copied and not the length in the file.
    const VNResourceOpl2& name = read(plan);
    ASSERT_EQ(name.objectGroups().size(), 1u);
    ASSERT_EQ(name.objectGroups()[0].instances.size(), 1u);
    const VNResourceOpl2::Instance& instance = name.objectGroups()[0].instances[0];
    for (std::uint32_t w = 0; w < 12; ++w) EXPECT_EQ(instance.words[w], 0x500 + w);
    EXPECT_EQ(placementText(instance.name), std::string(42, 'i'));
    EXPECT_EQ(instance.nameLength, 42u);
    for (std::uint8_t b : instance.bytes) EXPECT_EQ(b, 0);
    EXPECT_TRUE(name.effectGroups().empty());

    // Cut before the effect list: the object list is whole, no effect group.
    plan.cutAt = 260;
    // Offset 260 is where the instance's 32 bytes end, so the object list loses nothing and the
    // effect count is read from past the end as 0.
    const VNResourceOpl2& objects = read(plan);
    PlacementFile whole = placementCutPlan();
    expectPlacementList(objects.objectGroups(), objects.objectGroupCount(), whole.objects);
    EXPECT_EQ(objects.effectGroupCount(), 0u);

    // Nothing at all.
    plan.cutAt = 0;
    // Both list counts read as 0 from an empty buffer, so the result is an object with empty
    // lists, not null.
    const VNResourceOpl2& empty = read(plan);
    EXPECT_TRUE(empty.objectGroups().empty());
    EXPECT_TRUE(empty.effectGroups().empty());
}

TEST_F(PlacementDataTest, CountsAndNamesTheBytesCannotHoldEndTheRead) {
    struct Case {
        const char* what;
        // A value of -1 stands for no override. The fields are 64 bits wide so that a forced count
        // of 0xFFFFFFFF stays distinct from -1.
        std::int64_t objectCount = -1, effectCount = -1;
        std::int64_t instanceCount = -1;  // of object group 0
        std::int64_t groupName = -1;      // name length of object group 1
        std::int64_t instanceName = -1;   // name length of instance 1 of object group 0
        std::int64_t cutAt = -1;
        std::size_t objectGroups;      // held afterwards
        std::size_t instancesOfFirst;  // held by object group 0
        std::size_t effectGroups;
    };
    // The limits come from dividing the bytes left by the smallest record. After the instance
    // count 244 bytes are left, and 244 / 84 allows 2 instances. After the effect count 34 are
    // left, and 34 / 32 allows 1 group, so 3 is refused. With the cut at 270 only 22 are left,
    // which allows none, so even the true count of 1 is refused and no partial effect group
    // appears.
    const Case cases[] = {
        {"object count of 2^32 - 1", 0xFFFFFFFF, -1, -1, -1, -1, -1, 0, 0, 0},
        {"object count of 9 (278 bytes hold 8)", 9, -1, -1, -1, -1, -1, 0, 0, 0},
        {"instance count of 2^31 - 1", -1, -1, 0x7FFFFFFF, -1, -1, -1, 1, 0, 0},
        {"group name of 256", -1, -1, -1, 256, -1, -1, 2, 2, 0},
        {"instance name of 2^32 - 16", -1, -1, -1, -1, 0xFFFFFFF0, -1, 1, 2, 0},
        {"effect count past the end", -1, 3, -1, -1, -1, -1, 2, 2, 0},
        {"cut inside the effect group", -1, -1, -1, -1, -1, 270, 2, 2, 0},
    };
    // 282 bytes: g0 (two instances of 86 bytes) from 4, g1 from 210, the effect count at 244.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlacementFile plan;
        plan.objects = {
            placementTestGroup(
                "g0", 0x10,
                {placementTestInstance("i0", 0x100), placementTestInstance("i1", 0x200)}),
            placementTestGroup("g1", 0x20, {}),
        };
        plan.effects = {placementTestGroup("e0", 0x30, {})};
        // The overrides change only what is written into the file. The groups in the plan stay as
        // built, so the bytes really present do not change with a forced count.
        plan.objectCountOverride = c.objectCount;
        plan.effectCountOverride = c.effectCount;
        plan.objects[0].instanceCountOverride = c.instanceCount;
        plan.objects[1].nameLengthOverride = c.groupName;
        plan.objects[0].instances[1].nameLengthOverride = c.instanceName;
        plan.cutAt = c.cutAt;
        const VNResourceOpl2& data = read(plan);
        ASSERT_EQ(data.objectGroups().size(), c.objectGroups);
        // The reader updates its count as it adds a group, before it reads that group's fields, so
        // count and list agree even when the read stops inside a group.
        EXPECT_EQ(data.objectGroupCount(), c.objectGroups);
        EXPECT_EQ(data.effectGroups().size(), c.effectGroups);
        EXPECT_EQ(data.effectGroupCount(), c.effectGroups);
        // A refused object count leaves no group 0 to look at.
        if (c.objectGroups == 0) continue;
        const VNResourceOpl2::Group& first = data.objectGroups()[0];
        EXPECT_EQ(placementText(first.name), "g0");
        // The last of g0's words is 0x10 + 5. It was read before the instance count, so it
        // survives when that count is refused.
        EXPECT_EQ(first.words[5], 0x15u);
        ASSERT_EQ(first.instances.size(), c.instancesOfFirst);
        EXPECT_EQ(first.instanceCount, c.instancesOfFirst);
        // The reader appends the instance and fills its words before it meets the name length, so
        // the entry stays in the list. Its last word is 0x200 + 11 = 0x20B.
        if (c.instanceName >= 0) {
            // The instance with the bad name keeps its words, nothing after them.
            const VNResourceOpl2::Instance& cut = first.instances[1];
            EXPECT_EQ(cut.words[11], 0x20Bu);
            EXPECT_TRUE(cut.name.empty());
            EXPECT_EQ(cut.bytes[0], 0);
        }
        // A group's name is its first field, so a refused length leaves the appended group with
        // its initial values. Its words would otherwise begin at 0x20.
        if (c.groupName >= 0) {
            // The group with the bad name keeps nothing.
            const VNResourceOpl2::Group& cut = data.objectGroups()[1];
            EXPECT_TRUE(cut.name.empty());
            EXPECT_EQ(cut.words[0], 0u);
        }
    }
}

TEST_F(PlacementDataTest, TheObjectComesFromItsAllocatorAndGoesBackOnTheLastRelease) {
    PlacementFile plan = placementCutPlan();
    const std::vector<std::uint8_t> bytes = z64test::placementFile(plan);
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    VNResourceOpl2* data = VNResourceOpl2::create(&stream, &allocator);
    ASSERT_NE(data, nullptr);
    // create hands over one reference, which the caller has to release.
    EXPECT_EQ(data->getRefCount(), 1);
    // One allocation, although the lists hold groups and an instance: their storage comes from the
    // standard-container heap and not from this allocator.
    EXPECT_EQ(allocator.live(), 1);
    EXPECT_EQ(allocator.getTagUsedSize(mgfx::ALLOC_TAG_NEW), allocator.getUsedSize());
    // Only the release that brings the count to 0 may give the memory back, so the allocation must
    // outlast the first of the two.
    data->addRef();
    EXPECT_EQ(data->release(), 1);
    EXPECT_EQ(allocator.live(), 1);
    EXPECT_EQ(data->release(), 0);
    EXPECT_EQ(allocator.live(), 0);

    // No stream: two empty lists. Failed memory: nothing.
    data = VNResourceOpl2::create(nullptr, &allocator);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->objectGroups().empty());
    EXPECT_TRUE(data->effectGroups().empty());
    EXPECT_EQ(data->release(), 0);
    // Makes the next request fail, which is the one for the object itself. create then returns
    // null before it touches the stream.
    allocator.failAt(allocator.requests());
    stream.setPosition(0);
    EXPECT_EQ(VNResourceOpl2::create(&stream, &allocator), nullptr);
    EXPECT_EQ(allocator.live(), 0);
}

// The terrain-shader loader of the stage package test: a file that begins with the compiled
// shader tag gives an object of its bytes, any other nothing.
class PlacementStageShader : public mgfx::CResource {
public:
    explicit PlacementStageShader(std::string text) : bytes(std::move(text)) {}
    // Matches the plain new in the loader below; this object does not come from the allocator the
    // loader is given.
    void onFinalRelease() override { delete this; }
    std::string bytes;
};

// Reads to the end of the stream it is handed, so the length of the result shows how much of the
// package the entry's stream covers. Returning null is how it refuses the data. The context and
// allocator arguments are not used.
mgfx::CResource* placementStageShaderLoad(void*, mgfx::IInputStream* stream,
                                          mgfx::IMemoryAllocator*) {
    std::string bytes;
    std::uint8_t b = 0;
    while (stream->readByte(b) == 1) bytes.push_back(static_cast<char>(b));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Text shorter than the tag fails it as well.
    if (bytes.rfind("BRSZ", 0) != 0) return nullptr;
    auto* shader = new PlacementStageShader(bytes);
    // The reference added here belongs to the caller.
    shader->addRef();
    return shader;
}
// Kept at namespace scope because the service is given its address, and getTerrainShaderLoader
// returns that same pointer.
constexpr VNTerrainShaderLoader kPlacementStageShaders{&placementStageShaderLoad};

using PlacementStagePackage = resource_test::ResourceServiceTest;

TEST_F(PlacementStagePackage, EntryFourIsThePlacementDataAndEntryOneTheTerrainShader) {
    // Has to be set before the packages are requested, since the loader is used while their
    // entries are built.
    setTerrainShaderLoader(&kPlacementStageShaders);
    EXPECT_EQ(getTerrainShaderLoader(), &kPlacementStageShaders);
    PlacementFile plan;
    plan.objects = {placementTestGroup("house", 0, {placementTestInstance("houseA", 0x40)})};
    plan.effects = {placementTestGroup("torch", 0x50, {placementTestInstance("TorchA", 0x60)})};
    const std::vector<std::uint8_t> placementBytes = z64test::placementFile(plan);
    for (const char* shaderBytes : {"BRSZ shader", "ZSRB shader"}) {
        // The first shader letter goes into the names, giving st_B_ and st_Z_, so the two rounds
        // use different files and entries.
        const std::string prefix = std::string("st_") + shaderBytes[0] + "_";
        std::vector<z64test::ResourceItem> items;
        for (int i = 0; i < 7; ++i)
            items.push_back({prefix + std::to_string(i), {'e', static_cast<std::uint8_t>(i)}});
        items[0].data.clear();  // no terrain
        // Both shader texts are 11 characters long; the terminating zero is left out.
        items[1].data.assign(shaderBytes, shaderBytes + 11);
        items[4].data = placementBytes;
        const std::string file = "Field/" + prefix + "/" + prefix + ".vantor.gz";
        writeResource(file, z64test::resourceChunkStream(z64test::resourceArchive(items, 2)));
        VNResourceHandle* package = requestPackage(file.c_str(), 1);
        ASSERT_NE(package, nullptr);
        // The sub-handles are looked at only after wait has reported the package as loaded. A
        // shader entry that the loader refuses does not make the package fail.
        ASSERT_EQ(package->wait(), RESOURCE_LOADED);
        ASSERT_EQ(package->subHandles().size(), 7u);
        EXPECT_EQ(package->subHandles()[0], nullptr);

        // Entry 1: the loader's shader, or registered without an object.
        VNResourceHandle* shaderEntry = package->subHandles()[1];
        ASSERT_NE(shaderEntry, nullptr);
        EXPECT_EQ(shaderEntry->name(), prefix + "1");
        // The cast gives null both for an entry without an object and for one of another type; the
        // second round therefore checks get() itself.
        auto* shader = dynamic_cast<PlacementStageShader*>(shaderEntry->get());
        if (shaderBytes[0] == 'B') {
            ASSERT_NE(shader, nullptr);
            EXPECT_EQ(shader->bytes, shaderBytes);  // exactly its entry's bytes
        } else {
            EXPECT_EQ(shaderEntry->get(), nullptr);
        }

        // Entry 4: the placement data as written.
        ASSERT_NE(package->subHandles()[4], nullptr);
        const auto* data = dynamic_cast<VNResourceOpl2*>(package->subHandles()[4]->get());
        ASSERT_NE(data, nullptr);
        expectPlacementList(data->objectGroups(), data->objectGroupCount(), plan.objects);
        expectPlacementList(data->effectGroups(), data->effectGroupCount(), plan.effects);
        // This was the only reference to the package, so it is gone before the next round starts.
        EXPECT_EQ(package->release(), 0);
    }
    // The loader setting outlives the test body, so it is cleared here, both for the last case and
    // for the tests that run afterwards.
    setTerrainShaderLoader(nullptr);
    // Without a loader entry 1 builds nothing.
    std::vector<z64test::ResourceItem> items(2);
    items[0] = {"nl_0", {}};
    // These bytes begin with the tag the test loader accepts, so the missing object can only come
    // from there being no loader.
    items[1] = {"nl_1", {'B', 'R', 'S', 'Z'}};
    writeResource("Field/nl/nl.vantor", z64test::resourceArchive(items, 2));
    VNResourceHandle* package = requestPackage("Field/nl/nl.vantor", 1);
    ASSERT_EQ(package->wait(), RESOURCE_LOADED);
    ASSERT_GE(package->subHandles().size(), 2u);
    ASSERT_NE(package->subHandles()[1], nullptr);
    EXPECT_EQ(package->subHandles()[1]->get(), nullptr);
    EXPECT_EQ(package->release(), 0);
    // With the packages released, no handle may be left registered in the service.
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

}  // namespace
}  // namespace vantor
