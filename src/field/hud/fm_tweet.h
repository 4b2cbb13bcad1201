// The party's remarks on the field: which remark of the remark table a situation brings, by whom,
// and when it is handed to the remark log (FMTweetLog) on the HUD.
//
// One instance per field visit, made and deleted by the field world, which runs update in every
// frame without an event with an id. A trigger collects the remarks of its kind spoken by the
// given characters (12 slots, -1 empty) within their event windows, filters them by the trigger's
// parameter, and picks one at random; the pick then has to pass its situation's chance (except in
// immediate mode). A remark with a reply goes, with its reply, to the follow-up queue, which is
// handed over first and 0.25 s apart; other remarks wait in the pending queue, 6 s of quiet screen
// apart. Unique triggers skip remarks said in this visit; clearQueues keeps that memory. Nothing
// is picked on a map whose information record forbids remarks. Game thread only.
#pragma once

#include <cstdint>
#include <deque>

#include "app/memory/singleton.h"
#include "app/memory/std_allocator.h"
#include "field/world/fm_call_log.h"

class FMTweetLog;
struct FMDataTweetSituation;

// The triggers' tests on a situation row.
namespace fm_tweet_filter {
// An item remark: the row's category (not negative) is the item's, and its phase word follows
// story event 461 (above 0 once it has run, below 1 before).
bool itemGathered(const FMDataTweetSituation& row, std::int32_t category, bool laterPhase);
// A person's remark: the row's distance (not negative) reaches the person.
bool nearPerson(const FMDataTweetSituation& row, float distance);
// The row's parameter is the key (first visit, time of day, weather, gimmick use, map enter).
bool keyed(const FMDataTweetSituation& row, std::int32_t key);
}  // namespace fm_tweet_filter

// A remark picked: its id, its speaker and the id of its reply (-1 none).
struct FMTweetPick {
    std::int32_t id = -1;
    std::int32_t character = -1;
    std::int32_t reply = -1;
};

class FMTweet : public vantor::VNSingleton<FMTweet> {
public:
    static constexpr std::int32_t kFormationSlots = 12;
    // Seconds before the first hand-over, after a plain remark and between a remark and its
    // reply.
    static constexpr float kFirstCooldown = 1.0f;
    static constexpr float kPlainCooldown = 6.0f;
    static constexpr float kReplyCooldown = 0.25f;

    using Members = std::int32_t[kFormationSlots];
    using Picks = std::deque<FMTweetPick, vantor::StdAllocator<FMTweetPick>>;
    using Ids = std::deque<std::int32_t, vantor::StdAllocator<std::int32_t>>;

    FMTweet() : VNSingleton(this) {}
    ~FMTweet() override = default;

    // Runs the cooldown down while the log shows nothing, then hands the next follow-up (with
    // priority) or pending remark to the log; true.
    bool update(float dt);
    // Drops the queued remarks; the said lists stay.
    void clearQueues();

    // Appends, per remark of the kind in table order, the pick for the first slot whose character
    // speaks it inside its event window: to outAll (when given) always, to out unless unique and
    // already said (then the next slot is tried).
    void collectCandidates(std::int32_t kind, const Members& characters, Picks* out, Picks* outAll,
                           bool unique);
    // Picks one candidate at random and queues it (after its chance) or, immediate, hands it to
    // the log at once; false on a map without remarks, without candidates or when the chance
    // fails.
    bool pickRandomTweet(const Picks& candidates, bool immediate);
    // The reply row (kind 20) of the id; out unchanged and false when none.
    bool findReply(std::int32_t replyId, FMTweetPick& out) const;
    bool wasSaid(std::int32_t id) const;

    // The triggers. Those marked "waits" answer false at once while the log shows a remark.
    // Low life of character 0 (ratio current / maximum); unique, waits.
    bool tweetHealth(const Members& characters, float ratio);
    // Entering the map; unique, waits. True when the party has a map-enter remark for the map,
    // picked or not.
    bool tweetMapEnter(const Members& characters, std::int32_t mapIndex);
    // The first remark of the kind whose situation's parameter is the key; unique, waits.
    bool showRemarkByKey(std::int32_t kind, const Members& characters, std::int32_t key);
    // An alerted field character; a bought rumour about the map. Neither unique nor waiting.
    bool tweetEnemyAlert(const Members& characters);
    bool tweetRumor(const Members& characters);
    // A gathered item: the situation's parameter is the item's category (slot 0) and its
    // second word follows story event 461; unique, waits.
    bool tweetItemGathered(const Members& characters, std::int32_t itemId);
    // A person at the distance; the parameter is the farthest distance; unique, waits.
    bool tweetNearPerson(const Members& characters, float distance);
    // A gimmick's use, keyed by its action type; unique, waits.
    bool tweetGimmickUse(const Members& characters, std::int32_t key);
    // Something gathered without an item remark; unique, waits.
    bool tweetGathered(const Members& characters);

    const Picks& pending() const { return m_pending; }
    const Picks& followUps() const { return m_followUps; }
    const Ids& saidSingles() const { return m_saidSingles; }
    const Ids& saidPairs() const { return m_saidPairs; }
    float cooldown() const { return m_cooldown; }
    void setCooldown(float seconds) { m_cooldown = seconds; }

    // The log handed to: the HUD manager's unless one is set here (tests; null goes back).
    void useLog(FMTweetLog* log) { m_log = log; }
    FMTweetLog* log() const;
    bool isLogShowing() const;

    // The trigger calls received, bounded (tests and traces).
    FMCallLog calls;

private:
    // Keeps the candidates whose situation passes the test.
    template <class Test>
    static Picks filtered(const Picks& candidates, Test test);
    void pushToLog(std::int32_t id, bool priority);

    Picks m_pending;
    Picks m_followUps;
    Ids m_saidSingles;
    Ids m_saidPairs;
    float m_cooldown = kFirstCooldown;
    FMTweetLog* m_log = nullptr;
};
