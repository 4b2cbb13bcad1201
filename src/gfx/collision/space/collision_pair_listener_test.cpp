// Pair listener table: slots and masks, membership and its bookkeeping, which pairs a slot
// hears, frame counting, the frame lock and teardown.
#include "gfx/collision/space/collision_pair_listener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "testing/collision_world_fixture.h"

namespace {

using mgfx::CCollisionPairListenerTable;
using mgfx::CCollisionProxy;
using mgfx::SCollisionPairListenerDesc;
using PairListenerTable = CCollisionPairListenerTable;

// Drives the table with sphere proxies in a scoped collision world and checks what a recording
// listener hears, along with the proxies' listener words, their reference counts and the counters
// left in the pair lists. The fixture owns one reference on each proxy it keeps, so a count of 1
// means that no slot holds it. A typical test makes slots with slotWith and proxies with proxy,
// enters them with addProxy, then calls frame to offer pairs between beginFrame and endFrame. A
// fresh table hands out slots from 0 upward, which the expected bit values rely on.
struct PairListenerTestCall {
    std::int32_t slot;
    CCollisionProxy* a;
    CCollisionProxy* b;
    std::int32_t count;
    const void* result;
    std::uint32_t aliveA;  // reference counts at the call: the proxies are still alive
    std::uint32_t aliveB;
};

// Only stores its arguments, because the table's lock is held during notify and a call back into
// the table would wait for itself.
class PairListenerTestRecorder : public mgfx::ICollisionPairListener {
public:
    void notify(std::int32_t slot, CCollisionProxy* a, CCollisionProxy* b, std::int32_t frameCount,
                const void* result) override {
        // The counts are read through the pointers during the call, since a proxy may be destroyed
        // soon after an end is told.
        calls.push_back({slot, a, b, frameCount, result,
                         static_cast<std::uint32_t>(a->getRefCount()),
                         static_cast<std::uint32_t>(b->getRefCount())});
    }
    std::vector<PairListenerTestCall> calls;
};

// The desc's own listener stays null, as addListener takes the listener from its second argument.
// The default threshold 0 is told in the first frame of a contact.
SCollisionPairListenerDesc pairListenerTestDesc(std::int32_t mode, std::int32_t threshold = 0,
                                                std::uint32_t flags = 0,
                                                std::uint32_t pairList = 0) {
    SCollisionPairListenerDesc desc;
    desc.pairList = pairList;
    desc.mode = mode;
    desc.threshold = threshold;
    desc.flags = flags;
    return desc;
}

class CollisionPairListenerTest : public ::testing::Test {
protected:
    ~CollisionPairListenerTest() override {
        // The table goes first so that its slots give back their references; the fixture's own
        // reference is then the one left to release.
        table.reset();
        for (CCollisionProxy* p : proxies) p->release();
    }

    // A sphere proxy with the given group bits.
    CCollisionProxy* proxy(std::uint32_t group) {
        // All spheres sit at the same place, which does not matter here: the tests offer pairs to
        // the table directly.
        CCollisionProxy* p = world->createSphereProxy(mgfx::SCollisionSphere{{0, 0, 0, 0}, 1.0f});
        // The argument is a bit mask, whereas slotWith takes group numbers: proxy(1u << 2) meets a
        // slot made with group 2.
        p->setGroup(group);
        proxies.push_back(p);
        return p;
    }
    // A slot with the recorder and the given groups in its masks.
    std::int32_t slotWith(const SCollisionPairListenerDesc& desc, std::uint32_t groupA,
                          std::int32_t groupB = -1) {
        const std::int32_t s = table->addListener(desc, &recorder);
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a slot number cannot do.
        EXPECT_GE(s, 0);
        EXPECT_TRUE(table->setGroup(s, groupA, false));
        // The default -1 leaves mask B empty, so members can enter only through mask A.
        if (groupB >= 0) {
            EXPECT_TRUE(table->setGroup(s, static_cast<std::uint32_t>(groupB), true));
        }
        return s;
    }
    // One frame offering each pair once.
    std::vector<bool> frame(const std::vector<std::pair<CCollisionProxy*, CCollisionProxy*>>& pairs,
                            const void* result = nullptr) {
        std::vector<bool> consumed;
        // An empty list of pairs still runs a whole frame, which ends the contacts left from
        // earlier frames.
        table->beginFrame();
        // The answers keep the order of the pairs, so index 0 belongs to the first one.
        for (const auto& [a, b] : pairs) consumed.push_back(table->onPair(a, b, result));
        table->endFrame();
        return consumed;
    }
    static std::uint32_t word(const CCollisionProxy* p, int i) { return p->listenerWord(i); }

