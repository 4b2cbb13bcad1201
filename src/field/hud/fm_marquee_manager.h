// The field ticker's inbox: news posted by the quests, rumors, recipe ideas and the
// event-management ledger while the key's event window in the marquee table is open, handed to
// the HUD's marquee at most one every half second. Also the line text of a key and the name of
// a message by its kind.
//
// One instance, made by the field world for a visit (null outside a field). It owns the
// messages it holds; a message handed on belongs to the marquee. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "app/memory/singleton.h"

// One posted message: the marquee key (its table record), the thing it names and which table
// names it (kind).
struct FMMarqueeMessage {
    std::int32_t key = -1;
    std::int32_t value = 0;
    std::int32_t kind = 0;
};

class FMMarqueeManager : public vantor::VNSingleton<FMMarqueeManager> {
public:
    // The keys of the marquee table.
    enum Key : std::int32_t {
        kKeyEventClear = 0,
        kKeyQuestClear = 1,
        kKeyRumorEnd = 2,
        kKeyLearnRecipe = 3,
        kKeyEventManagementStart = 4,
    };
    // The kinds of name: the event-management record's text, a quest's name, a rumor's name,
    // a recipe idea's sentence, the event-management entry's title.
    enum Kind : std::int32_t {
        kKindEventManagementText = 0,
        kKindQuest = 1,
        kKindRumor = 2,
        kKindRecipeIdea = 3,
        kKindEventManagementTitle = 4,
    };
    // The gap between two messages handed to the marquee.
    static constexpr float kFeedSeconds = 0.5f;
    // The bytes of a line, its terminator included.
    static constexpr std::size_t kLineBytes = 128;

    FMMarqueeManager() : VNSingleton(this) {}
    ~FMMarqueeManager() override;
    FMMarqueeManager(const FMMarqueeManager&) = delete;
    FMMarqueeManager& operator=(const FMMarqueeManager&) = delete;

    // Queues {key, value, kind} at the back of the inbox when the key has a record and its
    // window (start event run or none, end event not run or none) is open; false otherwise.
    bool post(std::int32_t key, std::int32_t value, std::int32_t kind);
    // Takes the message (made with vantor::newObject): key -1 is refused (false, the message
    // deleted); immediate hands it to the marquee at once, else it joins the inbox's back.
    bool push(FMMarqueeMessage* message, bool immediate);
    // Counts the gap down; once it is over, hands the inbox's front to the HUD's marquee (dropped
    // without one) and starts the gap again.
    void update(float dt);
    // Deletes every message of the inbox.
    void clear();
    // Removes the first waiting message equal in key, value and kind: the inbox's first, else
    // the marquee's queue; true when one was removed.
    bool removeQueued(std::int32_t key, std::int32_t value, std::int32_t kind);

    const std::deque<FMMarqueeMessage*>& inbox() const { return m_inbox; }
    float feedTimer() const { return m_feedTimer; }

    // The key's "Message" with the name in place of its first "%s" (plain text; any other "%"
    // stays as it is), cut to at most kLineBytes - 1 bytes at a whole code page 932 character.
    // Empty when the key has no record.
    static std::string lineOf(std::int32_t key, const std::string& name);
    // The name of value by kind; empty for an unknown kind or value.
    static std::string nameOf(std::int32_t kind, std::int32_t value);
    // The "Num" of the key's record; 0 without one.
    static std::int32_t priorityOf(std::int32_t key);

private:
    std::deque<FMMarqueeMessage*> m_inbox;  // owned
    float m_feedTimer = 0.0f;
};
