// Processor description: filling from fake processors, the stored description, the real one.
#include "app/memory/cpu_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace {

using vantor::CpuInfo;
using vantor::CpuLeaf;

// 16 bytes of text as the four registers eax, ebx, ecx, edx.
CpuLeaf textLeaf(const char* text) {
    char bytes[16] = {};
    // strnlen stops at 16, so a text that fills the leaf exactly, such as "Test Processor @",
    // needs no terminator within it. Shorter texts leave zero bytes behind them.
    std::memcpy(bytes, text, strnlen(text, 16));
    CpuLeaf leaf{};
    std::memcpy(&leaf.eax, bytes + 0, 4);
    std::memcpy(&leaf.ebx, bytes + 4, 4);
    std::memcpy(&leaf.ecx, bytes + 8, 4);
    std::memcpy(&leaf.edx, bytes + 12, 4);
    return leaf;
}

// Leaf 0 with the vendor text placed in ebx, edx, ecx.
CpuLeaf vendorLeaf(std::uint32_t highest, const char* vendor) {
    CpuLeaf leaf{highest, 0, 0, 0};
    // Copies 12 bytes without looking for a terminator, so the vendor text must have at least 12
    // characters. "GenuineIntel" becomes "Genu" in ebx, "ineI" in edx and "ntel" in ecx, the order
    // in which fillCpuInfo joins them.
    std::memcpy(&leaf.ebx, vendor + 0, 4);
    std::memcpy(&leaf.edx, vendor + 4, 4);
    std::memcpy(&leaf.ecx, vendor + 8, 4);
    return leaf;
}

// A processor that answers from a table (zeros elsewhere) and records the leaves asked for.
struct FakeProcessor {
    std::map<std::uint32_t, CpuLeaf> leaves;
    std::set<std::uint32_t> asked;

    vantor::CpuIdentify identify() {
        // The function holds a pointer to this object, so the processor must outlive it and stay
        // in place. The table is read at each call, so a test can change a leaf between two fills.
        return [this](std::uint32_t leaf, std::uint32_t subleaf) {
            EXPECT_EQ(subleaf, 0u);
            asked.insert(leaf);
            auto it = leaves.find(leaf);
            return it == leaves.end() ? CpuLeaf{0, 0, 0, 0} : it->second;
        };
    }
};

FakeProcessor fullProcessor() {
    FakeProcessor p;
    // The highest leaves, 7 here and 0x80000004 below, are the smallest that let fillCpuInfo reach
    // every field. Leaves 2 to 6 are not in the table and answer zeros.
    p.leaves[0] = vendorLeaf(7, "GenuineIntel");
    // The shift binds tighter than the or, so ecx is 0x100005: bit 20, which hasSse42 reads, plus
    // two low bits that show the whole word is copied.
    p.leaves[1] = {0x000906EA, 0x11, 1u << 20 | 0x5, 0xBFEBFBFF};
    p.leaves[7] = {0, 0x029C6FBF, 0x40000000, 0};
    p.leaves[0x80000000] = {0x80000004, 0, 0, 0};
    p.leaves[0x80000001] = {0, 0, 0x121, 0x2C100800};
    p.leaves[0x80000002] = textLeaf("Test Processor @");
    p.leaves[0x80000003] = textLeaf(" 1.00GHz");
    p.leaves[0x80000004] = textLeaf("");
    return p;
}

TEST(CpuInfo, FillsEveryFieldFromTheLeaves) {
    FakeProcessor p = fullProcessor();
    CpuInfo info;
    vantor::fillCpuInfo(info, p.identify());

    EXPECT_EQ(info.highestStandardLeaf, 7);
    EXPECT_EQ(info.highestExtendedLeaf, 0x80000004u);
    EXPECT_EQ(info.vendor, "GenuineIntel");
    EXPECT_EQ(info.isIntel, 1);
    EXPECT_EQ(info.isAmd, 0);
    // The first brand leaf gives 16 characters and the second 8, joined without a gap. The text
    // ends at the first zero byte after them.
    EXPECT_EQ(info.brand, "Test Processor @ 1.00GHz");
    EXPECT_EQ(info.leaf1Ecx, 1u << 20 | 0x5);
    EXPECT_EQ(info.leaf1Edx, 0xBFEBFBFFu);
    EXPECT_EQ(info.leaf7Ebx, 0x029C6FBFu);
    EXPECT_EQ(info.leaf7Ecx, 0x40000000u);
    EXPECT_EQ(info.extendedLeaf1Ecx, 0x121u);
    EXPECT_EQ(info.extendedLeaf1Edx, 0x2C100800u);
    EXPECT_TRUE(info.hasSse42());
    // Both lists include their first leaf: 0 to 7 makes 8 entries, and 0x80000000 to 0x80000004
    // makes 5. An entry's index is therefore its leaf number minus the start of the range.
    ASSERT_EQ(info.standardLeaves.size(), 8u);
    EXPECT_EQ(info.standardLeaves[7].ebx, 0x029C6FBFu);
    ASSERT_EQ(info.extendedLeaves.size(), 5u);
    EXPECT_EQ(info.extendedLeaves[1].edx, 0x2C100800u);
}