    // Declared first and so destroyed last, after the table and the proxies that take their
    // storage from it.
    z64test::ScopedCollisionWorld world;
    std::unique_ptr<PairListenerTable> table = std::make_unique<PairListenerTable>();
    PairListenerTestRecorder recorder;
    std::vector<CCollisionProxy*> proxies;
};

// ---- slots and masks

TEST_F(CollisionPairListenerTest, SlotsTakeTheLowestFreeOneUntilAllAreUsed) {
    for (std::int32_t i = 0; i < 32; ++i) EXPECT_EQ(table->addListener({}, &recorder), i);
    EXPECT_EQ(table->addListener({}, &recorder), -1);
    EXPECT_EQ(table->listenerCount(), 32u);
    EXPECT_TRUE(table->removeListener(5));
    EXPECT_FALSE(table->removeListener(5));
    // 32 is the first index beyond the table and must be refused before it is used as a shift.
    EXPECT_FALSE(table->removeListener(32));
    // Just bit 5 is clear, so the other 31 listeners were not disturbed.
    EXPECT_EQ(table->usedSlots(), ~(1u << 5));
    // Slot 5 is the single gap, so it is the lowest free one. Mode, threshold, flags and list all
    // differ, so two swapped fields would show.
    EXPECT_EQ(table->addListener(pairListenerTestDesc(1, 7, 4, 3), &recorder), 5);
    const mgfx::SCollisionPairListenerSlot* s = table->slot(5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->listener, &recorder);
    EXPECT_EQ(s->pairList, 3u);
    EXPECT_EQ(s->mode, 1);
    EXPECT_EQ(s->threshold, 7);
    EXPECT_EQ(s->flags, 4u);
    table->clear();
    // Clearing must bring the separate count down along with the used bits.
    EXPECT_EQ(table->listenerCount(), 0u);
    EXPECT_EQ(table->slot(5), nullptr);
    // A pair list beyond the 32 would index past the lists.
    EXPECT_EQ(table->addListener(pairListenerTestDesc(0, 0, 0, 32), &recorder), -1);
}

TEST_F(CollisionPairListenerTest, AGroupSitsInOneMaskOnly) {
    const std::int32_t s = table->addListener({}, &recorder);
    EXPECT_TRUE(table->setGroup(s, 3, false));
    EXPECT_FALSE(table->setGroup(s, 3, true));
    // Repeating a group in the mask that already holds it succeeds.
    EXPECT_TRUE(table->setGroup(s, 3, false));
    // Group 31 is the highest bit of the mask; 32 below is refused.
    EXPECT_TRUE(table->setGroup(s, 31, true));
    EXPECT_FALSE(table->setGroup(s, 31, false));
    EXPECT_FALSE(table->setGroup(s, 32, false));
    // The next slot was never added, so it has no masks to set.
    EXPECT_FALSE(table->setGroup(s + 1, 0, false));
    EXPECT_EQ(table->slot(s)->maskA, 1u << 3);
    EXPECT_EQ(table->slot(s)->maskB, 1u << 31);
    EXPECT_TRUE(table->removeGroup(s, 3));
    // Mask B refused group 3 earlier and accepts it now that mask A has let it go.
    EXPECT_TRUE(table->setGroup(s, 3, true));
    EXPECT_EQ(table->slot(s)->maskA, 0u);
    EXPECT_EQ(table->slot(s)->maskB, (1u << 3) | (1u << 31));
}

// ---- membership

TEST_F(CollisionPairListenerTest, AddProxyEntersThroughTheMaskItsGroupsMeet) {
    // Slot 0 has group 1 in mask A and 2 in mask B; slot 1, in mode 1, has group 2 in mask A.
    // Group 2 therefore reaches slot 0 through B and slot 1 through A.
    const std::int32_t pairsBetween = slotWith(pairListenerTestDesc(0), 1, 2);
    const std::int32_t all = slotWith(pairListenerTestDesc(1), 2);
    CCollisionProxy* inA = proxy(1u << 1);
    CCollisionProxy* inB = proxy(1u << 2);
    CCollisionProxy* both = proxy((1u << 1) | (1u << 2));  // mask A wins
    CCollisionProxy* none = proxy(1u << 9);
    CCollisionProxy* noGroup = proxy(0);

    EXPECT_TRUE(table->addProxy(inA));
    EXPECT_TRUE(table->addProxy(inB));
    EXPECT_TRUE(table->addProxy(both));
    // A proxy whose groups meet no slot is accepted and enters nothing, while one without any
    // group bit is refused.
    EXPECT_TRUE(table->addProxy(none));
    EXPECT_FALSE(table->addProxy(noGroup));

    const std::uint32_t b0 = 1u << pairsBetween, b1 = 1u << all;
    struct Row {
        CCollisionProxy* p;
        std::uint32_t listeners, setB, modeAll;
        std::int32_t refs;
    };
    // For inB the slots are 0 and 1, giving listeners 3, setB 1 for slot 0, modeAll 2 for slot 1,
    // and three references: the fixture's and two slots'. For both, mask A is tried first in slot
    // 0, so its setB stays 0.
    for (const Row& r :
         {Row{inA, b0, 0, 0, 2}, Row{inB, b0 | b1, b0, b1, 3}, Row{both, b0 | b1, 0, b1, 3},
          Row{none, 0, 0, 0, 1}, Row{noGroup, 0, 0, 0, 1}}) {
        EXPECT_EQ(word(r.p, PairListenerTable::kWordListeners), r.listeners);
        EXPECT_EQ(word(r.p, PairListenerTable::kWordSetB), r.setB);
        EXPECT_EQ(word(r.p, PairListenerTable::kWordModeAll), r.modeAll);
        EXPECT_EQ(word(r.p, PairListenerTable::kWordExclusive), 0u);
        EXPECT_EQ(r.p->getRefCount(), r.refs);
    }
    // The members are inA, inB and both.
    EXPECT_EQ(table->slot(pairsBetween)->members.size(), 3u);
    // Entering again changes nothing and takes no second reference.
    EXPECT_TRUE(table->addProxy(inA));
    EXPECT_EQ(inA->getRefCount(), 2);
    EXPECT_EQ(table->slot(pairsBetween)->members.size(), 3u);
}

TEST_F(CollisionPairListenerTest, ExclusiveMembersBelongToOneSlotOnly) {
    // The order of creation matters: addProxy walks the slots upward, so it reaches the exclusive
    // slot before the later one with the same group.
    const std::int32_t shared = slotWith(pairListenerTestDesc(0), 1, 2);
    const std::int32_t exclusive = slotWith(pairListenerTestDesc(2), 3);
    const std::int32_t later = slotWith(pairListenerTestDesc(0), 3);

    CCollisionProxy* lone = proxy(1u << 3);
    // Entered into the exclusive slot, then refused by the next one: addProxy stops there.
    EXPECT_FALSE(table->addProxy(lone));
    EXPECT_EQ(word(lone, PairListenerTable::kWordExclusive), 1u);
    EXPECT_EQ(word(lone, PairListenerTable::kWordListeners), 1u << exclusive);
    // Being exclusive also bars the way into a lower slot and by a direct entry, not just through
    // addProxy.
    EXPECT_FALSE(table->enterProxy(shared, lone, false, false, false));
    EXPECT_FALSE(table->enterProxy(later, lone, false, true, false));
    EXPECT_EQ(table->slot(later)->members.size(), 0u);

    CCollisionProxy* member = proxy(1u << 1);
    EXPECT_TRUE(table->addProxy(member));
    // The other direction: a proxy that is already in a shared slot cannot become exclusive, and
    // the refusal leaves its words and references alone.
    EXPECT_FALSE(table->enterProxy(exclusive, member, false, false, true));
    EXPECT_EQ(word(member, PairListenerTable::kWordExclusive), 0u);
    EXPECT_EQ(word(member, PairListenerTable::kWordListeners), 1u << shared);
    EXPECT_EQ(member->getRefCount(), 2);

    // Leaving the exclusive slot frees the proxy for others.
    EXPECT_TRUE(table->removeMember(exclusive, lone));
    EXPECT_EQ(word(lone, PairListenerTable::kWordExclusive), 0u);
    EXPECT_TRUE(table->enterProxy(shared, lone, true, false, false));
}

TEST_F(CollisionPairListenerTest, RemovingAMemberClearsItsBitsAndReference) {
    // Group 2 enters slot 0 through mask B and slots 1 and 2 through mask A, so each proxy ends
    // with the fixture's reference plus three.
    const std::int32_t s0 = slotWith(pairListenerTestDesc(0), 1, 2);
    const std::int32_t s1 = slotWith(pairListenerTestDesc(1), 2);
    const std::int32_t s2 = slotWith(pairListenerTestDesc(0), 2);
    CCollisionProxy* p = proxy(1u << 2);
    CCollisionProxy* other = proxy(1u << 2);
    ASSERT_TRUE(table->addProxy(p));
    ASSERT_TRUE(table->addProxy(other));
    ASSERT_EQ(p->getRefCount(), 4);

    EXPECT_TRUE(table->removeMember(s1, p));
    // The second removal finds no member and must not release again, which the count of 3 below
    // confirms.
    EXPECT_FALSE(table->removeMember(s1, p));
    EXPECT_EQ(word(p, PairListenerTable::kWordListeners), (1u << s0) | (1u << s2));
    // Only slot 0 was joined through mask B, and leaving slot 1 must not touch that bit.
    EXPECT_EQ(word(p, PairListenerTable::kWordSetB), 1u << s0);
    EXPECT_EQ(word(p, PairListenerTable::kWordModeAll), 0u);
    EXPECT_EQ(p->getRefCount(), 3);
    EXPECT_EQ(table->slot(s1)->members.size(), 1u);
    EXPECT_EQ(table->slot(s1)->members[0], other);

    // Slot 1's masks meet p's groups but it is no longer a member there: false, no extra
    // release, and the other slots are still left.
    EXPECT_FALSE(table->removeProxy(p));
    for (int w = 0; w < 4; ++w) EXPECT_EQ(word(p, w), 0u) << w;
    // Slots 0 and 2 gave back their references, leaving the fixture's.
    EXPECT_EQ(p->getRefCount(), 1);
    EXPECT_EQ(table->slot(s0)->members.size(), 1u);

    // Removing a listener takes its members out.
    EXPECT_TRUE(table->removeListener(s1));
    EXPECT_EQ(word(other, PairListenerTable::kWordListeners), (1u << s0) | (1u << s2));
    EXPECT_EQ(word(other, PairListenerTable::kWordModeAll), 0u);
    // One reference from the fixture and one each from slots 0 and 2.
    EXPECT_EQ(other->getRefCount(), 3);
}

TEST_F(CollisionPairListenerTest, AFailedEntryLeavesTheProxyAsItWas) {
    const std::int32_t s = slotWith(pairListenerTestDesc(1), 1);
    CCollisionProxy* p = proxy(1u << 1);
    // The slot has no members yet, so the append in enterProxy needs storage and is the call that
    // fails.
    world.failNextAllocation();
    // All three options are on, so a word written before the failed append would show up as
    // non-zero.
    EXPECT_FALSE(table->enterProxy(s, p, true, true, true));
    for (int w = 0; w < 4; ++w) EXPECT_EQ(word(p, w), 0u) << w;
    EXPECT_EQ(p->getRefCount(), 1);
    EXPECT_TRUE(table->slot(s)->members.empty());
    // The same entry works once storage is available, so the failure left nothing behind that
    // blocks it.
    EXPECT_TRUE(table->enterProxy(s, p, true, true, true));
}

// ---- which pairs a slot hears

TEST_F(CollisionPairListenerTest, PairsAreHeardByTheSlotsTheirMembershipSelects) {
    // Slot 0: pairs between sets (group 1 in A, 2 in B); slot 1: all pairs of group 3;
    // slot 2: exclusive group 4; slot 3: pass-through, all pairs of group 5.
    const std::int32_t between = slotWith(pairListenerTestDesc(0), 1, 2);
    const std::int32_t all = slotWith(pairListenerTestDesc(1), 3);
    const std::int32_t exclusive = slotWith(pairListenerTestDesc(2), 4);
    const std::int32_t passing =
        slotWith(pairListenerTestDesc(1, 0, mgfx::kPairListenerPassThrough), 5);
    CCollisionProxy* a1 = proxy(1u << 1);
    CCollisionProxy* a2 = proxy(1u << 1);
    CCollisionProxy* b1 = proxy(1u << 2);
    CCollisionProxy* m1 = proxy(1u << 3);
    CCollisionProxy* m2 = proxy(1u << 3);
    CCollisionProxy* x1 = proxy(1u << 4);
    CCollisionProxy* x2 = proxy(1u << 4);
    CCollisionProxy* p1 = proxy(1u << 5);
    CCollisionProxy* p2 = proxy(1u << 5);
    CCollisionProxy* outsider = proxy(1u << 9);
    CCollisionProxy* outsider2 = proxy(1u << 9);
    // In slot 0 through mask A and in slot 1: the pair with a1 shares both slots.
    CCollisionProxy* am = proxy((1u << 1) | (1u << 3));
    CCollisionProxy* am2 = proxy((1u << 1) | (1u << 3));
    for (CCollisionProxy* p : proxies) table->addProxy(p);

    struct Case {
        const char* name;
        CCollisionProxy* a;
        CCollisionProxy* b;
        bool consumed;
        std::vector<std::int32_t> slots;
    };
    // The slots are listed in ascending order, as onPair walks them. For am with am2 both are in
    // slots 0 and 1 through mask A, so only slot 1, with mode 1, speaks; a1 with am share slot 0
    // alone, and it stays silent.
    const std::vector<Case> cases = {
        {"same mask of a mode-0 slot", a1, a2, false, {}},
        {"different masks", a1, b1, true, {between}},
        {"different masks, other order", b1, a2, true, {between}},
        {"mode 1, same mask", m1, m2, true, {all}},
        {"no common slot", a1, m1, false, {}},
        {"not members", outsider, outsider2, false, {}},
        {"exclusive with anyone", x1, outsider, true, {exclusive}},
        {"anyone with exclusive", a1, x2, true, {exclusive}},
        {"two exclusive of one slot", x1, x2, false, {}},
        {"pass-through", p1, p2, false, {passing}},
        {"mode 1 only", am, m1, true, {all}},
        // Both share slots 0 and 1; slot 0 holds both through mask A and stays silent.
        {"mode 1 beside a same-mask slot", am, am2, true, {all}},
        {"same mask beside mode 1", a1, am, false, {}},
    };
    // Its address serves as a recognizable result that must arrive unchanged.
    int token = 0;
    for (const Case& c : cases) {
        recorder.calls.clear();
        // Each case offers a new pair, so its count is 0 and meets threshold 0. The same frame
        // ends the previous case's contact, which goes unheard because no slot here asks for ends.
        EXPECT_EQ(frame({{c.a, c.b}}, &token)[0], c.consumed) << c.name;
        std::vector<std::int32_t> heard;
        for (const PairListenerTestCall& call : recorder.calls) {
            heard.push_back(call.slot);
            // The order of the call is kept, although the counter stores the pair by address.
            EXPECT_EQ(call.a, c.a) << c.name;
            EXPECT_EQ(call.b, c.b) << c.name;
            EXPECT_EQ(call.result, &token) << c.name;
        }
        EXPECT_EQ(heard, c.slots) << c.name;
    }
    // Outside a frame nothing is heard or consumed.
    recorder.calls.clear();
    EXPECT_FALSE(table->onPair(a1, b1, nullptr));
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(CollisionPairListenerTest, ASlotWithoutAListenerConsumesNothing) {
    // The slot counts as used and takes members, but has nobody to tell.
    const std::int32_t s = table->addListener(pairListenerTestDesc(1), nullptr);
    ASSERT_TRUE(table->setGroup(s, 1, false));
    CCollisionProxy* a = proxy(1u << 1);
    CCollisionProxy* b = proxy(1u << 1);
    table->addProxy(a);
    table->addProxy(b);
    EXPECT_FALSE(frame({{a, b}})[0]);
    // The slot is skipped before a counter is made, so its list stays empty.
    EXPECT_EQ(table->pairList(0).size(), 0u);
}

// ---- frame counting

TEST_F(CollisionPairListenerTest, ThresholdsAndFlagsChooseTheFramesHeard) {
    using mgfx::kPairListenerCountWindow;
    using mgfx::kPairListenerInvertWindow;
    using mgfx::kPairListenerNotifyEnd;
    struct Case {
        const char* name;
        std::int32_t threshold;
        std::uint32_t flags;
        std::vector<std::int32_t> counts;  // one per notification; -1 the end
    };
    // Eight frames of contact, then one without.
    const std::vector<Case> cases = {
        {"threshold 0: the first frame", 0, 0, {0}},
        {"threshold 2: the third frame", 2, 0, {2}},
        {"window up to 5: the first six", 5, kPairListenerCountWindow, {0, 1, 2, 3, 4, 5}},
        {"inverted window beyond 5",
         5,
         kPairListenerCountWindow | kPairListenerInvertWindow,
         {5, 6, 7}},
        {"threshold -1: only the end", -1, 0, {-1}},
        {"end flag", 1, kPairListenerNotifyEnd, {1, -1}},
        {"threshold beyond the contact", 20, 0, {}},
    };
    for (const Case& c : cases) {
        // Removes the slot of the case before, so that each case runs with a single listener. The
        // older proxies stay with the fixture until teardown.
        table->clear();
        recorder.calls.clear();
        // List 7 instead of the default 0 shows that the counter goes where the desc says.
        const std::int32_t s = slotWith(pairListenerTestDesc(1, c.threshold, c.flags, 7), 1);
        CCollisionProxy* a = proxy(1u << 1);
        CCollisionProxy* b = proxy(1u << 1);
        table->addProxy(a);
        table->addProxy(b);
        int token = 0;
        for (int f = 0; f < 8; ++f) {
            // The pair comes twice a frame, in both orders: it counts once.
            frame({{a, b}, {b, a}}, &token);
            EXPECT_EQ(table->pairList(7).size(), 1u) << c.name;
            // The stored count already includes the current frame, one more than the listener was
            // told.
            EXPECT_EQ(table->pairList(7)[0].frameCount, f + 1) << c.name;
        }
        // Nothing is touched in this frame, so the contact ends and its counter is dropped.
        frame({});
        EXPECT_EQ(table->pairList(7).size(), 0u) << c.name;
        std::vector<std::int32_t> counts;
        for (const PairListenerTestCall& call : recorder.calls) {
            counts.push_back(call.count);
            EXPECT_EQ(call.slot, s);
            // An end carries no result, since no pair was offered for it.
            EXPECT_EQ(call.result, call.count == -1 ? nullptr : &token) << c.name;
        }
        EXPECT_EQ(counts, c.counts) << c.name;
    }
}

TEST_F(CollisionPairListenerTest, AContactThatPausesStartsAgain) {
    // Threshold 0 with the end flag tells the first frame and the end of each contact, so a
    // restart is visible.
    slotWith(pairListenerTestDesc(1, 0, mgfx::kPairListenerNotifyEnd), 1);
    CCollisionProxy* a = proxy(1u << 1);
    CCollisionProxy* b = proxy(1u << 1);
    CCollisionProxy* c = proxy(1u << 1);
    for (CCollisionProxy* p : proxies) table->addProxy(p);
    frame({{a, b}, {a, c}});
    frame({{a, c}});
    frame({{a, b}, {a, c}});
    std::vector<std::pair<CCollisionProxy*, std::int32_t>> heard;
    for (const PairListenerTestCall& call : recorder.calls) {
        // An end is told in address order, so a may be either argument; the partner is whichever
        // one is not a.
        heard.emplace_back(call.a == a ? call.b : call.a, call.count);
    }
    using Heard = std::vector<std::pair<CCollisionProxy*, std::int32_t>>;
    // Frame one starts both contacts. In frame two c has count 1 and stays silent while b ends. In
    // frame three b starts over at 0 and c, at 2, is silent again.
    EXPECT_EQ(heard, (Heard{{b, 0}, {c, 0}, {b, -1}, {b, 0}}));
}

TEST_F(CollisionPairListenerTest, SlotsSharingAPairListCountApart) {
    // Both slots keep their counters in list 4 but differ in threshold, 0 against 1, so each is
    // told in another frame.
    const std::int32_t first = slotWith(pairListenerTestDesc(1, 0, 0, 4), 1);
    const std::int32_t second = slotWith(pairListenerTestDesc(1, 1, 0, 4), 1);
    CCollisionProxy* a = proxy(1u << 1);
    CCollisionProxy* b = proxy(1u << 1);
    table->addProxy(a);
    table->addProxy(b);
    frame({{a, b}});
    frame({{a, b}});
    // One contact has two counters here, one for each slot that hears it.
    EXPECT_EQ(table->pairList(4).size(), 2u);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].slot, first);
    EXPECT_EQ(recorder.calls[0].count, 0);
    EXPECT_EQ(recorder.calls[1].slot, second);
    EXPECT_EQ(recorder.calls[1].count, 1);
}

