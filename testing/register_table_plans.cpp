// Shader files with parameters at chosen registers, for the register table's tests and corpus.
#include "testing/register_table_plans.h"

#include <utility>

namespace z64test {

// One register and one element per vector. Callers pick the register set through file, while the
// matrix and array helpers always use 2.
BlobConstant registerVector(const std::string& name, std::uint16_t reg, std::uint8_t file) {
    return {name, file, 1, 3, reg, 1, 1, 4, 1};
}

// The register count is separate from the 4x4 shape, so a test can declare fewer registers than
// four rows need.
BlobConstant registerMatrix(const std::string& name, std::uint16_t reg, std::uint16_t count) {
    return {name, 2, 3, 3, reg, count, 4, 4, 1};
}

// n goes in twice, as the register count and as the element count, since each float4 element takes
// one register: n = 3 at register 20 covers 20 to 22.
BlobConstant registerArray(const std::string& name, std::uint16_t reg, std::uint16_t n) {
    return {name, 2, 1, 3, reg, n, 1, 4, n};
}

ShaderFilePlan registerTablePlan(const std::vector<RegisterTableVariation>& variations,
                                 std::uint64_t globalMask) {
    ShaderFilePlan plan;
    plan.name = "regtable";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.globalMask = globalMask;
    // The first variation sets the count for the whole file, so the others must have as many
    // passes. The empty check keeps front() off an empty vector.
    plan.techniqueCount =
        variations.empty() ? 0 : static_cast<std::uint32_t>(variations.front().passes.size());
    plan.variationBytes = 4;
    for (const RegisterTableVariation& v : variations) {
        // The key is stored low byte first: 0x1001 becomes 01 10 00 00.
        plan.variations.push_back(
            {static_cast<std::uint8_t>(v.key), static_cast<std::uint8_t>(v.key >> 8),
             static_cast<std::uint8_t>(v.key >> 16), static_cast<std::uint8_t>(v.key >> 24)});
        for (const RegisterTablePass& p : v.passes) {
            // Taken before the push, so n is the index the new entry gets. Both code lists grow by
            // one per pass and stay in step, which lets one n serve both stages. Numbering runs on
            // across variations: with one pass each, the third variation gets n = 2.
            const auto n = static_cast<std::int16_t>(plan.vertexCode.size());
            plan.vertexCode.push_back(codeBlob(false, 3, 0, p.vertex));
            plan.pixelCode.push_back(codeBlob(true, 3, 0, p.pixel));
            plan.techniques.push_back({n, n, {}});
        }
    }
    return plan;
}

namespace {

RegisterTableVariation onePass(std::uint32_t key, std::vector<BlobConstant> vertex,
                               std::vector<BlobConstant> pixel = {}) {
    return {key, {{std::move(vertex), std::move(pixel)}}};
}

}  // namespace

std::vector<RegisterTableCorpusFile> registerTableCorpus() {
    constexpr std::uint32_t kBase = 0x10000000;
    std::vector<RegisterTableCorpusFile> files;
    // Puts the option byte in front of the serialized plan, the layout the corpus reader expects.
    auto add = [&](const std::string& name, std::uint8_t options, const ShaderFilePlan& plan) {
        std::vector<std::uint8_t> bytes{options};
        const std::vector<std::uint8_t> file = shaderFile(plan);
        bytes.insert(bytes.end(), file.begin(), file.end());
        files.push_back({name, std::move(bytes)});
    };
    // No register clash within a stage: mM takes 12 to 15 beside vA at 10, aL takes 20 to 22, and
    // vA returns at 10 in the third variation. vBoth sits at 16 for vertex code and 1 for pixel
    // code.
    const ShaderFilePlan fits = registerTablePlan(
        {onePass(kBase, {registerVector("vA", 10), registerMatrix("mM", 12)},
                 {registerVector("vP", 0), registerVector("vBoth", 1)}),
         onePass(0x1001, {registerArray("aL", 20, 3), registerVector("vBoth", 16)},
                 {registerVector("vP", 0)}),
         onePass(0x2001, {registerVector("vA", 10), registerVector("nStageNum", 30)})},
        std::uint64_t{1} << 5);
    add("fits_kind0", 0x00, fits);
    // 0x05 joins 0x01 and 0x04: kind flag 1 first, then a second build with the other kind.
    add("fits_kind1_both_builds", 0x05, fits);
    add("fits_tables_first", 0x02, fits);
    // 0x10 has n = 1 in the high nibble, so the very first table allocation fails.
    add("fits_table_memory_fails", 0x10, fits);

    add("two_registers", 0x04,
        registerTablePlan({onePass(kBase, {registerVector("vA", 10)}),
                           onePass(kBase, {registerVector("vA", 11)})}));
    // mM covers registers 10 to 13, so vB at 12 lands inside it.
    add("matrix_overlap", 0x00,
        registerTablePlan({onePass(kBase, {registerMatrix("mM", 10)}),
                           onePass(kBase, {registerVector("vB", 12)})}));
    // Same name and start register, but the second shader widens aL from one register to three.
    add("array_raised", 0x00,
        registerTablePlan({onePass(kBase, {registerVector("aL", 20)}),
                           onePass(kBase, {registerArray("aL", 20, 3)})}));
    // Declares only registers 1022 and 1023, while a full 4x4 matrix from there would run to 1025.
    add("past_float_file", 0x00,
        registerTablePlan({onePass(kBase, {registerMatrix("mM", 1022, 2)})}));
    add("pixel_conflict", 0x01,
        registerTablePlan({onePass(0x1001, {}, {registerVector("vP", 0)}),
                           onePass(0x1002, {}, {registerVector("vP", 1)})}));

    ShaderFilePlan states = registerTablePlan(
        {onePass(kBase, {registerVector("vA", 10)}), onePass(kBase, {registerVector("vB", 11)})});
    states.table0.resize(2);
    states.table2.resize(2);
    states.table4.resize(2);
    // Replaces the code made by registerTablePlan: two vertex entries that differ only in vA's
    // register, and a single pixel entry, so 0 is the one valid pixel index.
    states.vertexCode = {codeBlob(false, 3, 0, {registerVector("vA", 10)}),
                         codeBlob(false, 3, 0, {registerVector("vA", 11)})};
    states.pixelCode = {codeBlob(true, 3, 0, {})};
    fillShaderTechniques(states, ShaderTechniqueRecord{0, 0, {}});
    // Must follow the fill, which is handed a record naming vertex entry 0. Only the last
    // technique then reaches vA at 11.
    states.techniques.back().vertex = 1;
    add("state_sets_last_conflicts", 0x00, states);

    // Broken: a technique naming a missing code entry, and a file cut short.
    ShaderFilePlan missing = fits;
    // fits has three vertex entries, 0 to 2, so 9 names none. The change is made on a copy because
    // fits is serialized again below.
    missing.techniques[1].vertex = 9;
    add("technique_past_code", 0x00, missing);
    std::vector<std::uint8_t> cut = shaderFile(fits);
    // Halved before the option byte goes in, so the cut is measured on the shader file alone. The
    // add helper can't be used here, as it serializes a whole plan.
    cut.resize(cut.size() / 2);
    cut.insert(cut.begin(), 0x00);
    files.push_back({"cut_short", std::move(cut)});
    return files;
}

}  // namespace z64test
