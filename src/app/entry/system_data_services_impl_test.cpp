// The system data's defaults and costume slots from doll making's costume tables.
#include "app/entry/system_data_services_impl.h"

#include <gtest/gtest.h>

#include "save/image/system_data.h"

namespace {

TEST(SystemDataServicesImplTest, TheDefaultsFollowTheCostumeTables) {
    {
        ScopedSystemDataServices services;
        EXPECT_TRUE(systemDataServicesInstalled());
        setSystemDataDefaults();
        EXPECT_EQ(getCostumeFlag(0), 1);
        EXPECT_EQ(getCostumeFlag(1), 0);
        EXPECT_EQ(getCostumeFlag(2), 0);
        EXPECT_EQ(getAccHeadFlag(0), 1);
        EXPECT_EQ(getAccFaceFlag(0), 1);
        EXPECT_EQ(systemDataRecord().party[0], 1);

        // Character 0 has the one slot; others have none.
        setCurrentCostume(0, 2);
        EXPECT_EQ(getSlotCostume(0), 2);
        EXPECT_EQ(getCurrentCostume(1), 0);
        setCurrentCostume(1, 3);
        EXPECT_EQ(getSlotCostume(0), 2);
    }
    EXPECT_FALSE(systemDataServicesInstalled());
    setSystemDataDefaults();
    EXPECT_EQ(getCostumeFlag(0), 0);
}

}  // namespace