TEST_F(CollisionPairListenerTest, LeavingASlotEndsItsContactsThere) {
    const std::int32_t ends = slotWith(pairListenerTestDesc(1, -1), 1);
    CCollisionProxy* a = proxy(1u << 1);
    CCollisionProxy* b = proxy(1u << 1);
    CCollisionProxy* held = proxy(1u << 1);
    for (CCollisionProxy* p : proxies) table->addProxy(p);
    // The slot's reference is the last one on held.
    proxies.pop_back();
    held->release();
    // With threshold -1 the start of the contact is not told, so the first call can only be the
    // end.
    frame({{a, held}});
    ASSERT_TRUE(recorder.calls.empty());
    ASSERT_TRUE(table->removeMember(ends, held));
    // Told at once, while the proxy is still alive.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].count, -1);
    // Address order decides which argument is held. Its count is 1 because the slot gives up its
    // reference only after telling the listener.
    EXPECT_EQ(recorder.calls[0].a == held ? recorder.calls[0].aliveA : recorder.calls[0].aliveB,
              1u);
    EXPECT_EQ(table->pairList(0).size(), 0u);
    // The counter went with the member, so the next frame has no second end to tell.
    frame({});
    EXPECT_EQ(recorder.calls.size(), 1u);

    // A listener removed mid-contact leaves nothing for the next one in its slot.
    frame({{a, b}});
    ASSERT_TRUE(table->removeListener(ends));
    // The count stays at 1 even though threshold -1 asks for ends: removing a listener does not
    // tell it.
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(table->pairList(0).size(), 0u);
    EXPECT_EQ(slotWith(pairListenerTestDesc(1, 0), 1), ends);
    table->addProxy(a);
    table->addProxy(b);
    frame({{a, b}});
    ASSERT_EQ(recorder.calls.size(), 2u);
    // A counter left over from the old listener would have made this count 1 and missed threshold
    // 0.
    EXPECT_EQ(recorder.calls[1].count, 0);
}

