// The cloth-extension settings: character folders keyed by their base, parameter sets named by
// their files, reset powers by cloth number and particle, motion assignments, and the answers of
// load for missing and damaged files.
#include "gfx/cloth/chara/skin_cloth_extension_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"
#include "testing/known_answer.h"

namespace {

class SkinClothCoreTest : public z64test::RootFolderTest {
protected:
    void writeCloth(const std::string& name, const std::string& text) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        // Appended in steps: an optimised GCC 12 misreads the one-expression concatenation.
        std::string path = SkinClothExtensionCore::kFolder;
        path += '/';
        path += name;
        z64test::writeHostFile(folder, path,
                               std::vector<std::uint8_t>(bytes, bytes + text.size()));
    }
    static std::set<std::string> setNames(const SkinClothCharacter& character) {
        std::set<std::string> names;
        for (const auto& set : character.paramSets) names.insert(set->name);
        return names;
    }
    static const SkinClothParamSet* setNamed(const SkinClothCharacter& character,
                                             const std::string& fileName) {
        for (const auto& set : character.paramSets)
            if (set->fileName == fileName) return set.get();
        return nullptr;
    }

    const std::int32_t pc = vantor::charaBaseTagToIndex("CHARA_BASE_PC00A");
    const std::int32_t wait = vantor::motionTagToIndex("MOTION_WAIT");
    const std::int32_t run = vantor::motionTagToIndex("MOTION_RUN");
};

TEST_F(SkinClothCoreTest, FoldersFilesPowersAndAssignmentsLoad) {
    ASSERT_GE(pc, 0);
    ASSERT_GE(wait, 0);
    ASSERT_GE(run, 0);
    writeCloth("PC00A/soft.xml",
               "<root><row cloth_obj_no=\"2\" reset_power=\"0.5\" cv_00=\"7\" cv_01=\"3\"/>"
               "<row cloth_obj_no=\"0\" reset_power=\"0.25\" cv_00=\"1\" cv_05=\"1\"/>"
               "<row cloth_obj_no=\"0\" reset_power=\"0.75\" cv_03=\"1\" cv_04=\"3\"/>"
               "<row reset_power=\"9\" cv_00=\"0\"/>"
               "<row cloth_obj_no=\"64\" reset_power=\"9\" cv_00=\"0\"/>"
               "<row cloth_obj_no=\"1\" reset_power=\"9\" cv_00=\"4096\"/></root>");
    writeCloth("PC00A/hard.alt.xml", "<root><row cloth_obj_no=\"1\" reset_power=\"2\"/></root>");
    writeCloth("PC00A/notes.xml.bak", "<root/>");
    writeCloth("PC00A/assign2.xml", "<root/>");
    writeCloth("PC00A/readme.txt", "<root/>");
    writeCloth("PC00A/assign.xml",
               "<root><a motion_tag=\"WAIT\" ref_param_set=\"soft\"/>"
               "<a motion_tag=\"RUN\" ref_param_set=\"soft\"/>"
               "<a motion_tag=\"RUN\" ref_param_set=\"hard\"/>"
               "<a motion_tag=\"JUMP\" ref_param_set=\"missing\"/>"
               "<a motion_tag=\"NO_SUCH_MOTION\" ref_param_set=\"notes\"/></root>");
    writeCloth("Nobody/x.xml", "<root/>");
    writeCloth("loose.xml", "<root/>");

    SkinClothExtensionCore core;
    EXPECT_EQ(SkinClothExtensionCore::instance(), &core);
    ASSERT_TRUE(core.load());
    EXPECT_EQ(core.characterCount(), 2u);
    ASSERT_NE(core.character(-1), nullptr);
    EXPECT_EQ(setNames(*core.character(-1)), (std::set<std::string>{"x"}));

    const SkinClothCharacter* character = core.character(pc);
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->folder, "Saves/chara/SkinClothExtension/PC00A");
    // "assign.xml" is no parameter set; a name holding ".xml" anywhere is one.
    EXPECT_EQ(setNames(*character), (std::set<std::string>{"soft", "hard", "notes", "assign2"}));

    const SkinClothParamSet* soft = setNamed(*character, "soft.xml");
    ASSERT_NE(soft, nullptr);
    // The later of two rows naming a particle wins. Rows without a cloth number, or past the
    // largest cloth number or particle, are skipped.
    ASSERT_EQ(soft->resetPowers.size(), 3u);
    EXPECT_EQ(soft->resetPowers[0], (std::vector<float>{0.0f, 0.75f, 0.0f, 0.75f}));
    EXPECT_TRUE(soft->resetPowers[1].empty());
    EXPECT_EQ(soft->resetPowers[2],
              (std::vector<float>{0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f}));

    // A later row for a motion replaces an earlier one; a missing set is ignored; an unknown
    // motion goes under -1.
    ASSERT_EQ(character->motions.size(), 3u);
    EXPECT_EQ(character->motions.at(wait), soft);
    EXPECT_EQ(character->motions.at(run), setNamed(*character, "hard.alt.xml"));
    EXPECT_EQ(character->motions.at(-1), setNamed(*character, "notes.xml.bak"));

    // A second load starts afresh.
    std::filesystem::remove_all(folder / SkinClothExtensionCore::kFolder / "Nobody");
    ASSERT_TRUE(core.load());
    EXPECT_EQ(core.characterCount(), 1u);
    EXPECT_EQ(core.character(-1), nullptr);
}

