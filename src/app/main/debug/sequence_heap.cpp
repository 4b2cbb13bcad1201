// Development sequence: heap and character memory tests.
#include "app/main/debug/sequence_heap.h"

#include <cstdio>

#include "app/framework/framework_services.h"
#include "app/main/debug/sequence_common.h"
#include "app/memory/allocation_tracker.h"
#include "app/memory/memory_allocator.h"
#include "app/modes/core/object_heap.h"
#include "data/party/party_roster.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_services.h"
#include "event/chara/player_chara_list.h"
#include "event/chara_debug.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"

namespace {

// Shows a choice list of ten development actions and runs the row that is decided. Each frame
// preUpdate feeds the list its input and acts on the result, while update and draw only pass the
// call on. Row texts are worked out from the tracker's switch and this value, so a row that
// touches either rebuilds the list. No code here assigns the value: it changes only when a
// developer edits it in the debugger during row 3.
std::int32_t g_counterBreakValue = -1;

}  // namespace

const std::int32_t SequenceHeapTest::kCheckedCharas[kCheckedCharaCount] = {
    0,  1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,
    15, 642, 643, 644, 645, 646, 647, 648, 649, 650, 673, 674, 675, 676, 677};

SequenceHeapTest::SequenceHeapTest() {
    setCostumeSubstitution(false);
    // The list may come back null. The menu build and the three frame methods check for that, and
    // the exit button still ends the sequence.
    m_list = vantor::newObject<BalloonSelect>(0);
    buildMenu();
}

SequenceHeapTest::~SequenceHeapTest() {
    // Switches both on whatever they were before the constructor ran; the earlier state is not
    // remembered.
    setCostumeSubstitution(true);
    vantor::deleteObject(m_list);
}

std::vector<std::string> SequenceHeapTest::rowTexts() {
    char counterBreak[64];
    // The longest result, with -2147483648, is 44 characters and a terminator, which fits the 64
    // bytes.
    std::snprintf(counterBreak, sizeof counterBreak, "setup counter-break value (now: %d)",
                  g_counterBreakValue);
    // A text's position is the case number in runRow, so the two must be reordered together and
    // kRowCount kept equal to their number.
    return {"dump video heap",
            "clear video heap counter",
            getBreakOnId() ? "disable video heap counter-break" : "enable video heap counter-break",
            counterBreak,
            "free fix chara",
            "mem-check chara",
            "load master chara",
            "dump mgfx system heap",
            "dump system heap",
            "dump user heap"};
}

void SequenceHeapTest::buildMenu() {
    if (m_list == nullptr) return;
    m_list->setOptions(rowTexts(), "test", true);
    m_list->setVisibleRows(kRowCount);
    m_list->open();
}

void SequenceHeapTest::preUpdate(float frameTime) {
    if (m_list != nullptr) {
        m_list->updateInput(frameTime);
        if (m_list->result == BalloonSelect::RESULT_DECIDED) {
            runRow(m_list->getCursor());
            // Makes the list active again after the row has run, so another row can be decided.
            m_list->setActive(true);
        } else if (m_list->result == BalloonSelect::RESULT_CANCELLED) {
            debug_sequence::popSelf(this);
            // popSelf may have deleted this object. Button 1 can also be the cancel press, so
            // falling through to the exit test could pop a second time through a dead pointer.
            return;
        }
    }
    if (debug_sequence::exitPressed(kEndButton, "#PAD_CROSS")) debug_sequence::popSelf(this);
}

void SequenceHeapTest::update(float frameTime) {
    if (m_list != nullptr) m_list->update(frameTime);
}

void SequenceHeapTest::draw() {
    if (m_list != nullptr) m_list->draw();
}

void SequenceHeapTest::runRow(std::int32_t row) {
    switch (row) {
        case 0:
            // The tracker and the engine keep no report to dump.
            break;
        case 1:
            allocationTracker().clear();
            break;
        case 2:
            setBreakOnId(!getBreakOnId());
            buildMenu();
            break;
        case 3:
            // A developer at the debugger sets the value before going on.
            stopInDebugger();
            // The signed value is passed on as its unsigned bit pattern: the initial -1 becomes
            // 0xFFFFFFFF.
            allocationTracker().setBreakId(static_cast<std::uint32_t>(g_counterBreakValue));
            buildMenu();
            break;
        case 4:
            emptyAllCharaRegistries();
            break;
        case 5:
            checkCharaMemory();
            break;
        case 6:
            prepareCharaRegistry(0, 0);
            break;
        case 7:
        case 8:
        case 9:
            // The engine heaps keep no block list to show.
            vantor::getHeapBlockCount(row == 7   ? vantor::HEAP_MAIN
                                      : row == 8 ? vantor::HEAP_UNALIGNED
                                                 : vantor::HEAP_DEFAULT);
            break;
        default:
            break;
    }
}

void SequenceHeapTest::checkCharaMemory() {
    // Registries are emptied before the first mark and again after each character, so what one
    // leaves there is not carried into the next measurement. The roster cut that follows is not
    // undone at the end.
    emptyAllCharaRegistries();
    vantor::rosterKeepPlayerOnly();
    // Marks are pushed default, unaligned, main and popped the other way round. A heap type
    // without a heap takes no mark, so only the marks really pushed are popped.
    constexpr std::int32_t kMarkTypes[3] = {vantor::HEAP_DEFAULT, vantor::HEAP_UNALIGNED,
                                            vantor::HEAP_MAIN};
    for (const std::int32_t id : kCheckedCharas) {
        bool pushed[3];
        for (int i = 0; i < 3; ++i) pushed[i] = vantor::pushHeapUsageMark(kMarkTypes[i]) >= 0;
        Chara* chara = acquireCharaEx(0, true, id, nullptr, 0, -1, false);
        // A type that took no mark keeps -1, and the report prints it as such.
        std::int32_t bytes[3] = {-1, -1, -1};
        // The marks are popped while the character is still held; after its release the heaps
        // would no longer show what it took.
        for (int i = 2; i >= 0; --i) {
            if (pushed[i]) bytes[i] = vantor::popHeapUsageMark();
        }
        releaseChara(chara);
        emptyAllCharaRegistries();
        // Index 2 is main and index 0 default, the reverse of the printed order.
        vantor::debugPrint("%s: main %d, unaligned %d, default %d\n", getCharaEnumName(id),
                           bytes[2], bytes[1], bytes[0]);
    }
    emptyAllCharaRegistries();
}

// The member hides the global function of the same name. Without the leading :: the first call
// would be to itself, without end.
void SequenceHeapTest::setCostumeSubstitution(bool on) {
    ::setCostumeSubstitution(on);
    ::setDollBodySubstitution(on);
}

void SequenceHeapTest::setBreakOnId(bool on) { setAllocationBreakOnId(on); }

bool SequenceHeapTest::getBreakOnId() { return getAllocationBreakOnId(); }

std::int32_t SequenceHeapTest::getCounterBreakValue() { return g_counterBreakValue; }