TEST_F(CollisionPairListenerTest, ACounterThatCannotBeStoredIsNotHeard) {
    slotWith(pairListenerTestDesc(1, 0), 1);
    CCollisionProxy* a = proxy(1u << 1);
    CCollisionProxy* b = proxy(1u << 1);
    table->addProxy(a);
    table->addProxy(b);
    table->beginFrame();
    // Armed after the frame has begun, so that the failure hits the counter's append in onPair.
    world.failNextAllocation();
    // The slot still consumes the pair, although no counter could be stored and the listener is
    // not told.
    EXPECT_TRUE(table->onPair(a, b, nullptr));
    table->endFrame();
    EXPECT_TRUE(recorder.calls.empty());
    frame({{a, b}});
    ASSERT_EQ(recorder.calls.size(), 1u);
    // The failed frame was not counted, so the contact begins at 0 here.
    EXPECT_EQ(recorder.calls[0].count, 0);
}

// ---- the frame lock and teardown

TEST_F(CollisionPairListenerTest, TheTableStaysLockedFromBeginToEndOfFrame) {
    EXPECT_FALSE(table->isLocked());
    table->endFrame();  // outside a frame: nothing to release
    EXPECT_FALSE(table->isLocked());
    table->beginFrame();
    EXPECT_TRUE(table->isLocked());
    EXPECT_TRUE(table->isFrameOpen());

    // Atomic because the worker writes them while this thread reads them.
    std::atomic<bool> started{false};
    std::atomic<bool> added{false};
    std::thread worker([&] {
        started = true;
        table->addListener({}, &recorder);
        added = true;
    });
    while (!started) std::this_thread::yield();
    // Holds however far the worker has got, because addListener cannot return before endFrame.
    EXPECT_FALSE(added);
    EXPECT_EQ(table->listenerCount(), 0u);
    table->endFrame();
    // Joined before the checks below, so the worker's addListener has finished by then.
    worker.join();
    EXPECT_TRUE(added);
    EXPECT_FALSE(table->isLocked());
    EXPECT_FALSE(table->isFrameOpen());
    EXPECT_EQ(table->listenerCount(), 1u);
}

