// Book reading at home and the recipe-idea announcement, and their requests.
#include "field/state/fm_state_read_book.h"

#include <string>

#include "app/memory/memory_allocator.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/core/util_mode.h"
#include "data/items/item_data.h"
#include "event/services/event_area_services.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_marquee_manager.h"
#include "field/script/script_core.h"
#include "field/state/fm_state_gimmick_idioms.h"
#include "field/state/fm_state_steps.h"
#include "field/world/field_trace.h"
#include "field/world/field_world_hooks.h"
#include "field/world/fm_world.h"
#include "mix/recipeidea/recipe_idea_announce.h"
#include "save/state/event_state.h"
#include "save/state/user_data_knowledge.h"
#include "sound/calls/sound_calls.h"
#include "widgets/balloon/balloon.h"

namespace fm_read_book {

constexpr std::int32_t kPageKind = 3;
constexpr std::int32_t kBookSlots = 6;
constexpr std::int32_t kFadeBlackIn = 3;
constexpr std::int32_t kStoppedVoiceSlot = 0;
// Both tables are indexed by m_reader, which is 0 or 1, so the two must keep the same order and
// hold an entry for each reader.
constexpr const char* kBeginScripts[2] = {"readBookLinethBegin", "readBookVerdineBegin"};
constexpr const char* kEndScripts[2] = {"readBookLinethEnd", "readBookVerdineEnd"};
constexpr const char* kIdeaScript = "conceiveRecipeComplete";

// A book raised to kReadLevel (10) no longer matches, which keeps a later reading from telling it
// again.
bool isPending(std::int32_t knowledge) { return knowledge == 2 || knowledge == 3; }

// A page of the player character with no portrait and no title.
BalloonMessage pageOf(std::string text) {
    BalloonMessage page;
    page.kind = kPageKind;
    page.windowKind = kPageKind;
    page.characterId = getPlayerCharaId();
    page.speakerNameId = -1;
    page.voice = -1;
    page.text = std::move(text);
    return page;
}

// Wraps the name in a tag pair: "Read ", "Atlas" and "." give "Read <CLEG>Atlas<CLBR>.". A null
// name leaves nothing between the tags instead of reaching std::string, where a null pointer is
// undefined behaviour.
std::string named(const char* before, const char* name, const char* after) {
    std::string text = before;
    text += "<CLEG>";
    text += name != nullptr ? name : "";
    text += "<CLBR>";
    text += after;
    return text;
}

// The script call of a scene: the stack told that a state runs the event's end, the call, and
// the event it started (if any) pushed above.
void callScene(const char* function, const std::int32_t* argument) {
    // The argument is a pointer so that null can mean a call without arguments while 0 stays a
    // value that can be passed. It is read before the function returns, so callers may point at a
    // local.
    FMStateCore* states = FMStateCore::instance();
    if (states != nullptr) states->eventHandledByState = true;
    std::string line = std::string("field script ") + function;
    if (argument != nullptr) line += " " + std::to_string(*argument);
    fieldTrace(line);
    // With no script core the call is skipped, but the pending event is still requested below. The
    // waiting steps then see no event running and move on instead of hanging.
    if (nspSQ::ScriptCore* scripts = nspSQ::ScriptCore::instance()) {
        if (argument != nullptr) {
            static_cast<void>(scripts->callFunction1(function, *argument));
        } else {
            static_cast<void>(scripts->callFunction0(function));
        }
    }
    if (states != nullptr) states->requestPendingModeEvent();
}

void drawFieldWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

}  // namespace fm_read_book

void FMStateCore::requestReadBook(std::int32_t value) {
    record("requestReadBook", {value});
    const FMWorld* world = FMWorld::instance();
    // The map id is taken now because the destructor needs the map of the request, not whichever
    // is current by then. Without a world it is -1.
    push(new FMStateReadBook(value, world != nullptr ? world->getFieldMapId() : -1));
}

void FMStateCore::requestRecipeIdeaProcess() {
    record("requestRecipeIdeaProcess", {});
    push(new FMStateRecipeIdeaProcess());
}

// ---- The book reading --------------------------------------------------------------------------

