// The message balloon: construction, pages, range, showing a page and its frame window.
#include "widgets/balloon/balloon.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/modes/core/object_heap.h"
#include "save/state/event_bridges.h"
#include "sound/calls/sound_calls.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"
#include "widgets/balloon/balloon_frame_window.h"
#include "widgets/widget_event_services.h"

namespace {

// Name ids 0 to 95 are looked up; for others the name stays empty.
constexpr std::int32_t kSpeakerNameCount = 96;
constexpr float kLeaveSeconds = 0.25f;
constexpr float kEnterSeconds = 0.25f;
// Where the boxed page kinds open.
constexpr Vector4 kBoxPosition{325.0f, 370.0f, 0.0f, 0.0f};
constexpr Vector4 kZero{0.0f, 0.0f, 0.0f, 0.0f};

Vector4 toVector(const ScreenPoint& p) { return Vector4{p.v[0], p.v[1], p.v[2], p.v[3]}; }

// A text's measured size; an empty text measures nothing rather than the layout's marker value.
float measured(float size) { return std::max(0.0f, size); }

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

Balloon::Balloon() : m_layout(std::make_unique<vantor::UIDataBase>()) {
    m_layout->clear(true);
    if (vantor::UINode* root = m_layout->getRoot()) {
        for (const char* name : {"BalloonFrame", "BalloonText"}) {
            vantor::UINode* node = vantor::UINode::create(m_layout.get());
            if (node == nullptr) continue;
            node->setName(name);
            node->attachTo(root, true);
            // Keeps the first node that could be created, normally BalloonFrame; windows are later
            // built under it.
            if (m_frameNode == nullptr) m_frameNode = node;
        }
    }
    m_pages.reserve(16);
}

// The global ::stopVoice is called because the derived part is already gone and the virtual member
// would not reach its override. The window is deleted in the body, before the members and with
// them the layout that holds its parent node.
Balloon::~Balloon() {
    ::stopVoice(kVoiceSlot);
    vantor::deleteObject(m_window);
    m_window = nullptr;
}

// ---- Pages -------------------------------------------------------------------------------------

void Balloon::setMessages(const BalloonMessage& page, bool clearFirst) {
    if (clearFirst) {
        m_pages.clear();
        // The history holds page indices, so it means nothing once the pages are replaced.
        m_history.clear();
    }
    m_pages.push_back(page);
}

void Balloon::setMessageList(const std::vector<BalloonMessage>& list) {
    m_history.clear();
    m_pages = list;
}

std::int32_t Balloon::loadMessageSet(std::int32_t eventIndex) {
    m_pages.clear();
    m_history.clear();
    WidgetEventServices& services = widgetEventServices();
    // Without a path the page list stays empty, but the voice base is still taken from the event.
    if (const char* path = services.getEventMessagePath(eventIndex)) {
        services.loadEventMessages(path, m_pages);
    }
    m_voiceBase = services.getEventVoiceBase(eventIndex);
    return m_voiceBase;
}

void Balloon::loadMessageSetOnce(std::int32_t eventIndex) {
    // The same event is loaded again when no pages are held, so a load that gave none is retried
    // on the next call.
    if (eventIndex != m_messageSetId || m_pages.empty()) loadMessageSet(eventIndex);
    m_messageSetId = eventIndex;
}

void Balloon::setMessageKind(std::int32_t first, std::int32_t last, std::int32_t kind) {
    // A negative first changes nothing, while a last beyond the end is cut off: with 3 pages, 1 to
    // 9 changes pages 1 and 2.
    for (std::int32_t i = first; i >= 0 && i < pageCount() && i <= last; ++i) {
        BalloonMessage& page = m_pages[static_cast<std::size_t>(i)];
        // Kind-7 pages keep their kind, so changing a whole range does not make them visible.
        if (page.kind == 7) continue;
        page.kind = kind;
        switch (kind) {
            case 0:
            case 4:
                page.windowKind = 0;
                break;
            case 1:
                page.windowKind = 1;
                break;
            case 3:
                page.windowKind = 3;
                break;
            case 8:
                page.windowKind = 4;
                break;
            case 2:
            case 5:
            case 6:
            case 9:
                page.windowKind = 2;
                break;
            // For other kinds only the kind changes; the page keeps the window kind it had.
            default:
                break;
        }
    }
}

void Balloon::setPagePosition(std::int32_t page, const Vector4& position) {
    // Positions can only be set for pages already held, so the list has to be filled first.
    if (page < 0 || page >= pageCount()) return;
    m_positions[page] = position;
}

const Vector4* Balloon::pagePosition(std::int32_t page) const {
    const auto it = m_positions.find(page);
    return it != m_positions.end() ? &it->second : nullptr;
}

// The pointer leads into m_pages and is good only until pages are added or replaced.
BalloonMessage* Balloon::getPage(std::int32_t index) {
    if (index < 0 || index >= pageCount()) return nullptr;
    return &m_pages[static_cast<std::size_t>(index)];
}

const BalloonMessage* Balloon::getPage(std::int32_t index) const {
    if (index < 0 || index >= pageCount()) return nullptr;
    return &m_pages[static_cast<std::size_t>(index)];
}

// A page shown twice is listed twice, in the order shown. Indices that no longer have a page are
// skipped, and each copy gets its own index in pageIndex.
void Balloon::getPageHistory(std::vector<BalloonMessage>& out) const {
    out.clear();
    for (const std::int32_t index : m_history) {
        const BalloonMessage* page = getPage(index);
        if (page == nullptr) continue;
        out.push_back(*page);
        out.back().pageIndex = index;
    }
}

// ---- Showing -----------------------------------------------------------------------------------

void Balloon::setPageRange(std::int32_t first, std::int32_t last) {
    if (m_pages.empty()) {
        m_current = m_first = m_last = -1;
        return;
    }
    // With 3 pages, a range of 1 to 9 becomes 1 to 2, and 5 to 9 becomes 2 to 2, as first is never
    // left above last.
    m_first = std::max(first, 0);
    m_last = std::min(last, pageCount() - 1);
    m_first = std::min(m_first, m_last);
    // A current page of -1 stays so, which leaves the choice of a page to showPage().
    if (m_current >= 0) m_current = std::clamp(m_current, m_first, m_last);
}

void Balloon::showPage(std::int32_t index, bool animate) {
    // Without pages nothing changes, so the per-frame steps keep doing nothing.
    if (m_pages.empty()) return;
    const std::int32_t previous = m_current;
    // Only m_first and the page count bound the index, not m_last; a caller that must stop at the
    // end of the range has to compare with m_last itself.
    m_current = std::max(index, m_first);
    m_current = std::clamp(m_current, 0, pageCount() - 1);
    // The window comes first because fillText() writes into it, and onPageShown() comes last so
    // that overrides find the finished page.
    buildWindow(previous, m_current, animate);
    fillText(m_pages[static_cast<std::size_t>(m_current)]);
    onPageShown(m_current);
}

void Balloon::showRange(std::int32_t first, std::int32_t last, bool startedFlag) {
    // The range has to be set before the page, since showPage() uses m_first as its lower bound.
    setPageRange(first, last);
    showPage(first, true);
    m_started = startedFlag;
}

void Balloon::nextPage() {
    // Passing false lets buildWindow() keep the current window if the two pages are alike enough.
    showPage(m_current + 1, false);
    m_nextRequested = false;
}

void Balloon::onPageShown(std::int32_t page) {
    if (m_window) {
        m_window->setSkipIcon(m_skipIconEnabled);
        m_window->update(0.0f);
    }
    m_history.push_back(page);
}

void Balloon::startClose() {
    if (m_window) m_window->playLeave(kLeaveSeconds);
    m_state = STATE_CLOSING;
}

void Balloon::reset() {
    // With the current and last page both at -1, isRangeDone() reports true in the idle state. The
    // pages, the history and the window are kept.
    m_current = -1;
    m_last = -1;
    m_inputEnabled = true;
    m_nextRequested = false;
    m_hold = false;
    m_state = STATE_IDLE;
}

void Balloon::fillWindowSettings(const BalloonMessage& page, BalloonWindowSettings& out) {
    // Starts from defaults, so nothing of an earlier page carries over.
    out = BalloonWindowSettings{};
    out.speakerNameId = page.speakerNameId;
    out.windowKind = page.windowKind;
    // Kind 2 only replaces a window kind of 0, while kind 3 below overrides whatever the page
    // asked for.
    if (page.kind == 2 && out.windowKind == 0) out.windowKind = 2;
    if (page.kind == 0) {
        out.anchorMode = 1;
    } else if (page.kind == 3) {
        out.windowKind = 3;
    }
}

void Balloon::buildWindow(std::int32_t previous, std::int32_t next, bool animate) {
    const BalloonMessage* page = getPage(next);
    if (page == nullptr) return;
    BalloonWindowSettings settings;
    fillWindowSettings(*page, settings);

    // The window is reused only on a turn without animation, from a valid page of the same kind.
    // For kinds 0 and 1 the actor must match too: kind 0 from actor 7 to actor 8 rebuilds without
    // the opening animation, while kind 2 keeps its window whoever speaks.
    bool rebuild = true;
    bool openAnimation = true;
    if (!animate) {
        const BalloonMessage* before = getPage(previous);
        if (before != nullptr && m_window != nullptr) {
            const bool speakerChanged =
                (page->kind == 0 || page->kind == 1) && page->characterId != before->characterId;
            rebuild = page->kind != before->kind || speakerChanged;
            openAnimation = false;
        }
    }

    Vector4 position = kZero;
    // A stored position counts only for kinds the switch leaves alone, such as 6, 7 and 9. Kinds 0
    // and 1 follow their actor and the boxed kinds use the fixed place.
    if (const Vector4* set = pagePosition(next)) position = *set;
    switch (page->kind) {
        case 0:
        case 1:
            position = toVector(projectActorToScreen(page->characterId, kSpeakerPoint));
            break;
        case 2:
        case 3:
        case 4:
        case 5:
        case 8:
            position = kBoxPosition;
            break;
        default:
            break;
    }

    if (rebuild) {
        vantor::deleteObject(m_window);
        m_window = vantor::newObject<BalloonFrameWindow>(m_frameNode);
        m_state = STATE_OPENING;
        if (m_window == nullptr) return;
        m_window->setup(settings, position, kZero);
        if (openAnimation) {
            m_window->playEnter(kEnterSeconds);
        } else {
            m_window->finishEnter();
        }
        return;
    }
    // A reused window takes the new settings and goes straight to STATE_OPENED, without passing
    // through STATE_OPENING.
    m_window->setup(settings, position, kZero);
    m_window->finishEnter();
    m_state = STATE_OPENED;
}

void Balloon::fillText(const BalloonMessage& page) {
    if (m_window == nullptr) return;
    vantor::JText& text = m_window->getText();
    text.setText(page.text.c_str());
    if (vantor::UIText* name = m_window->getSpeakerName()) {
        // Emptied first, because a reused window would otherwise still show the previous speaker
        // when this page has no name.
        name->setText("");
        const char* speaker = nullptr;
        if (page.speakerNameId >= 0 && page.speakerNameId < kSpeakerNameCount) {
            speaker = widgetEventServices().speakerNameOf(page.speakerNameId);
        }
        if (speaker != nullptr) {
            const std::string line = std::string(speaker) + " : ";
            name->setText(line.c_str());
            // The first glyph has a position only after layout, and the name is lined up with its
            // x.
            text.layoutIfDirty();
            float first[4];
            text.getPosition(first);
            name->position.x = first[0];
        }
    }
    // The size, the line count and the first glyph are those of the text just set.
    text.layoutIfDirty();
    switch (page.kind) {
        case 0:
        case 9:
            // The panel grows with the text by a fixed margin: a text of 200 by 40 gets a panel of
            // 270 by 63.
            m_window->placePanel(Vector4{measured(text.getWidth()) + 70.0f,
                                         measured(text.getHeight()) + 23.0f, 0.0f, 0.0f});
            break;
        case 1: {
            // One line pitch is added per line break: a text of 200 by 40 with font size 20, line
            // space 4 and last line index 1 gets a panel of 231 by 64.
            const float pitch = text.getFontSize() + text.getLineSpace();
            const float breaks = static_cast<float>(text.lastLineIndex());
            m_window->placePanel(Vector4{measured(text.getWidth()) + 31.0f,
                                         measured(text.getHeight()) + breaks * pitch, 0.0f, 0.0f});
            break;
        }
        // Other kinds keep the panel their window came with.
        default:
            break;
    }
}

// ---- Settings and state ------------------------------------------------------------------------

void Balloon::setSkipIconShown(bool shown) {
    if (m_window) m_window->setSkipIcon(shown);
    // Stored as well, so that onPageShown() gives the same setting to windows built later.
    m_skipIconEnabled = shown;
}

void Balloon::setAutoAdvance(bool on) {
    // While input is off or the balloon is held, the request is ignored, whether it turns the mode
    // on or off.
    if (m_inputEnabled && !m_hold) m_autoAdvance = on;
}

// Reading clears the flag, so each range shown with it is reported once.
bool Balloon::takeResultFlag() {
    const bool started = m_started;
    m_started = false;
    return started;
}

bool Balloon::isRangeDone() const {
    switch (m_state) {
        case STATE_IDLE:
            return m_current >= m_last;
        case STATE_WAIT_CLOSE:
            // Here the page numbers do not matter; the range counts as done only while the balloon
            // is held.
            return m_hold;
        case STATE_CLOSING:
            // Closing also waits for the leave animation started by startClose(); without a window
            // there is nothing to wait for.
            return m_current >= m_last && (m_window == nullptr || !m_window->isAnimating());
        default:
            return false;
    }
}
