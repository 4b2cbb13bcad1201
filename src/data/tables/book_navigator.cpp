// The book navigator: the hint table's read and the pick among the eligible hints.
#include "data/tables/book_navigator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "app/memory/random.h"
#include "data/items/item_services.h"
#include "data/party/party_services.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/xml_table.h"

namespace vantor {

namespace {

// Turns the rows of the hint table into BookNaviHint records and picks one of them to suit the
// player's progress. load resolves the text tags to indices once, so the pick compares only
// numbers. pickHint walks the list, asks eligible about the hints that can still win and draws
// among those left; eligible reads events, idea states and levels from the services, so no
// progress is cached here. The instance and its heap are kept side by side because destroy must
// hand the object back to that heap.
BookNavigator* g_bookNavigator = nullptr;
mgfx::IMemoryAllocator* g_bookNavigatorHeap = nullptr;

// One row as read: the tag columns as text.
struct BookNaviRow {
    std::string text;
    std::int32_t priority = 0;
    std::string startEvent, endEvent, recipeIdea, startState, endState;
    std::int32_t levelMin = 0, levelMax = 0;
};

// An event counts as run only for a real event number.
bool bookNaviEventRun(std::int32_t event) {
    // The sign test comes first, so -1 (no such event) never reaches the service. A hint without a
    // start event therefore never opens, and one without an end event never closes.
    return event >= 0 && partySaveServices().isEventExecuted(event);
}

}  // namespace

BookNavigator* BookNavigator::instance() {
    if (g_bookNavigator != nullptr) return g_bookNavigator;
    mgfx::IMemoryAllocator* heap = nullptr;
    BookNavigator* navigator = defaultHeapNew<BookNavigator>(heap);
    if (navigator == nullptr) return nullptr;
    g_bookNavigator = navigator;
    g_bookNavigatorHeap = heap;
    return navigator;
}

BookNavigator* BookNavigator::existing() { return g_bookNavigator; }

void BookNavigator::destroy() {
    BookNavigator* navigator = g_bookNavigator;
    if (navigator == nullptr) return;
    // Cleared before the object goes, so existing() already answers null while the destructor
    // runs.
    g_bookNavigator = nullptr;
    defaultHeapDestroy(navigator, g_bookNavigatorHeap);
    g_bookNavigatorHeap = nullptr;
}

bool BookNavigator::loadAll() {
    BookNavigator* navigator = instance();
    return navigator != nullptr && navigator->load();
}

bool BookNavigator::load() {
    VNXMLTableReader<BookNaviRow> reader;
    auto& c = reader.fields;
    c.add<XML_FIELD_STRING>(&BookNaviRow::text, "text");
    c.add<XML_FIELD_INT>(&BookNaviRow::priority, "priority");
    c.add<XML_FIELD_STRING>(&BookNaviRow::startEvent, "start_event");
    c.add<XML_FIELD_STRING>(&BookNaviRow::endEvent, "end_event");
    c.add<XML_FIELD_STRING>(&BookNaviRow::recipeIdea, "recipeidea_tag");
    c.add<XML_FIELD_STRING>(&BookNaviRow::startState, "start_recipe_learn_state");
    c.add<XML_FIELD_STRING>(&BookNaviRow::endState, "end_recipe_learn_state");
    c.add<XML_FIELD_INT>(&BookNaviRow::levelMin, "alchemy_lv_min");
    c.add<XML_FIELD_INT>(&BookNaviRow::levelMax, "alchemy_lv_max");
    std::vector<BookNaviRow> rows;
    if (!reader.load(kFile, rows, kTableDecodeSlack)) return false;

    // The new list is built aside and moved in at the end. A successful load thus ends the life of
    // the old hints, and a pointer pickHint gave out earlier must not be used after it.
    std::vector<BookNaviHint> hints(rows.size());
    for (std::size_t n = 0; n < rows.size(); ++n) {
        BookNaviRow& row = rows[n];
        BookNaviHint& hint = hints[n];
        hint.index = static_cast<std::int32_t>(n);
        hint.text = std::move(row.text);
        hint.priority = row.priority;
        hint.startEvent = eventTagToIndex(row.startEvent.c_str());
        hint.endEvent = eventTagToIndex(row.endEvent.c_str());
        hint.recipeIdea = recipeIdeaTagToIndex(row.recipeIdea.c_str());
        hint.startLearnState = recipeLearnStateTagToIndex(row.startState.c_str());
        hint.endLearnState = recipeLearnStateTagToIndex(row.endState.c_str());
        hint.alchemyLevelMin = row.levelMin;
        hint.alchemyLevelMax = row.levelMax;
        // The condition covers both range tests: idea 555 gives 0, while -1 or 556 gives 1.
        hint.storyHint = hint.recipeIdea < 0 || hint.recipeIdea >= kRecipeIdeas ? 1 : 0;
    }
    m_hints = std::move(hints);
    return true;
}

bool BookNavigator::eligible(const BookNaviHint& hint) const {
    if (hint.storyHint != 0)
        return !bookNaviEventRun(hint.endEvent) && bookNaviEventRun(hint.startEvent);
    const std::int32_t state = partyWorldServices().recipeIdeaState(hint.recipeIdea);
    // The second test alone decides for a normal window: with 2..4, state 2 passes and state 3
    // fails. The first shuts windows whose end is not above their start, such as 4..4.
    if (state >= hint.endLearnState || state != hint.startLearnState) return false;
    const std::int32_t level = itemSaveServices().alchemyLevel();
    // Both bounds are inclusive: 4..9 accepts levels 4 and 9. A row without level columns has 0..0
    // and passes only at level 0.
    if (level < hint.alchemyLevelMin || level > hint.alchemyLevelMax) return false;
    return hint.startLearnState != kLearnStateOnFieldMapZero ||
           partyWorldServices().isCurrentFieldMapZero();
}

const BookNaviHint* BookNavigator::pickHint() {
    if (m_hints.empty()) return nullptr;
    // The eligible hints of the highest priority; below -1 none is kept.
    std::vector<const BookNaviHint*> kept;
    std::int32_t best = -1;
    for (const BookNaviHint& hint : m_hints) {
        // The cheap priority test comes first, so the services are not asked about a hint that
        // cannot win.
        if (hint.priority < best || !eligible(hint)) continue;
        if (hint.priority > best) {
            kept.clear();
            best = hint.priority;
        }
        kept.push_back(&hint);
    }
    if (kept.empty()) return nullptr;
    if (kept.size() == 1) return kept.front();
    // At least two hints are left here and their indices differ, so at most one is erased and the
    // draw range below is never empty.
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if ((*it)->index == m_lastShown) {
            kept.erase(it);
            break;
        }
    }
    const std::int32_t drawn = randomIntRange(0, static_cast<std::int32_t>(kept.size()) - 1);
    const BookNaviHint* hint = kept[static_cast<std::size_t>(drawn)];
    m_lastShown = hint->index;
    return hint;
}

}  // namespace vantor
