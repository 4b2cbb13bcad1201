// Start-up step 0: the shader list and the character shader parameter textures, held and bound
// under their rows' names to the shaders 0 to 27; at most 16; once; its failures, each of which
// still publishes the step's end.
#include "app/framework/chara_shader_params.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/framework/chara_shader_params_test_support.h"
#include "system/files/resource_service.h"
#include "system/files/resource_service_internal.h"
#include "testing/known_answer.h"

namespace vantor::chara_shader_test {
namespace {

// Keeps the order of the rows, so texture entry i of a written shader carries the name of row i,
// which the binding checks rely on.
std::vector<std::string> rowNames(const ParamRows& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.first);
    return names;
}

TEST_F(CharaShaderParamsTest, TheTexturesAreHeldAndBoundUnderTheirNamesToShadersZeroToTwentySeven) {
    const ParamRows rows = rowsWithTextures(3);
    writeParams(rows);
    std::vector<std::string> names = rowNames(rows);
    // This name becomes texture entry 3 of each shader, after the three rows' entries 0 to 2, and
    // has to stay unbound.
    names.push_back("notARow");
    // Shaders 0 and 7 lie inside the bound range 0 to 27. Shader 42 declares the same names but
    // lies past it, so its entries must stay null.
    writeShaderList({0, 7, 42}, names);

    EXPECT_FALSE(charaShaderParamsEnded());
    ASSERT_TRUE(loadCharaShaderParams());
    EXPECT_TRUE(charaShaderParamsEnded());
    EXPECT_EQ(getShaderListSize(), static_cast<std::size_t>(kListEntries));
    for (std::size_t n = 0; n < kCharaShaderTextureSlots; ++n) {
        SCOPED_TRACE(n);
        // With three rows, slots 0 to 2 are filled and 3 to 15 stay null.
        EXPECT_EQ(heldTexture(n) != nullptr, n < rows.size());
    }
    for (const std::int32_t shader : {0, 7, 42}) {
        SCOPED_TRACE(shader);
        for (std::uint32_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(boundTexture(shader, i), shader <= 27 ? heldTexture(i) : nullptr) << i;
        EXPECT_EQ(boundTexture(shader, 3), nullptr);  // no row has its name
    }

    // A second call does nothing: the files it would read are gone, the list is not read again.
    std::filesystem::remove(folder / (std::string(kCharaShaderParamFile) + ".e"));
    // With the table and the list both deleted, a second run that read either would fail. The done
    // flag answers true before any file is opened, and the held texture stays the same object.
    std::filesystem::remove(folder / kEngineShaderListFile);
    const mgfx::CResource* first = heldTexture(0);
    EXPECT_TRUE(loadCharaShaderParams());
    EXPECT_EQ(getShaderListSize(), static_cast<std::size_t>(kListEntries));
    EXPECT_EQ(heldTexture(0), first);
}

TEST_F(CharaShaderParamsTest, TheSampleDataLoadsAndHoldsItsTextures) {
    std::error_code error;
    // The overload with an error code reports a failed copy through the assertion below instead of
    // throwing.
    std::filesystem::copy(z64test::sourceRoot() / "sample-data", folder,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          error);
    ASSERT_FALSE(error) << error.message();
    std::vector<CharaShaderParam> rows;
    ASSERT_TRUE(readCharaShaderParams(rows));
    ASSERT_FALSE(rows.empty());
    ASSERT_TRUE(loadCharaShaderParams());
    EXPECT_TRUE(are2DShadersReady());
    // The loop runs over all rows, not over the slots, so it passes only while the sample table
    // has at most 16 rows: slot 16 and up answer null.
    for (std::size_t n = 0; n < rows.size(); ++n) {
        ASSERT_NE(charaShaderParamTexture(n), nullptr) << rows[n].texFile;
        EXPECT_EQ(charaShaderParamTexture(n)->state(), RESOURCE_LOADED) << rows[n].texFile;
    }
}

TEST_F(CharaShaderParamsTest, MoreThanSixteenRowsBindOnlyTheFirstSixteen) {
    const ParamRows rows = rowsWithTextures(18);
    writeParams(rows);
    // The shader declares all 18 names, so entries 16 and 17 exist and are null because nothing
    // was bound to them, not because they are missing.
    writeShaderList({0}, rowNames(rows));
    ASSERT_TRUE(loadCharaShaderParams());
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].first);
        if (i < kCharaShaderTextureSlots) {
            ASSERT_NE(heldTexture(i), nullptr);
            EXPECT_EQ(boundTexture(0, i), heldTexture(i));
        } else {
            EXPECT_EQ(boundTexture(0, i), nullptr);
            // Never requested.
            VNResourceHandle* asked = findLoadedResource(rows[i].second.c_str());
            // A handle that is found after all is released below, so a failed check does not also
            // leave a reference behind.
            EXPECT_EQ(asked, nullptr);
            if (asked != nullptr) asked->release();
        }
    }
    // Index 16 is the first past the table and must answer null rather than read beyond it.
    EXPECT_EQ(charaShaderParamTexture(kCharaShaderTextureSlots), nullptr);
}

