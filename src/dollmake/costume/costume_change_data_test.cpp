// The costume change's working copy: made once, loaded from what the system data says is worn.
#include "dollmake/costume/costume_change_data.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "save/image/system_data.h"
#include "save/image/system_data_services.h"

namespace {

// Character 0 wears slot 0, as the costume tables say.
class CostumeChangeSlots : public SystemDataServices {
public:
    std::int32_t costumeSlotOf(std::int32_t character) override { return character == 0 ? 0 : -1; }
};

class CostumeChangeDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        setSystemDataServices(&slots);
        CostumeChangeData::destroy();
    }
    void TearDown() override {
        CostumeChangeData::destroy();
        setSlotCostume(0, 0);
        setSlotAccHead(0, 0);
        setSlotAccFace(0, 0);
        setSystemDataServices(nullptr);
    }
    CostumeChangeSlots slots;
};

TEST_F(CostumeChangeDataTest, LoadingTakesTheWornChoiceIntoBothCopies) {
    EXPECT_EQ(CostumeChangeData::existing(), nullptr);
    CostumeChangeData* early = CostumeChangeData::instance();  // reached before the load
    ASSERT_NE(early, nullptr);
    setSlotCostume(0, 2);
    setSlotAccHead(0, 1);
    setSlotAccFace(0, 3);

    ASSERT_TRUE(loadCostumeState());
    CostumeChangeData* data = CostumeChangeData::existing();
    EXPECT_EQ(data, early);
    for (const CostumeChoice* choice : {&data->saved(), &data->edited()}) {
        EXPECT_EQ(choice->clothes, 2);
        EXPECT_EQ(choice->head, 1);
        EXPECT_EQ(choice->face, 3);
    }
    // A later load reads the system data again.
    setSlotCostume(0, 1);
    ASSERT_TRUE(loadCostumeState());
    EXPECT_EQ(data->saved().clothes, 1);
    EXPECT_EQ(data->edited().clothes, 1);
}

}  // namespace
