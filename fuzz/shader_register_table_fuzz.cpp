// Fuzz target of register tables: one option byte, then a shader file. A shader made from an
// accepted file gets a register table that is built over its variations (once or with both kind
// flags), checked, handed to the state manager while the shader is current and let go; every
// allocation is returned afterwards. Crashes and leaks only: no payload.
//
// Option bits as testing/register_table_plans.h describes them.
#include <cstdint>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_register_set.h"
#include "gfx/shader/shader_register_table.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"
#include "testing/register_table_plans.h"

namespace z64fuzz_shader_register_table {

namespace {

using z64test::fuzzCheck;

// The limit counts the option byte too: an input of exactly 1048576 bytes still runs, as one
// option byte and 1048575 file bytes.
constexpr std::size_t kTableFuzzMaxInput = 1 << 20;
// A build walks every state-set combination and variation: keep a fuzzed file's walk short.
constexpr std::uint64_t kTableFuzzMaxWalk = 4096;

constexpr std::uint8_t kTableFuzzV = mgfx::SHADER_PARAM_VERTEX;
constexpr std::uint8_t kTableFuzzP = mgfx::SHADER_PARAM_PIXEL;
// Rows for the vertex side alone, the pixel side alone and both, so that a build can meet own
// parameters on either side.
const mgfx::SShaderParamDesc kTableFuzzParams[] = {
    {z64test::kRegisterTableOwnNames[0], kTableFuzzV, mgfx::SHADER_PARAM_FLOAT4, 0},
    {z64test::kRegisterTableOwnNames[1], kTableFuzzV, mgfx::SHADER_PARAM_MATRIX, 0},
    {z64test::kRegisterTableOwnNames[2], kTableFuzzV, mgfx::SHADER_PARAM_FLOAT4, 0},
    {z64test::kRegisterTableOwnNames[3], kTableFuzzV, mgfx::SHADER_PARAM_FLOAT4, 3},
    {z64test::kRegisterTableOwnNames[4], kTableFuzzP, mgfx::SHADER_PARAM_FLOAT4, 0},
    {z64test::kRegisterTableOwnNames[5], kTableFuzzV | kTableFuzzP, mgfx::SHADER_PARAM_FLOAT4, 0},
};
// The 6 is the row count of kTableFuzzParams and is written by hand, so it has to change together
// with the array.
const mgfx::SShaderParamTable kTableFuzzOwn{nullptr, 0, 6, kTableFuzzParams};

// File and shader memory comes from one allocator and table memory from the other, so each can be
// checked for leaks by itself and a forced failure hits table requests only.
struct TableFuzzSetup : z64fuzz::FuzzDevice {
    TableFuzzSetup() : FuzzDevice(16u << 20) {
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        fuzzCheck(manager != nullptr);
        manager->setView(&view);
    }
    // The body runs before the members and the base class are destroyed, so the manager gives up
    // the view and is released while both the view and the device still exist.
    ~TableFuzzSetup() {
        manager->setView(nullptr);
        manager->release();
    }
    TableFuzzSetup(const TableFuzzSetup&) = delete;
    TableFuzzSetup& operator=(const TableFuzzSetup&) = delete;

