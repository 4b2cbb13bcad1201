// Two states that hand the field to a script-driven scene and wait for it. The book reading
// (type 36): back in the workshop the player character reads every book obtained but not yet
// read, between a begin scene and an end scene chosen by who reads (the second lead once event 84
// has run); a balloon between them tells the books read and the recipes learned, each book raised
// to knowledge 10. The recipe-idea process (type 0): the conceived recipe ideas are announced in
// the marquee and "conceiveRecipeComplete" plays its scene; the state ends in the frame no event
// runs after it, and arms the workshop's recipe-idea check again. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "field/state/fm_state_core.h"
#include "widgets/balloon/balloon_message.h"

class Balloon;
namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;

class FMStateReadBook : public FMIState {
public:
    enum Step : std::int32_t { kBeginScene = 0, kEndScene = 1, kReading = 2 };
    // Once it has run the second lead reads, her begin scene taking the argument.
    static constexpr std::int32_t kSecondLeadEvent = 84;
    static constexpr std::int32_t kSecondLeadArgument = 11131;
    static constexpr std::int32_t kReadLevel = 10;
    static constexpr std::int32_t kLinesPerPage = 3;
    static constexpr float kFadeSeconds = 0.5f;

    FMStateReadBook(std::int32_t bookPending, std::int32_t mapAtRequest);
    // The queued field music applied, the calendar HUD shown again for the map at request.
    ~FMStateReadBook() override;
    FMStateReadBook(const FMStateReadBook&) = delete;
    FMStateReadBook& operator=(const FMStateReadBook&) = delete;

    // The balloon made, the calendar HUD hidden, the player at rest, the HUD's prompt icon and
    // guide text gone; step 0, type 36, the reader chosen.
    void begin() override;
    bool update(float dt) override;
    // The field world; the balloon only while step 2 is current.
    bool draw() override;

    std::int32_t step() const;
    // 0: the protagonist reads; 1: the second lead.
    std::int32_t reader() const { return m_reader; }
    std::int32_t mapAtRequest() const { return m_mapAtRequest; }
    std::int32_t bookPending() const { return m_bookPending; }
    const std::vector<BalloonMessage>& pages() const { return m_pages; }
    // Null before begin (or without memory).
    const Balloon* balloon() const { return m_balloon; }

    // The pages of every book whose knowledge is 2 or 3, in book order: its "Read" page, then
    // its recipe lines three to a page; each such book is raised to knowledge 10 (which teaches
    // its recipes) as its pages are made.
    static std::vector<BalloonMessage> readPendingBooks();

private:
    void enterBeginScene();
    std::int32_t updateBeginScene(float dt);
    void enterEndScene();
    std::int32_t updateEndScene(float dt);
    void enterReading();
    std::int32_t updateReading(float dt);
    void drawAll();
    // At least one frame, then until no event runs.
    bool sceneOver();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateReadBook>* m_mode = nullptr;  // owned; default heap, object tag
    Balloon* m_balloon = nullptr;                 // owned (vantor::newObject)
    std::vector<BalloonMessage> m_pages;
    std::int32_t m_mapAtRequest = -1;
    std::int32_t m_bookPending = 0;
    std::int32_t m_reader = 0;
    bool m_eventSeen = false;
};

class FMStateRecipeIdeaProcess : public FMIState {
public:
    FMStateRecipeIdeaProcess();
    // The brains resumed; the field world's recipe-idea check armed again.
    ~FMStateRecipeIdeaProcess() override;
    FMStateRecipeIdeaProcess(const FMStateRecipeIdeaProcess&) = delete;
    FMStateRecipeIdeaProcess& operator=(const FMStateRecipeIdeaProcess&) = delete;

    // The conceived ideas announced and posted to the marquee, the news flag cleared, the
    // player at rest, the brains paused. The type stays 0.
    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    // The ideas announced at begin, in index order.
    const std::vector<std::int32_t>& announced() const { return m_announced; }
    bool scriptPending() const { return m_scriptPending; }

private:
    std::int32_t updateScene(float dt);
    void drawWorld();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateRecipeIdeaProcess>* m_mode = nullptr;  // owned; default heap, object tag
    std::vector<std::int32_t> m_announced;
    bool m_scriptPending = true;
};