TEST_F(CollisionPairListenerTest, DestroyingTheTableGivesEverythingBack) {
    CCollisionProxy* a = proxy(1u << 1);
    CCollisionProxy* b = proxy(1u << 2);
    CCollisionProxy* x = proxy(1u << 4);
    // Measured with the proxies made but no slots yet, so any later growth belongs to the table.
    const long live = world.allocator().live();
    for (std::uint32_t list = 0; list < 3; ++list) {
        // Threshold -1 would report an end for each contact, so silence at teardown is a real
        // result and not a matter of settings.
        slotWith(pairListenerTestDesc(0, -1, 0, list), 1, 2);
    }
    slotWith(pairListenerTestDesc(2, 0, 0, 5), 4);
    for (CCollisionProxy* p : proxies) table->addProxy(p);
    // The first pair makes a counter in each of lists 0 to 2. The second is heard by the exclusive
    // slot of x, in list 5.
    frame({{a, b}, {x, a}});
    EXPECT_EQ(table->pairList(0).size(), 1u);
    EXPECT_EQ(table->pairList(5).size(), 1u);
    // The fixture's reference and one from each of the three slots with group 1.
    EXPECT_EQ(a->getRefCount(), 4);
    EXPECT_GT(world.allocator().live(), live);
    const std::size_t heard = recorder.calls.size();
    // Destroys the table with contacts still counted and members still entered; the fixture's
    // later reset then finds an empty pointer.
    table.reset();
    EXPECT_EQ(world.allocator().live(), live);
    for (CCollisionProxy* p : proxies) {
        EXPECT_EQ(p->getRefCount(), 1);
        for (int w = 0; w < 4; ++w) EXPECT_EQ(word(p, w), 0u);
    }
    // Ended silently: the listeners went with the table.
    EXPECT_EQ(recorder.calls.size(), heard);
}

}  // namespace