TEST(CpuInfo, VendorTextChoosesAtMostOneMaker) {
    struct Case {
        const char* vendor;
        std::uint8_t intel, amd;
    } cases[] = {{"GenuineIntel", 1, 0},
                 {"AuthenticAMD", 0, 1},
                 {"CyrixInstead", 0, 0},
                 {"GenuineIntex", 0, 0}};
    // "GenuineIntex" differs from the Intel text only in its last character, so it shows that all
    // 12 characters are compared. An unknown maker keeps its text and sets neither flag.
    for (const Case& c : cases) {
        FakeProcessor p;
        p.leaves[0] = vendorLeaf(1, c.vendor);
        CpuInfo info;
        vantor::fillCpuInfo(info, p.identify());
        EXPECT_EQ(info.vendor, c.vendor);
        EXPECT_EQ(info.isIntel, c.intel) << c.vendor;
        EXPECT_EQ(info.isAmd, c.amd) << c.vendor;
    }
}

TEST(CpuInfo, MissingLeavesLeaveTheirFlagsZero) {
    FakeProcessor p = fullProcessor();
    // The table still holds leaf 7 and the brand leaves. Only the lowered highest-leaf numbers
    // keep them from being read, which the checks on the asked set confirm.
    p.leaves[0] = vendorLeaf(1, "AuthenticAMD");   // no leaf 7
    p.leaves[0x80000000] = {0x80000001, 0, 0, 0};  // no brand leaves
    CpuInfo info;
    vantor::fillCpuInfo(info, p.identify());
    EXPECT_EQ(info.leaf1Ecx, 1u << 20 | 0x5);
    EXPECT_EQ(info.leaf7Ebx, 0u);
    EXPECT_EQ(info.leaf7Ecx, 0u);
    EXPECT_EQ(info.standardLeaves.size(), 2u);
    EXPECT_EQ(info.brand, "");
    EXPECT_EQ(info.extendedLeaf1Ecx, 0x121u);
    EXPECT_EQ(info.extendedLeaf1Edx, 0x2C100800u);
    EXPECT_EQ(info.extendedLeaves.size(), 2u);
    EXPECT_EQ(p.asked.count(7), 0u);
    EXPECT_EQ(p.asked.count(0x80000002), 0u);

    p.leaves[0] = vendorLeaf(0, "AuthenticAMD");  // only leaf 0
    // Fills the same object again: fillCpuInfo starts by resetting it, so the leaf 1 words of the
    // previous fill must not survive.
    vantor::fillCpuInfo(info, p.identify());
    EXPECT_EQ(info.leaf1Ecx, 0u);
    EXPECT_EQ(info.leaf1Edx, 0u);
    EXPECT_FALSE(info.hasSse42());
    EXPECT_EQ(info.vendor, "AuthenticAMD");
}

TEST(CpuInfo, HighestExtendedLeafBelowTheExtendedRangeRunsNoExtendedLeaf) {
    // 0x7FFFFFFF is the largest value that is still positive when read as signed, one below the
    // start of the extended range. For these values fillCpuInfo asks for leaf 0x80000000 and
    // nothing beyond it.
    for (std::uint32_t highest : {0u, 7u, 0x7FFFFFFFu}) {
        FakeProcessor p = fullProcessor();
        p.leaves[0x80000000] = {highest, 0, 0, 0};
        CpuInfo info;
        vantor::fillCpuInfo(info, p.identify());
        EXPECT_EQ(info.highestExtendedLeaf, highest);
        EXPECT_TRUE(info.extendedLeaves.empty());
        EXPECT_EQ(info.extendedLeaf1Ecx, 0u);
        EXPECT_EQ(info.extendedLeaf1Edx, 0u);
        EXPECT_EQ(info.brand, "");
        EXPECT_EQ(p.asked.count(0x80000001), 0u) << highest;
    }
}

TEST(CpuInfo, StoredDescriptionLivesFromCreateToDestroy) {
    // Clears whatever is stored first, so the test does not depend on what ran earlier in the
    // process.
    vantor::destroyCpuInfo();
    EXPECT_EQ(vantor::getCpuInfo(), nullptr);
    vantor::destroyCpuInfo();  // nothing when absent

    FakeProcessor p = fullProcessor();
    const CpuInfo* created = vantor::createCpuInfo(p.identify());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(vantor::getCpuInfo(), created);
    EXPECT_TRUE(vantor::getCpuInfo()->hasSse42());

    // Changes only the fake's table; the stored description keeps its copy until the next create.
    p.leaves[1].ecx = 0;
    // Deletes the description that 'created' points to, so that pointer must not be used from here
    // on.
    vantor::createCpuInfo(p.identify());  // replaces the stored one
    EXPECT_FALSE(vantor::getCpuInfo()->hasSse42());
    vantor::destroyCpuInfo();
    EXPECT_EQ(vantor::getCpuInfo(), nullptr);
}

#if defined(__x86_64__)
TEST(CpuInfo, RealProcessorAgreesWithTheCompiler) {
    CpuInfo info;
    // Uses the default argument, the processor's own instruction, so the expected values have to
    // hold on any machine that runs the test.
    vantor::fillCpuInfo(info);
    EXPECT_GE(info.highestStandardLeaf, 1);
    // The vendor text comes from three registers of 4 bytes each; a shorter result would mean a
    // zero byte among them.
    EXPECT_EQ(info.vendor.size(), 12u);
    EXPECT_EQ(info.standardLeaves.size(), static_cast<std::size_t>(info.highestStandardLeaf) + 1);
    // The builtin answers an int that is nonzero when supported, not necessarily 1, so it is
    // turned into a bool before the comparison.
    EXPECT_EQ(info.hasSse42(), __builtin_cpu_supports("sse4.2") != 0);
}
#endif

}  // namespace
