// Private material parameter copies of characters, and writes by name and by found list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "gfx/model/model_object.h"
#include "scene/chara/chara_base.h"
#include "testing/failing_allocator.h"
#include "testing/test_model_builder.h"

namespace {

using mgfx::S_MODEL_MATERIAL;
using mgfx::S_MODEL_MATERIAL_PARAM;
using vantor::MaterialParameterBlock;
using vantor::MaterialParameterRef;
using vantor::VNCharacterBase;
using z64test::TestParam;

constexpr std::int32_t kMaterialCopyTag = 44;

// Turns the references into standard pairs, which compare with == and which gtest can print when
// an expectation fails.
std::vector<std::pair<int, int>> matPairs(const std::vector<MaterialParameterRef>& list) {
    std::vector<std::pair<int, int>> out;
    for (const MaterialParameterRef& r : list) out.emplace_back(r.material, r.entry);
    return out;
}

// A parameter of value type 0 (placed after the tables) or 4 / 7 (placed at the block's end).
TestParam matParam(const std::string& name, std::vector<float> value, std::uint16_t type = 0) {
    // An empty value list makes an entry with a name but no value, as the layout tests use it.
    TestParam p;
    p.name = name;
    p.valueType = type;
    p.value = std::move(value);
    return p;
}

// Sends the copies to one counting heap and the model instances to another, so a leak of either
// kind shows up separately in TearDown. The fixture owns every source and character it hands out,
// and tests must not release them.
class CharaMaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousMain = vantor::heapForType(vantor::HEAP_MAIN);
        // Must come before any clone, because cloneParameterBlock looks up HEAP_MAIN at the moment
        // it allocates.
        vantor::setHeapForType(vantor::HEAP_MAIN, &mainHeap);
    }

    void TearDown() override {
        // Characters go before the sources, since their model objects hold instances made from
        // them; the release result of 0 then shows that nothing still refers to a source.
        for (VNCharacterBase* c : m_characters) dropCharacter(*c);
        for (z64test::TestModelData* s : m_sources) EXPECT_EQ(s->release(), 0);
        EXPECT_EQ(mainHeap.live(), 0);
        EXPECT_EQ(instanceHeap.live(), 0);
        // Restored last, because freeing the copies in dropCharacter looks up HEAP_MAIN again and
        // has to find mainHeap.
        vantor::setHeapForType(vantor::HEAP_MAIN, m_previousMain);
    }

    // Loaded model data with one material list per entry of lists.
    mgfx::CModelData* source(const std::vector<std::vector<TestParam>>& lists) {
        z64test::TestModelSpec spec;
        spec.params = lists;
        z64test::TestModelData* data = z64test::TestModelData::create(spec);
        EXPECT_NE(data, nullptr);
        data->allocator = &instanceHeap;  // instance copies come from here
        m_sources.push_back(data);
        return data;
    }

    // A model object holding a fresh instance of the source.
    mgfx::CModelObject* objectOn(mgfx::CModelData* data) {
        // With null data the object is created without model data, which is how a test gets a
        // model that the visiting order skips.
        auto* object = new mgfx::CModelObject();
        if (data != nullptr) {
            mgfx::CModelData* instance = data->createInstance();
            EXPECT_NE(instance, nullptr);
            object->setData(instance, nullptr, nullptr, nullptr);
            // Drops the reference from createInstance; the object keeps the instance alive through
            // its own.
            instance->release();
        }
        return object;
    }

    // The character lives until TearDown, so the reference stays valid when further characters are
    // added.
    VNCharacterBase& character() {
        m_characters.push_back(new VNCharacterBase());
        return *m_characters.back();
    }
    void setSlot(VNCharacterBase& c, int slot, mgfx::CModelData* data) {
        c.modelSlots[slot] = objectOn(data);
        // The main model is the same object as slot 0, not a second one, so dropCharacter deletes
        // it through the slot and just clears this pointer.
        if (slot == 0) c.model = c.modelSlots[0];
    }
    void addPart(VNCharacterBase& c, mgfx::CModelData* data) {
        vantor::CharacterPart part;
        part.model = objectOn(data);
        part.name = "part";
        c.parts.push_back(std::move(part));
    }

    // Releases the models' data, then the copies (the release order of a character), and
    // leaves nothing for the character's own release.
    void dropCharacter(VNCharacterBase& c) {
        for (vantor::CharacterPart& part : c.parts) part.model->releaseData();
        for (mgfx::CModelObject* slot : c.modelSlots)
            if (slot != nullptr) slot->releaseData();
        // Here the copies are freed with the model data already released. The opposite order,
        // where the shared table is handed back, is exercised by the first test.
        c.freeMaterialParameterCopies();
        // The objects are deleted after the copies, because freeing a copy still looks at the
        // object it belongs to.
        for (vantor::CharacterPart& part : c.parts) delete part.model;
        c.parts.clear();
        for (mgfx::CModelObject*& slot : c.modelSlots) {
            delete slot;
            slot = nullptr;
        }
        c.model = nullptr;
        delete &c;
    }

    // Reads through the table the model data uses at present, so it sees the private copy after a
    // clone. The indices are not checked and must name an existing list and entry.
    static S_MODEL_MATERIAL_PARAM& entry(mgfx::CModelObject* object, std::uint32_t material,
                                         std::uint32_t index) {
        return (*object->modelData->materials)[material]->parameters()[index];
    }
    static std::vector<float> values(const S_MODEL_MATERIAL_PARAM& p) {
        std::vector<float> out(p.valueBytes / sizeof(float));
        // An entry without a value has a null pointer and zero bytes; it yields an empty vector
        // and no copy is attempted.
        if (!out.empty()) std::memcpy(out.data(), p.value, p.valueBytes);
        return out;
    }

    z64test::FailingAllocator mainHeap;
    z64test::FailingAllocator instanceHeap;