TEST_F(SkinClothCoreTest, MissingAndDamagedFilesAnswerFalseAndKeepWhatRead) {
    SkinClothExtensionCore core;
    // No folder: nothing to read, and no characters.
    EXPECT_FALSE(core.load());
    EXPECT_EQ(core.characterCount(), 0u);

    // No "assign.xml": the sets load and no motion is assigned.
    writeCloth("PC00A/soft.xml",
               "<root><row cloth_obj_no=\"0\" cv_00=\"0\" reset_power=\"1\"/></root>");
    ASSERT_TRUE(core.load());
    ASSERT_NE(core.character(pc), nullptr);
    EXPECT_TRUE(core.character(pc)->motions.empty());
    EXPECT_EQ(core.character(pc)->paramSets.size(), 1u);

    // A damaged "assign.xml", and a damaged parameter set that stays without powers.
    writeCloth("PC00A/assign.xml", "<root><a motion_tag=");
    EXPECT_FALSE(core.load());
    writeCloth("PC00A/assign.xml",
               "<root><a motion_tag=\"WAIT\" ref_param_set=\"broken\"/></root>");
    writeCloth("PC00A/broken.xml", "<root><row cloth_obj_no=");
    EXPECT_FALSE(core.load());
    const SkinClothCharacter* character = core.character(pc);
    ASSERT_NE(character, nullptr);
    const SkinClothParamSet* broken = setNamed(*character, "broken.xml");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->resetPowers.empty());
    EXPECT_EQ(character->motions.at(wait), broken);
}

TEST_F(SkinClothCoreTest, TheSampleDataLoads) {
    namespace fs = std::filesystem;
    const fs::path source = z64test::sourceRoot() / "sample-data";
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(source / SkinClothExtensionCore::kFolder)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), source);
        fs::create_directories((folder / relative).parent_path());
        fs::copy_file(entry.path(), folder / relative);
    }
    SkinClothExtensionCore core;
    ASSERT_TRUE(core.load());
    const SkinClothCharacter* character = core.character(pc);
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(character->paramSets.size(), 1u);
    const SkinClothParamSet* soft = character->paramSets[0].get();
    EXPECT_EQ(soft->name, "soft");
    ASSERT_EQ(soft->resetPowers.size(), 1u);
    EXPECT_EQ(soft->resetPowers[0],
              (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(character->motions.at(wait), soft);
    EXPECT_EQ(character->motions.at(run), soft);
}

}  // namespace