FMStateReadBook::FMStateReadBook(std::int32_t bookPending, std::int32_t mapAtRequest)
    : FMIState("FMStateReadBook"), m_mapAtRequest(mapAtRequest), m_bookPending(bookPending) {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateReadBook>>(m_heap, this);
    // Without the step runner the object stays usable: begin skips its step change and step()
    // answers -1.
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateReadBook::drawAll;
    // Steps are numbered in the order they are added, so these calls must follow the Step enum.
    // That is not the order they run in: the path is kBeginScene (0), kReading (2), kEndScene (1).
    m_mode->addStep(&FMStateReadBook::enterBeginScene, &FMStateReadBook::updateBeginScene, nullptr);
    m_mode->addStep(&FMStateReadBook::enterEndScene, &FMStateReadBook::updateEndScene, nullptr);
    m_mode->addStep(&FMStateReadBook::enterReading, &FMStateReadBook::updateReading, nullptr);
}

FMStateReadBook::~FMStateReadBook() {
    if (FMWorld* world = FMWorld::instance()) {
        world->flushPendingBgm();
        world->updateCalendarKind(m_mapAtRequest);
    }
    vantor::deleteObject(m_balloon);
    m_balloon = nullptr;
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateReadBook::begin() {
    m_balloon = vantor::newObject<Balloon>();
    static_cast<void>(eventMenuServices().setCalendarHudShown(false));
    gimmickPlayerAtRest();
    if (FMAdvertiseCore* hud = FMAdvertiseCore::instance()) {
        hud->hidePromptIcon(true);
        hud->resetGuide();
    }
    if (m_mode != nullptr) m_mode->changeStep(kBeginScene);
    stateType = FMStateCore::kTypeReadBook;
    // Chosen once per reading, so the begin and end scenes belong to the same reader.
    m_reader = isEventExecuted(kSecondLeadEvent) ? 1 : 0;
}

bool FMStateReadBook::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStateReadBook::draw() { return drawSteps(m_mode); }

// The -1 given without a step runner equals no Step value, so comparisons such as the one in
// drawAll simply fail.
std::int32_t FMStateReadBook::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

// Installed as the step runner's draw hook. The world goes first so that the balloon lies on top
// of it.
void FMStateReadBook::drawAll() {
    fm_read_book::drawFieldWorld();
    if (m_balloon != nullptr && step() == kReading) static_cast<void>(m_balloon->draw());
}

// The first call after a scene starts answers false even if no event runs yet, which gives the
// event a frame to appear. With an event running for calls 1 to 40, call 41 answers true; with
// none at all, call 2 does.
bool FMStateReadBook::sceneOver() {
    if (gimmickEventRunning() || !m_eventSeen) {
        m_eventSeen = true;
        return false;
    }
    // Cleared because the begin and end scenes share the flag; left set, the end scene could count
    // as over on its first call.
    m_eventSeen = false;
    return true;
}

void FMStateReadBook::enterBeginScene() {
    // Only the second lead's begin script takes an argument; the protagonist's is called with
    // none.
    const std::int32_t argument = kSecondLeadArgument;
    fm_read_book::callScene(fm_read_book::kBeginScripts[m_reader],
                            m_reader == 1 ? &argument : nullptr);
}

std::int32_t FMStateReadBook::updateBeginScene(float) {
    if (sceneOver()) m_mode->changeStep(kReading);
    return 0;
}

// Unlike the begin scripts, both end scripts take an argument, the player character's id.
void FMStateReadBook::enterEndScene() {
    const std::int32_t player = getPlayerCharaId();
    fm_read_book::callScene(fm_read_book::kEndScripts[m_reader], &player);
}

std::int32_t FMStateReadBook::updateEndScene(float) {
    if (!sceneOver()) return 0;
    stopVoice(fm_read_book::kStoppedVoiceSlot);
    if (FMWorld* world = FMWorld::instance())
        world->startFade(fm_read_book::kFadeBlackIn, kFadeSeconds);
    // Set even when there is no world to fade, so the state can end either way.
    finished = true;
    return 0;
}

void FMStateReadBook::enterReading() {
    // This comes before the balloon check on purpose of order: reading the books also raises their
    // knowledge, so they count as read even when no balloon could be made.
    m_pages = readPendingBooks();
    if (m_balloon == nullptr) return;
    m_balloon->setMessageList(m_pages);
    // The last index is inclusive: 7 pages give 0 to 6. Casting before subtracting makes an empty
    // list give -1 rather than a wrapped unsigned value.
    m_balloon->setPageRange(0, static_cast<std::int32_t>(m_pages.size()) - 1);
    m_balloon->showPage(0, true);
}

std::int32_t FMStateReadBook::updateReading(float dt) {
    // Without pages the balloon never opens; otherwise it is idle again once it has closed.
    if (m_balloon != nullptr && !m_pages.empty()) {
        static_cast<void>(m_balloon->updateInput());
        static_cast<void>(m_balloon->update(dt));
        // Checked after the update, so a balloon that closes this frame leads to the end scene in
        // the same frame.
        if (m_balloon->getState() != Balloon::STATE_IDLE) return 0;
    }
    m_mode->changeStep(kEndScene);
    return 0;
}

std::vector<BalloonMessage> FMStateReadBook::readPendingBooks() {
    std::vector<BalloonMessage> pages;
    for (std::int32_t book = 0; book < kKnowledgeBooks; ++book) {
        if (!fm_read_book::isPending(getBookKnowledge(book))) continue;
        pages.push_back(fm_read_book::pageOf(
            fm_read_book::named("Read ", vantor::ItemData::getBookName(book), ".")));
        // Raised before the record is looked up, so a book without a record is also marked as read
        // and keeps just its "Read" page.
        static_cast<void>(setBookKnowledge(book, kReadLevel, false));
        fieldTrace("field read book " + std::to_string(book) + " knowledge " +
                   std::to_string(getBookKnowledge(book)));
        const vantor::ItemBookRecord* record = vantor::ItemData::getBook(book);
        if (record == nullptr) continue;
        std::string text;
        std::int32_t lines = 0;
        for (std::int32_t slot = 0; slot < fm_read_book::kBookSlots; ++slot) {
            const std::int32_t item = record->item(slot);
            // An empty slot is skipped, not taken as the end, so recipes may follow a gap.
            if (item == -1) continue;
            text += fm_read_book::named("Learned how to make ", vantor::ItemData::getItemName(item),
                                        ".<CR>");
            // Only filled slots are counted. Five recipes give a page of three here and one of two
            // after the loop; six give two full pages and nothing left over.
            if (++lines % kLinesPerPage == 0) {
                pages.push_back(fm_read_book::pageOf(std::move(text)));
                // A moved-from string has an unspecified value, so it is emptied explicitly before
                // more lines are added and before the leftover test below.
                text.clear();
            }
        }
        if (!text.empty()) pages.push_back(fm_read_book::pageOf(std::move(text)));
    }
    return pages;
}

// ---- The recipe-idea announcement --------------------------------------------------------------

FMStateRecipeIdeaProcess::FMStateRecipeIdeaProcess() : FMIState("FMStateRecipeIdeaProcess") {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateRecipeIdeaProcess>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateRecipeIdeaProcess::drawWorld;
    // The only step, number 0, has no enter callback; its script is started by the first update
    // instead.
    m_mode->addStep(nullptr, &FMStateRecipeIdeaProcess::updateScene, nullptr);
}

FMStateRecipeIdeaProcess::~FMStateRecipeIdeaProcess() {
    gimmickPauseCharacters(false);
    if (FMWorld* world = FMWorld::instance()) world->recipeIdeaCheckArmed = true;
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateRecipeIdeaProcess::begin() {
    // The announcement itself does not depend on the marquee: without one, the ideas are still
    // kept in m_announced and traced.
    m_announced = announceNewRecipeIdeas();
    FMMarqueeManager* marquee = FMMarqueeManager::instance();
    for (const std::int32_t idea : m_announced) {
        fieldTrace("field recipe idea announced " + std::to_string(idea));
        if (marquee != nullptr)
            static_cast<void>(marquee->post(FMMarqueeManager::kKeyLearnRecipe, idea,
                                            FMMarqueeManager::kKindRecipeIdea));
    }
    // The news the field world's poll reads: taken now.
    fieldWorldHooks().recipeIdeaPending = false;
    gimmickPlayerAtRest();
    gimmickPauseCharacters(true);
    if (m_mode != nullptr) m_mode->changeStep(0);
}

bool FMStateRecipeIdeaProcess::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStateRecipeIdeaProcess::draw() { return drawSteps(m_mode); }

void FMStateRecipeIdeaProcess::drawWorld() { fm_read_book::drawFieldWorld(); }

// The script is called once, on the first update, and the event test follows in the same call. If
// the script starts no event the state finishes in that frame, with none of the extra wait that
// sceneOver gives the book scenes.
std::int32_t FMStateRecipeIdeaProcess::updateScene(float) {
    if (m_scriptPending) {
        fm_read_book::callScene(fm_read_book::kIdeaScript, nullptr);
        m_scriptPending = false;
    }
    if (!gimmickEventRunning()) finished = true;
    return 0;
}
