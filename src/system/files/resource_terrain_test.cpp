// Tests of the terrain kinds of the resource service: single terrain requests and the field-stage
// package's terrain entry, over a scripted terrain loader.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service_test_support.h"
#include "testing/resource_archive_writer.h"

namespace vantor::resource_terrain_test {

// What the scripted loader built: the kind it was asked for and every byte it was handed.
class ScriptedTerrain : public mgfx::CResource {
public:
    // The count goes up here and down in the destructor, so a terrain that is leaked or released
    // twice shows as a nonzero live count at the end of a test.
    ScriptedTerrain(char kind, std::string bytes) : kind(kind), bytes(std::move(bytes)) { ++live; }
    ~ScriptedTerrain() override { --live; }
    // Terrains are created with new in scriptedTerrainLoad, so the last release has to delete
    // them.
    void onFinalRelease() override { delete this; }
    char kind;
    std::string bytes;
    // Atomic because terrains are built on the loading channels' threads while the test's thread
    // reads the count.
    static inline std::atomic<int> live{0};
};

// Accepts only files beginning with its own tag, as the terrain readers do.
mgfx::CResource* scriptedTerrainLoad(char kind, const char* tag, mgfx::IInputStream* stream) {
    // The stream is read to its end before the tag is looked at, so the tests can compare the
    // exact bytes handed over, tag included.
    std::string bytes;
    std::uint8_t b = 0;
    while (stream->readByte(b) == 1) bytes.push_back(static_cast<char>(b));
    // rfind with position 0 matches at the very start and nowhere else. Input shorter than the tag
    // fails too: "NQG" against "NQGM" gives npos, and so does an empty file.
    if (bytes.rfind(tag, 0) != 0) return nullptr;
    auto* terrain = new ScriptedTerrain(kind, bytes);
    // The reference taken here goes to the caller along with the pointer, as readAll does for its
    // TestObject.
    terrain->addRef();
    return terrain;
}

mgfx::CResource* scriptedBlendMap(void*, mgfx::IInputStream* stream, mgfx::IMemoryAllocator*) {
    return scriptedTerrainLoad('B', "NQGM", stream);
}

mgfx::CResource* scriptedCover(void*, mgfx::IInputStream* stream, mgfx::IMemoryAllocator*) {
    return scriptedTerrainLoad('C', "DQGM", stream);
}

// The order decides which function serves which kind: blend-map first, cover second. The two
// functions differ in kind letter and tag, so a swapped call fails the tag check.
constexpr VNTerrainLoader kScriptedTerrains{&scriptedBlendMap, &scriptedCover};

// Puts the scripted loader into the running service for the length of one test and checks that no
// terrain outlives the service.
class ResourceTerrain : public resource_test::ResourceServiceTest {
protected:
    void SetUp() override {
        ResourceServiceTest::SetUp();
        ScriptedTerrain::live = 0;
        setTerrainLoader(&kScriptedTerrains);
    }
    void TearDown() override {
        // The loader is taken out before the base class stops the service. The live count is read
        // after that shutdown, when the service has had its chance to drop what it still held.
        setTerrainLoader(nullptr);
        ResourceServiceTest::TearDown();
        EXPECT_EQ(ScriptedTerrain::live.load(), 0);
    }
};

TEST_F(ResourceTerrain, RequestsLoadTheirOwnKindAndFailOtherwise) {
    EXPECT_EQ(getTerrainLoader(), &kScriptedTerrains);
    struct Case {
        const char* what;
        // A function pointer carries no default arguments, so the loop passes the third argument
        // explicitly, while the direct requestTerrain call further down leaves it out.
        VNResourceHandle* (*request)(const char*, int, std::int32_t);
        std::string file;
        char kind;  // 0: the load fails
    };
    const std::string blendMap = std::string("NQGM0260") + std::string(40, '\x5A');
    const std::string cover = std::string("DQGM0010") + std::string(24, '\x33');
    // Two matching files, the same two files swapped between the kinds, then a foreign tag and an
    // empty file. The swapped pair shows that a request does not fall back to the other kind's
    // reader.
    const std::vector<Case> cases = {
        {"blend-map", &requestTerrain, blendMap, 'B'},
        {"cover", &requestCoverTerrain, cover, 'C'},
        {"cover file as blend-map", &requestTerrain, cover, 0},
        {"blend-map file as cover", &requestCoverTerrain, blendMap, 0},
        {"not a terrain", &requestTerrain, "MQGN", 0},
        {"empty file", &requestCoverTerrain, "", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name for each case keeps its result independent of what an earlier request
        // loaded.
        const std::string name = "terrain" + std::to_string(n++) + ".bin";
        writeResource(name, c.file);
        VNResourceHandle* h = c.request(name.c_str(), 1, 0);
        ASSERT_NE(h, nullptr);
        // A refused file still yields a handle; the failure appears in the state after waiting,
        // with no object attached.
        if (c.kind == 0) {
            EXPECT_EQ(h->wait(), RESOURCE_FAILED);
            EXPECT_EQ(h->get(), nullptr);
        } else {
            ASSERT_EQ(h->wait(), RESOURCE_LOADED);
            const auto* terrain = dynamic_cast<ScriptedTerrain*>(h->get());
            ASSERT_NE(terrain, nullptr);
            EXPECT_EQ(terrain->kind, c.kind);
            EXPECT_EQ(terrain->bytes, c.file);
        }
        // Zero means this was the last reference, so the test holds the handle alone once loading
        // has finished.
        EXPECT_EQ(h->release(), 0);
    }
    // Without a loader both kinds fail.
    setTerrainLoader(nullptr);
    // The same bytes loaded in the first case, so the missing loader is what makes this request
    // fail.
    writeResource("late.bin", blendMap);
    VNResourceHandle* h = requestTerrain("late.bin", 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->wait(), RESOURCE_FAILED);
    EXPECT_EQ(h->release(), 0);
    EXPECT_EQ(ScriptedTerrain::live.load(), 0);
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

TEST_F(ResourceTerrain, StagePackageTerrainEntryFollowsItsTag) {
    struct Case {
        const char* what;
        std::string entry;
        char kind;  // 0: registered without an object
    };
    // The entries are 308, 13, 4, 8 and 3 bytes long. Short and odd lengths matter because the tag
    // has to be looked at before a reader is chosen, and the entries behind must still be found.
    const std::vector<Case> cases = {
        {"blend-map", std::string("NQGM0260") + std::string(300, '\x11'), 'B'},
        {"cover", std::string("DQGM0010") + std::string(5, '\x22'), 'C'},
        {"tag only", "NQGM", 'B'},
        {"unknown tag", "XQGM0260", 0},
        {"shorter than a tag", "NQG", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string prefix = "tp" + std::to_string(n++) + "_";
        std::vector<z64test::ResourceItem> items;
        items.push_back({prefix + "0", std::vector<std::uint8_t>(c.entry.begin(), c.entry.end())});
        // Entries 1 to 6 hold 'e' and their own index, so an entry read from the wrong place is
        // recognisable by its second byte.
        for (int i = 1; i < 7; ++i) {
            items.push_back({prefix + std::to_string(i), {'e', static_cast<std::uint8_t>(i)}});
        }
        items[1].data.clear();  // no terrain shader
        const std::string file = "Field/" + prefix + "/" + prefix + ".vantor";
        writeResource(file, z64test::resourceArchive(items, 2));
        VNResourceHandle* package = requestPackage(file.c_str(), 1);
        ASSERT_NE(package, nullptr);
        // The package counts as loaded even when its terrain tag is unknown or cut short; the
        // entry then has a handle and a name but no object.
        ASSERT_EQ(package->wait(), RESOURCE_LOADED);
        ASSERT_EQ(package->subHandles().size(), 7u);
        VNResourceHandle* entry = package->subHandles()[0];
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name(), prefix + "0");
        // The cast gives null for a null object, so it can stand before the branch on the expected
        // kind.
        const auto* terrain = dynamic_cast<ScriptedTerrain*>(entry->get());
        if (c.kind == 0) {
            EXPECT_EQ(entry->get(), nullptr);
        } else {
            ASSERT_NE(terrain, nullptr);
            EXPECT_EQ(terrain->kind, c.kind);
            EXPECT_EQ(terrain->bytes, c.entry);  // the tag handed back, then exactly the entry
        }
        // The entries behind it are read where they begin.
        ASSERT_NE(package->subHandles()[6], nullptr);
        const auto* data = dynamic_cast<VNResourceData*>(package->subHandles()[6]->get());
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->size(), 2u);
        EXPECT_EQ(data->data()[0], 'e');
        EXPECT_EQ(data->data()[1], 6);
        // The sub-handles are not released one by one here. The empty map after the loop shows
        // that they went with their package.
        EXPECT_EQ(package->release(), 0);
    }
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

}  // namespace vantor::resource_terrain_test
