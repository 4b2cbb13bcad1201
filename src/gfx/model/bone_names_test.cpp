// Bone lookups by exact name.
#include "gfx/model/bone_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "system/files/resource_objects.h"
#include "system/mgfx/streams.h"
#include "testing/engine_heaps.h"

namespace bone_names_test {

// A table of the names in order (index = position), read as the character's extra data is.
vantor::VNResourceOid* makeBoneTable(const std::vector<std::string>& names) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& name : names) {
        bytes.push_back(static_cast<std::uint8_t>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
    bytes.push_back(255);
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    return vantor::VNResourceOid::create(&stream, nullptr);
}

TEST(BoneNames, FindsOnlyExactNamesAndLeavesTheTableAlone) {
    z64test::ScopedEngineHeaps heaps(1u << 20);
    vantor::VNResourceOid* table = makeBoneTable({"J_0_Trans", "B_0_Head", "B_0_Head2", "C_3_L"});
    ASSERT_NE(table, nullptr);
    struct Case {
        const char* name;
        std::int32_t index;
    };
    const Case cases[] = {
        {"B_0_Head", 1},  {"B_0_Head2", 2}, {"C_3_L", 3},
        {"J_0_Trans", 0}, {"B_0_Hea", 0},  // a part of a name is no match
        {"Missing", 0},   {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(findBoneIndex(table, c.name), c.index) << c.name;
    EXPECT_EQ(table->size(), 4u);  // no name was added by a miss
    EXPECT_EQ(findBoneIndex(nullptr, "B_0_Head"), 0);
    table->release();
}

}  // namespace bone_names_test