    z64test::FailingAllocator allocator;
    z64test::FailingAllocator tableAllocator;
    mgfx::CShaderStateManager* manager = nullptr;
    mgfx::SViewRecord view{};
};

// Built by the first input that passes the size check and then shared by later ones, so a run has
// to leave the manager without a shader and both allocators empty.
TableFuzzSetup& tableFuzzSetup() {
    static TableFuzzSetup setup;
    return setup;
}

// Multiplies the table sizes, with an empty table counting as 1: counts of 2, 0, 3, 1 and 8 give
// 48.
std::uint64_t tableFuzzWalk(const mgfx::CShaderFile& data) {
    std::uint64_t walk = 1;
    for (auto k : {mgfx::CShaderFile::TABLE0, mgfx::CShaderFile::TABLE2, mgfx::CShaderFile::TABLE3,
                   mgfx::CShaderFile::TABLE4, mgfx::CShaderFile::VARIATIONS}) {
        const std::uint32_t n = data.count(k);
        walk *= n ? n : 1;
        // Stopping here also prevents overflow: walk is at most 4096 before each 32-bit factor, so
        // the product stays below 2^44. The value returned early is partial and only good for
        // comparing with the limit.
        if (walk > kTableFuzzMaxWalk) return walk;
    }
    return walk;
}

// Every assigned register of a side lies in the boolean, integer or float file.
void tableFuzzCheckSide(const mgfx::SShaderConstantMapEntry* entries, std::uint32_t count) {
    static constexpr std::uint32_t kFileSizes[3] = {32, 32, 1024};
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t word = entries[i].registerWord;
        // The marker for an unassigned register is no file and number pair, so it is skipped
        // before the word is split.
        if (word == mgfx::kNoShaderRegister) continue;
        fuzzCheck(entries[i].handle == 0);
        // Has to come before the next check, which uses the same bits as an index into the three
        // sizes. A word of 0x2005 splits into file 2 and register 5, which is below 1024.
        fuzzCheck((word >> 12) <= mgfx::SHADER_REGISTER_FLOAT);
        fuzzCheck((word & 0xFFF) < kFileSizes[word >> 12]);
    }
}

// A build may fail. The checks after the first one hold either way: selections are back at 0, the
// entries are valid, and the layout shows a side's entries only if that side is usable.
void tableFuzzBuild(mgfx::CShader& shader, mgfx::CShaderRegisterTable& table, bool kindFlag) {
    const bool built = mgfx::buildRegisterTable(&shader, &table, kindFlag);
    if (built) fuzzCheck(table.vertexUsable() && table.pixelUsable());
    for (std::uint32_t k : {0u, 2u, 3u, 4u})
        if (shader.data()->count(static_cast<mgfx::CShaderFile::Count>(k)) > 0)
            fuzzCheck(shader.selectedIndex(k) == 0);
    if (shader.data()->count(mgfx::CShaderFile::VARIATIONS) > 0)
        fuzzCheck(shader.selectedIndex(6) == 0);
    tableFuzzCheckSide(table.vertexEntries(), table.vertexCount());
    tableFuzzCheckSide(table.pixelEntries(), table.pixelCount());
    fuzzCheck(table.layout()->vertexEntries ==
              (table.vertexUsable() ? table.vertexEntries() : nullptr));
    fuzzCheck(table.layout()->pixelEntries ==
              (table.pixelUsable() ? table.pixelEntries() : nullptr));
}

void tableFuzzRun(const std::uint8_t* data, std::size_t size) {
    TableFuzzSetup& s = tableFuzzSetup();
    // An option byte of 0x35 sets kindFlag and bothKinds, leaves allTables clear and gives failing
    // the value 3.
    const bool kindFlag = (data[0] & 0x01) != 0;
    const bool allTables = (data[0] & 0x02) != 0;
    const bool bothKinds = (data[0] & 0x04) != 0;
    const std::uint32_t failing = data[0] >> 4;
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data + 1, 0, static_cast<std::uint32_t>(size - 1));
    mgfx::CShaderFile* file = mgfx::loadShaderFile(&stream, &s.allocator, &s.allocator);
    if (!file) {
        fuzzCheck(s.allocator.live() == 0);
        return;
    }
    mgfx::CShader* shader = nullptr;
    // A file with too long a walk leaves shader null and takes the same exit as a failed creation,
    // where the file's memory must be back.
    if (tableFuzzWalk(*file) <= kTableFuzzMaxWalk) {
        mgfx::SShaderCreateInfo info;
        info.device = s.device;
        info.allocator = &s.allocator;
        info.data = file;
        info.ownTable = &kTableFuzzOwn;
        info.stateManager = s.manager;
        shader = mgfx::createShader<mgfx::CShader>(info);
    }
    // Drops only this function's reference; the builds below still read the file through
    // shader->data().
    file->release();
    if (!shader) {
        fuzzCheck(s.allocator.live() == 0);
        return;
    }
    if (allTables) (void)shader->createAllConstantTables();
    // The request count runs on across inputs, so the failure is placed relative to it: after 10
    // requests, a nibble of 3 passes 12. A nibble of 0 arms nothing.
    if (failing) s.tableAllocator.failAt(s.tableAllocator.requests() + failing - 1);
    mgfx::CShaderRegisterTable* table =
        mgfx::CShaderRegisterTable::create(shader, &s.tableAllocator);
    // Disarmed at once, so that neither the builds below nor the next input meets a leftover
    // failure.
    s.tableAllocator.failAt(-1);
    if (table) {
        fuzzCheck(table->getRefCount() == 1);
        fuzzCheck(!table->vertexUsable() && !table->pixelUsable());
        tableFuzzBuild(*shader, *table, kindFlag);
        // The second build reuses the table that the first one filled, so it also tests building
        // over old contents.
        if (bothKinds) tableFuzzBuild(*shader, *table, !kindFlag);
        if (shader->activate()) {
            const bool taken = mgfx::useRegisterTable(s.manager, table);
            fuzzCheck(!taken || s.manager->registerLayout() == table->layout());
            (void)shader->commit();
        }
        // Let go while possibly held: the manager drops it first.
        fuzzCheck(table->release() == 0);
        // The manager outlives the table, so a layout still set here would point into freed
        // memory.
        fuzzCheck(s.manager->registerLayout() == nullptr);
    }
    fuzzCheck(s.tableAllocator.live() == 0);
    shader->detachTextureSet();
    // The manager is shared between inputs and must let go of the shader before the last release
    // is expected to return 0.
    s.manager->setShader(nullptr, {});
    fuzzCheck(shader->release() == 0);
    fuzzCheck(s.allocator.live() == 0);
}

}  // namespace

// An empty input is refused because tableFuzzRun reads data[0] without a check of its own.
extern "C" int Z64_FUZZ_ENTRY(shader_register_table)(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kTableFuzzMaxInput) return 0;
    tableFuzzRun(data, size);
    return 0;
}

// No payload: the corpus is replayed for crashes and leaks only.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_shader_register_table