private:
    mgfx::IMemoryAllocator* m_previousMain = nullptr;
    std::vector<z64test::TestModelData*> m_sources;
    std::vector<VNCharacterBase*> m_characters;
};

// Both characters hold their own instance of one source, so before the clone all of them read the
// same values. Afterwards a write through one must show neither in the other nor in the source.
TEST_F(CharaMaterialTest, TwoCharactersOnOneModelKeepSeparateValues) {
    mgfx::CModelData* shared = source({{matParam("atColor", {1, 1, 1, 1})}});
    VNCharacterBase& a = character();
    VNCharacterBase& b = character();
    setSlot(a, 0, shared);
    setSlot(b, 0, shared);
    a.cloneMaterialParameters();
    b.cloneMaterialParameters();
    ASSERT_NE(a.parameterCopies[0], nullptr);
    ASSERT_NE(b.parameterCopies[0], nullptr);
    EXPECT_NE(a.parameterCopies[0], b.parameterCopies[0]);
    EXPECT_EQ(a.model->modelData->materials,
              reinterpret_cast<decltype(shared->materials)>(a.parameterCopies[0]));
    // The two copies account for all bytes under this tag, so a clone makes no further tagged
    // allocation.
    EXPECT_EQ(
        mainHeap.getTagUsedSize(kMaterialCopyTag),
        mainHeap.getBlockSize(a.parameterCopies[0]) + mainHeap.getBlockSize(b.parameterCopies[0]));

    // These fractions are exact in binary, so the float comparisons below can be exact too.
    a.setMaterialParameterVector4("atColor", Vector4{0.5f, 0.25f, 0.125f, 0.75f});
    EXPECT_EQ(values(entry(a.model, 0, 0)), (std::vector<float>{0.5f, 0.25f, 0.125f, 0.75f}));
    EXPECT_EQ(values(entry(b.model, 0, 0)), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(values((*shared->materials)[0]->parameters()[0]), (std::vector<float>{1, 1, 1, 1}));

    // Freeing the copies while the model data lives hands it back the shared table.
    a.freeMaterialParameterCopies();
    EXPECT_EQ(a.parameterCopies[0], nullptr);
    EXPECT_EQ(a.model->modelData->materials, shared->materials);
    // The remaining block is the copy of b, which freeing the copies of a must not touch.
    EXPECT_EQ(mainHeap.live(), 1);
}

// Each material gets its first matching entry written with the form's byte count, never more
// than the entry's own value bytes.
TEST_F(CharaMaterialTest, WritesTheFirstMatchOfEachMaterial) {
    // The first list has the longer name ahead of the exact one, so the prefix "atColor" selects
    // entry 1 and leaves entry 2 alone. The second has an 8-byte entry for cutting values short,
    // the third is empty, and the fourth matches just the empty name.
    const std::vector<std::vector<TestParam>> lists = {
        {matParam("fOther", {9, 9, 9, 9}), matParam("atColorA", {1, 2, 3, 4}),
         matParam("atColor", {5, 6, 7, 8})},
        {matParam("atColor", {1, 2}), matParam("fNext", {3, 4})},
        {},
        {matParam("zz", {7, 7, 7, 7}, 4), matParam("fLast", {8}, 7)},
    };
    using Values = std::vector<std::vector<float>>;
    // One setter call and the values expected afterwards in all seven entries, so that writes to a
    // wrong entry are noticed as well. The empty list at index 2 has no column.
    struct Case {
        const char* what;
        const char* name;
        int form;         // 0 int, 1 float, 2 Vector3, 3 Vector4
        Values expected;  // (0,0) (0,1) (0,2) (1,0) (1,1) (3,0) (3,1)
    };
    const float one = 1.0f;
    std::int32_t bits;
    // The int setter stores bytes without converting them, so it is given the bit pattern of 1.0f
    // and shares its expected values with the float setter.
    std::memcpy(&bits, &one, sizeof bits);
    // The Vector3 case turns {1, 2, 3, 4} into {1, 0, 0, 4}, because 12 bytes leave the fourth
    // float alone. The Vector4 case turns the 8-byte {1, 2} into {1, 0}, because the write is cut
    // to the entry's size.
    const std::vector<Case> cases = {
        {"int", "atColor", 0,
         Values{{9, 9, 9, 9}, {1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2}, {3, 4}, {7, 7, 7, 7}, {8}}},
        {"float", "atColor", 1,
         Values{{9, 9, 9, 9}, {1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2}, {3, 4}, {7, 7, 7, 7}, {8}}},
        {"vector3", "atColor", 2,
         Values{{9, 9, 9, 9}, {1, 0, 0, 4}, {5, 6, 7, 8}, {1, 0}, {3, 4}, {7, 7, 7, 7}, {8}}},
        {"vector4", "atColor", 3,
         Values{{9, 9, 9, 9}, {1, 0, 0, 0}, {5, 6, 7, 8}, {1, 0}, {3, 4}, {7, 7, 7, 7}, {8}}},
        {"empty name", "", 3,
         Values{{1, 0, 0, 0}, {1, 2, 3, 4}, {5, 6, 7, 8}, {1, 0}, {3, 4}, {1, 0, 0, 0}, {8}}},
        {"no match", "atColour", 3,
         Values{{9, 9, 9, 9}, {1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2}, {3, 4}, {7, 7, 7, 7}, {8}}},
        {"longer than the names", "atColorAB", 3,
         Values{{9, 9, 9, 9}, {1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2}, {3, 4}, {7, 7, 7, 7}, {8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new character on a new source, so no write from an earlier case
        // is left in the values.
        VNCharacterBase& ch = character();
        setSlot(ch, 0, source(lists));
        ch.cloneMaterialParameters();
        switch (c.form) {
            case 0:
                ch.setMaterialParameter(c.name, bits);
                break;
            case 1:
                ch.setMaterialParameter(c.name, one);
                break;
            case 2:
                // The fourth number must not reach the entry, which would then show 42 in place of
                // 4.
                ch.setMaterialParameterVector3(c.name, vantor::Vector3{1, 0, 0, 42});
                break;
            default:
                ch.setMaterialParameterVector4(c.name, Vector4{1, 0, 0, 0});
                break;
        }
        // The order has to follow the columns noted at Case::expected.
        const Values got = {values(entry(ch.model, 0, 0)), values(entry(ch.model, 0, 1)),
                            values(entry(ch.model, 0, 2)), values(entry(ch.model, 1, 0)),
                            values(entry(ch.model, 1, 1)), values(entry(ch.model, 3, 0)),
                            values(entry(ch.model, 3, 1))};
        EXPECT_EQ(got, c.expected);
    }
}

// The part is visited before slot 0. It has no match and adds just a terminator; slot 0 adds {1,
// 1} and its terminator; slot 1, an object without data, and the empty slot 2 add nothing.
TEST_F(CharaMaterialTest, FoundListFollowsTheVisitingOrder) {
    mgfx::CModelData* partData = source({{matParam("fOther", {1})}});
    mgfx::CModelData* mainData = source(
        {{matParam("fOther", {1})}, {matParam("fSkip", {2}), matParam("atColor", {0, 0, 0, 0})}});
    VNCharacterBase& c = character();
    addPart(c, partData);
    setSlot(c, 0, mainData);
    setSlot(c, 1, nullptr);  // a model without data is not visited
    c.cloneMaterialParameters();
    ASSERT_NE(c.parts[0].parameters, nullptr);
    EXPECT_EQ(c.parameterCopies[1], nullptr);

    std::vector<MaterialParameterRef> found = {{7, 7}};  // appended to
    c.findMaterialParameters("atColor", found);
    const std::vector<std::pair<int, int>> expected = {{7, 7}, {-1, -1}, {1, 1}, {-1, -1}};
    EXPECT_EQ(matPairs(found), expected);

    // This leaves just the two runs appended by the search, one for the part and one for slot 0.
    found.erase(found.begin());
    c.setMaterialParameterAtVector4(found, Vector4{1, 2, 3, 4});
    EXPECT_EQ(values(entry(c.model, 1, 1)), (std::vector<float>{1, 2, 3, 4}));
    // The part's run is empty, so its entry keeps the 1 it was built with.
    EXPECT_EQ(values(entry(c.parts[0].model, 0, 0)), (std::vector<float>{1}));

    // A pair aimed at the part is written in the part; pairs past the tables are skipped, and
    // each form writes its own byte count.
    const std::vector<MaterialParameterRef> mixed = {{0, 0}, {5, 0}, {0, 9},  {-1, -1},
                                                     {1, 0}, {1, 1}, {-1, -1}};
    // In the part's run {0, 0} is written, {5, 0} lies past its single list and {0, 9} past its
    // single entry. After the terminator, {1, 0} and {1, 1} address slot 0.
    c.setMaterialParameterAtFloat(mixed, 6.0f);
    EXPECT_EQ(values(entry(c.parts[0].model, 0, 0)), (std::vector<float>{6}));
    EXPECT_EQ(values(entry(c.model, 1, 0)), (std::vector<float>{6}));
    // Four bytes replace the first float; 2, 3 and 4 remain from the Vector4 write.
    EXPECT_EQ(values(entry(c.model, 1, 1)), (std::vector<float>{6, 2, 3, 4}));
    c.setMaterialParameterAtVector3(mixed, vantor::Vector3{7, 8, 9, 10});
    // 12 bytes are written, so the fourth float is still 4 and the 10 is not used.
    EXPECT_EQ(values(entry(c.model, 1, 1)), (std::vector<float>{7, 8, 9, 4}));
    const std::int32_t word = 0x3F800000;  // 1.0f
    c.setMaterialParameterAt(mixed, word);
    // The integer arrives as its bit pattern and reads back as 1.0f, with 8, 9 and 4 left from
    // before.
    EXPECT_EQ(values(entry(c.model, 1, 1)), (std::vector<float>{1, 8, 9, 4}));
    // A list shorter than the models stops where it ends.
    c.setMaterialParameterAtFloat({{0, 0}}, 3.0f);
    EXPECT_EQ(values(entry(c.parts[0].model, 0, 0)), (std::vector<float>{3}));
    // The list ends during the part's run, so slot 0 receives nothing and this entry keeps the 1
    // from the integer write.
    EXPECT_EQ(values(entry(c.model, 1, 0)), (std::vector<float>{1}));
}

// The copy: one 16-byte aligned block of tag 44; tables with names re-pointed inside it; values
// of types 4 and 7 packed down from the end, the others up from the first 16-byte boundary
// after the tables; the source untouched.
TEST_F(CharaMaterialTest, CopyLayoutPutsTypesFourAndSevenAtTheEnd) {
    // Values of both groups alternate across the two lists, so the expected offsets show that each
    // group is packed across list borders and not per list. One entry has no value and must take
    // no room.
    mgfx::CModelData* data = source({
        {matParam("fA", {1, 2, 3}), matParam("tTop1", {4, 5}, 4), matParam("fB", {6})},
        {matParam("tTop2", {7, 8, 9, 10}, 7), matParam("noValue", {}), matParam("fC", {11})},
    });
    auto* sourceTable = data->materials;
    // A bitwise snapshot that includes the name and value pointers, so the later memcmp would
    // notice if the clone had re-pointed the source's entry instead of its own.
    const S_MODEL_MATERIAL_PARAM sourceFirst = (*sourceTable)[0]->parameters()[0];
    mgfx::CModelData* instance = data->createInstance();
    ASSERT_NE(instance, nullptr);
    MaterialParameterBlock* copy = vantor::cloneParameterBlock(instance);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(instance->materials), reinterpret_cast<void*>(copy));
    EXPECT_EQ(data->materials, sourceTable);
    EXPECT_EQ(std::memcmp(&(*sourceTable)[0]->parameters()[0], &sourceFirst, sizeof sourceFirst),
              0);

    const auto* base = reinterpret_cast<const std::uint8_t*>(copy);
    const std::size_t size = mainHeap.getBlockSize(copy);
    EXPECT_EQ(mainHeap.getTagUsedSize(kMaterialCopyTag), size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(copy) % 16, 0u);
    EXPECT_EQ(size % 16, 0u);
    // An address before the block turns into a very large unsigned offset, so the check against
    // size catches pointers on either side.
    const auto offset = [&](const void* p) {
        return static_cast<std::size_t>(static_cast<const std::uint8_t*>(p) - base);
    };
    ASSERT_EQ(copy->count, 2u);
    const S_MODEL_MATERIAL* m0 = copy->materials()[0];
    const S_MODEL_MATERIAL* m1 = copy->materials()[1];
    ASSERT_EQ(m0->parameterCount, 3u);
    ASSERT_EQ(m1->parameterCount, 3u);
    const S_MODEL_MATERIAL_PARAM* p0 = m0->parameters();
    const S_MODEL_MATERIAL_PARAM* p1 = m1->parameters();

    // Tables and names inside the block, before the values.
    std::size_t tablesEnd = 0;
    for (const S_MODEL_MATERIAL_PARAM* p : {&p0[0], &p0[1], &p0[2], &p1[0], &p1[1], &p1[2]}) {
        ASSERT_NE(p->name, nullptr);
        EXPECT_LT(offset(p->name), size);
        // The furthest end of any name is the end of the tables, because the names of the last
        // list are the last thing placed before the values.
        tablesEnd = std::max(tablesEnd, offset(p->name) + p->nameLength);
    }
    EXPECT_STREQ(p0[1].name, "tTop1");
    EXPECT_STREQ(p1[1].name, "noValue");
    EXPECT_NE(p0[0].name, (*sourceTable)[0]->parameters()[0].name);

    // The others: from the first 16-byte boundary after the tables, in entry order.
    const std::size_t start = (tablesEnd + 15) / 16 * 16;
    // The upward group takes 12, 4 and 4 bytes: fA at start, fB at start + 12 and fC at start +
    // 16, ending at start + 20.
    EXPECT_EQ(offset(p0[0].value), start);
    EXPECT_EQ(offset(p0[2].value), start + 12);
    EXPECT_EQ(offset(p1[2].value), start + 16);
    // Types 4 and 7: down from the end.
    EXPECT_EQ(offset(p0[1].value), size - 8);
    // tTop1 took the last 8 bytes, so the 16 bytes of tTop2 end where it begins, at size - 24.
    // That is start + 24, which leaves the 4 rounding bytes between the groups.
    EXPECT_EQ(offset(p1[0].value), size - 8 - 16);
    // The value area holds the 44 value bytes rounded up to 48.
    EXPECT_EQ(size - start, 48u);
    EXPECT_EQ(p1[1].value, nullptr);
    EXPECT_EQ(values(p0[1]), (std::vector<float>{4, 5}));
    EXPECT_EQ(values(p1[0]), (std::vector<float>{7, 8, 9, 10}));
    EXPECT_EQ(values(p1[2]), (std::vector<float>{11}));

    // The instance goes first, because its table pointer still addresses the copy.
    instance->release();
    // SetUp made mainHeap the heap behind HEAP_MAIN, so the block is returned to the heap it came
    // from. No character owns this copy, so the test has to free it.
    vantor::allocatorDelete(copy, &mainHeap);
}

// With no value bytes the value area has length zero and the block ends where that area would
// start. The empty first list still gets its own head in the copy, with a count of 0.
TEST_F(CharaMaterialTest, ABlockWithoutValuesHasAnEmptyValueArea) {
    mgfx::CModelData* data = source({{}, {matParam("fA", {}), matParam("fB", {})}});
    mgfx::CModelData* instance = data->createInstance();
    ASSERT_NE(instance, nullptr);
    MaterialParameterBlock* copy = vantor::cloneParameterBlock(instance);
    ASSERT_NE(copy, nullptr);
    const auto* base = reinterpret_cast<const std::uint8_t*>(copy);
    EXPECT_EQ(copy->materials()[0]->parameterCount, 0u);
    const S_MODEL_MATERIAL_PARAM* p = copy->materials()[1]->parameters();
    EXPECT_EQ(p[0].value, nullptr);
    EXPECT_EQ(p[1].value, nullptr);
    // The block ends at the 16-byte boundary after the last name.
    const std::size_t namesEnd =
        static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(p[1].name) - base) +
        p[1].nameLength;
    EXPECT_EQ(mainHeap.getBlockSize(copy), (namesEnd + 15) / 16 * 16);
    instance->release();
    vantor::allocatorDelete(copy, &mainHeap);
}

// Covers a null model, model data without a table, and a failed allocation; in each case the clone
// returns null before it touches the table pointer.
TEST_F(CharaMaterialTest, CloneFailuresLeaveTheModelDataAlone) {
    EXPECT_EQ(vantor::cloneParameterBlock(nullptr), nullptr);
    mgfx::CModelData* noTable = source({});
    EXPECT_EQ(vantor::cloneParameterBlock(noTable), nullptr);

    mgfx::CModelData* data = source({{matParam("atColor", {1, 1, 1, 1})}});
    VNCharacterBase& c = character();
    setSlot(c, 0, data);
    addPart(c, data);
    // Fails the very next request. cloneMaterialParameters handles the slots before the parts, so
    // slot 0 goes without a copy and the part still gets one.
    mainHeap.failAt(mainHeap.requests());  // the first copy cannot be had
    c.cloneMaterialParameters();
    EXPECT_EQ(c.parameterCopies[0], nullptr);
    // Without a copy the model data stays on the table it shares with the source.
    EXPECT_EQ(c.model->modelData->materials, data->materials);
    ASSERT_NE(c.parts[0].parameters, nullptr);
    EXPECT_EQ(mainHeap.live(), 1);

    // A second clone replaces the copies and frees the older ones.
    mainHeap.failAt(-1);
    MaterialParameterBlock* older = c.parts[0].parameters;
    c.setMaterialParameterVector4("atColor", Vector4{2, 2, 2, 2});
    c.cloneMaterialParameters();
    EXPECT_NE(c.parameterCopies[0], nullptr);
    // The new block is allocated while the older one still exists, so the two addresses must
    // differ.
    EXPECT_NE(c.parts[0].parameters, older);
    // One copy for slot 0 and one for the part; a third live block would mean the older copy was
    // not freed.
    EXPECT_EQ(mainHeap.live(), 2);
    // The second clone read from the part's older copy, so the value written by name between the
    // clones survives the replacement.
    EXPECT_EQ(values(entry(c.parts[0].model, 0, 0)), (std::vector<float>{2, 2, 2, 2}));
}

}  // namespace