TEST_F(CharaShaderParamsTest, EachFailureEndsTheStepFalseAndPublishesItsEnd) {
    struct Case {
        const char* what;
        bool params, list;
        int missingTexture;  // -1: none
        std::size_t listSize;
        std::size_t held;  // slots filled
    };
    // The expected sizes follow the order of the step. The table is read before the list, so
    // without it the list stays at 0 entries. With the second texture missing, the list is already
    // loaded with 43 entries and slot 0 is filled and bound; the loop stops at row 1 and never
    // tries row 2.
    const Case cases[] = {
        {"no parameter table", false, true, -1, 0, 0},
        {"no shader list", true, false, -1, 0, 0},
        {"the second texture missing", true, true, 1, kListEntries, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files left by the case before would stand in for the ones this case leaves out, so both
        // folders are emptied first.
        std::filesystem::remove_all(folder / "Saves");
        std::filesystem::remove_all(folder / "Data" / "Win32" / "chara");
        const ParamRows rows = rowsWithTextures(3);
        if (c.missingTexture >= 0)
            std::filesystem::remove(folder / "Data" / "Win32" /
                                    rows[static_cast<std::size_t>(c.missingTexture)].second);
        if (c.params) writeParams(rows);
        if (c.list) writeShaderList({0}, rowNames(rows));

        EXPECT_FALSE(loadCharaShaderParams());
        EXPECT_TRUE(charaShaderParamsEnded());
        EXPECT_EQ(getShaderListSize(), c.listSize);
        for (std::size_t n = 0; n < kCharaShaderTextureSlots; ++n)
            EXPECT_EQ(heldTexture(n) != nullptr, n < c.held) << n;
        if (c.held > 0) {
            EXPECT_EQ(boundTexture(0, 0), heldTexture(0));
        }
        // Without this reset the done flag would make the next case's call return true at once. It
        // also lets go of the texture that the third case holds.
        resetCharaShaderParams();
        EXPECT_FALSE(charaShaderParamsEnded());
        // The reset leaves the shader list alone, so the list is released separately and the next
        // case starts without one.
        releaseShaderList();
    }
}

// Quitting while the first texture waits on its channel (held by another load).
bool charaShaderTextureQueued() { return ResourceServiceAccess::pending(1) > 1; }

TEST_F(CharaShaderParamsTest, QuittingDuringATexturesWaitFailsTheStep) {
    const ParamRows rows = rowsWithTextures(2);
    writeParams(rows);
    writeShaderList({0}, rowNames(rows));
    // Channel 1 is the one the step requests its textures on, so the first texture has to queue
    // behind this load.
    VNResourceHandle* held = holdChannel(1);
    ASSERT_NE(held, nullptr);
    // The held load alone leaves the query false. The step's own request brings the count above 1,
    // so the quit arrives during the texture's wait and not before the list is loaded.
    setResourceQuitQuery(&charaShaderTextureQueued);

    EXPECT_FALSE(loadCharaShaderParams());
    EXPECT_TRUE(charaShaderParamsEnded());
    EXPECT_EQ(getShaderListSize(), static_cast<std::size_t>(kListEntries));  // loaded first
    // A wait that ends without a loaded texture releases the handle before it is stored in the
    // slot, and the binding is never reached.
    EXPECT_EQ(heldTexture(0), nullptr);
    EXPECT_EQ(boundTexture(0, 0), nullptr);

    // The gate opens only now, because the held load has to keep the channel busy until the step
    // has returned.
    win32::SetEvent(gate.open);
    held->wait();
    held->release();
}

}  // namespace
}  // namespace vantor::chara_shader_test
