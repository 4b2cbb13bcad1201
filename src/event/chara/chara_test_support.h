// Test fixture of the game character: the resource service over a temporary folder with the
// engine heaps, the character data tables emptied around each test, a model row with a motion
// folder, a Chara over an in-memory model (named bones and parts) and motion packages whose
// clips are named FileHead + "_" + the motion column, registered at the path the Chara asks for.
// Curve numbers name easing kinds (no stored curves, base 0).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "gfx/model/motion_data.h"
#include "scene/chara/chara_test_support.h"
#include "scene/curve/curve_file.h"
#include "testing/motion_file_writer.h"

namespace chara_event_test {

inline constexpr std::int32_t kTestChara = 5;
inline constexpr std::int32_t kTestModel = 3;
// Bones of the test model in index order: the root, the look bone, the two face-look bones.
inline const std::vector<std::string> kTestBoneNames = {"J_0_Trans", "B_0_Head", "C_3_L_FaceLook",
                                                        "C_3_R_FaceLook"};

class CharaEventTest : public vantor::chara_test::CharaResourceTest {
protected:
    void SetUp() override {
        CharaResourceTest::SetUp();
        if (HasFatalFailure()) return;
        CharaDataTable::destroy();
        // No stored curves and easing base 0: curve number k is easing k over the factor.
        vantor::loadCurveDocument(nullptr, 0);
        vantor::releaseCurveFile();
    }
    void TearDown() override {
        vantor::releaseCurveFile();
        charas.clear();  // before the resource service stops
        for (vantor::VNResourceHandle* handle : held) handle->release();
        held.clear();
        CharaDataTable::destroy();
        CharaResourceTest::TearDown();
    }

    // The model's CharaBase.xml row with a folder and a file head ("chr/c003", "c003").
    static CharaBaseRow& baseRow(std::int32_t modelId = kTestModel) {
        CharaBaseRow& row = CharaDataTable::instance()->baseRows[modelId];
        if (row.fileHead.empty()) {
            row.directory = "chr/c00" + std::to_string(modelId);
            row.fileHead = "c00" + std::to_string(modelId);
        }
        return row;
    }
    // Names the motion's column of the model row.
    static void setMotionColumn(std::int32_t motion, const std::string& column,
                                std::int32_t modelId = kTestModel) {
        baseRow(modelId).motionFiles[motion] = column;
    }
    // The division list of the model's motion (25 entries, all (0, 0, off) until set).
    static CharaMotionDivList& divisions(std::int32_t motion, std::int32_t modelId = kTestModel) {
        CharaDataTable* table = CharaDataTable::instance();
        CharaMotionDivList& list = table->divs[modelId][motion];
        table->baseRows[modelId].divs[motion] = list;
        return list;
    }

    // A Chara owned by the fixture, without a model object.
    Chara* makeChara(std::int32_t charaId = kTestChara, std::int32_t modelId = kTestModel) {
        charas.push_back(std::make_unique<Chara>(charaId));
        Chara* chara = charas.back().get();
        chara->modelId = modelId;
        return chara;
    }
    // Gives the Chara a model with the named bones (each one unit up from its parent) and one
    // part per name, then runs its first update.
    void bindModel(Chara& chara, const std::vector<std::string>& partNames = {}) {
        vantor::chara_test::CharaModelSpec spec;
        spec.bones = spec.nodes = static_cast<std::uint16_t>(kTestBoneNames.size());
        spec.paletteLists = {spec.bones};
        const std::string name = "chr/model" + std::to_string(serial++);
        std::vector<vantor::VNResourceHandle*> items;
        items.push_back(modelHandle(name + "/body", spec));
        items.push_back(textureSetHandle(name + "/tex"));
        items.push_back(extraHandle(name + "/extra", kTestBoneNames));
        for (const std::string& part : partNames)
            items.push_back(modelHandle(name + "/" + part, spec));
        items.push_back(faceHandle(name + "/face", 2));
        vantor::CharacterResourceSet set;
        set.package = package(name, std::move(items));
        chara.createModelObject(set);
        chara.update(nullptr);
    }

    // The package of motion m of the model at Directory/FileHead/clip.vantor.gz, holding one clip
    // of that name lasting the given seconds. The fixture keeps one reference.
    vantor::VNResourceHandle* motionPackage(std::int32_t motion, float seconds,
                                            std::int32_t modelId = kTestModel) {
        const CharaBaseRow& row = baseRow(modelId);
        const std::string clip = row.fileHead + "_" + row.motionFiles[motion];
        vantor::VNResourceHandle* item =
            vantor::registerResource(clip.c_str(), clipData(seconds), 0);
        vantor::VNResourceHandle* pack = package(packagePath(motion, modelId), {item});
        held.push_back(pack);
        return pack;
    }
    static std::string packagePath(std::int32_t motion, std::int32_t modelId = kTestModel) {
        const CharaBaseRow& row = baseRow(modelId);
        return row.directory + "/" + row.fileHead + "/" + row.fileHead + "_" +
               row.motionFiles[motion] + ".vantor.gz";
    }
    // A body clip of one bone lasting the given seconds (one reference).
    static mgfx::CMotionData* clipData(float seconds) {
        z64test::MotionFilePlan plan;
        plan.duration = seconds;
        plan.flags = 0x21;  // time in seconds
        plan.groups.resize(1);
        plan.groups[0].channels.push_back(
            {0, 4, z64test::constantMotionCurves({0, 0, 0, 1, 0, 0, 0}, seconds + 1.0f)});
        const std::vector<std::uint8_t> bytes = z64test::motionFile(plan);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        return mgfx::loadMotionData(&stream, nullptr);
    }

    std::vector<std::unique_ptr<Chara>> charas;
    std::vector<vantor::VNResourceHandle*> held;
    int serial = 0;
};

}  // namespace chara_event_test
