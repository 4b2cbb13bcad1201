// The provisional models behind doll making's answers to the character tables, as the installed
// services give them: doll bodies, the costume-change entries and their selected costumes.
#include "dollmake/costume/costume_models.h"

#include <gtest/gtest.h>

#include "dollmake/costume/costume_event_services.h"
#include "save/image/system_data.h"

namespace costume_models_test {

class CostumeModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = systemDataRecord();
        clearCostumeModels();
    }
    void TearDown() override {
        clearCostumeModels();
        systemDataRecord() = m_saved;
    }

private:
    SystemDataRecord m_saved{};
};

TEST_F(CostumeModelsTest, TheNeutralAndTheUnsetServicesAnswerNothing) {
    EventDollMakeServices neutral;
    for (EventDollMakeServices* services :
         {&neutral, static_cast<EventDollMakeServices*>(&costumeEventServices())}) {
        EXPECT_FALSE(services->isDollBodyModel(0));
        EXPECT_FALSE(services->isDollBodyModel(-1));
        EXPECT_EQ(services->currentDollBodyCharaBase(), -1);
        EXPECT_EQ(services->costumeEntryOfModel(0), -1);
        EXPECT_EQ(services->costumeEntryOfModel(-1), -1);
        EXPECT_EQ(services->selectedCostumeModel(0), -1);
    }
}

TEST_F(CostumeModelsTest, DollBodiesAndCostumesAnswerThroughTheServices) {
    setDollBodyModel(0, 300);
    setDollBodyModel(1, 301);
    setDollBodyModel(kDollBodyModelCount, 302);  // no such body
    EventDollMakeServices& services = costumeEventServices();
    EXPECT_TRUE(services.isDollBodyModel(300));
    EXPECT_TRUE(services.isDollBodyModel(301));
    EXPECT_FALSE(services.isDollBodyModel(302));
    EXPECT_EQ(services.currentDollBodyCharaBase(), -1);
    setCurrentDollBody(1);
    EXPECT_EQ(services.currentDollBodyCharaBase(), 301);
    setCurrentDollBody(2);  // a body without a model
    EXPECT_EQ(services.currentDollBodyCharaBase(), -1);
    setCurrentDollBody(9);
    EXPECT_EQ(services.currentDollBodyCharaBase(), -1);

    // Entry 1's character has model 40; its slot holds costume 2, whose model is 44.
    setCostumeEntryModel(1, 40);
    setCostumeEntryModel(3, 41);  // no such entry
    setCostumeModel(2, 44);
    EXPECT_EQ(services.costumeEntryOfModel(40), 1);
    EXPECT_EQ(services.costumeEntryOfModel(41), -1);
    services.setCostumeOfSlot(1, 2);
    EXPECT_EQ(services.selectedCostumeModel(1), 44);
    services.setCostumeOfSlot(1, 3);  // a costume without a model
    EXPECT_EQ(services.selectedCostumeModel(1), -1);
    EXPECT_EQ(services.selectedCostumeModel(-1), -1);
    EXPECT_EQ(services.selectedCostumeModel(kCostumeChangeEntryCount), -1);
    EXPECT_EQ(costumeModel(kCostumeModelCount), -1);
}

}  // namespace costume_models_test
