// The party's remarks: candidates, filters, the random pick and the hand-over to the remark log.
#include "field/hud/fm_tweet.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/memory/random.h"
#include "data/items/item_data.h"
#include "field/data/fm_data_infomation.h"
#include "field/data/fm_data_tweet.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_tweet_log.h"
#include "field/world/current_field_map.h"
#include "field/world/field_trace.h"
#include "save/state/event_state.h"

namespace fm_tweet_detail {

// Situation kinds asked for by the triggers.
constexpr std::int32_t kKindHealth = 0;
// The kinds are the keys under which the table groups its remarks. Kind 20 is used only by
// findReply, to look up the answer to another remark.
constexpr std::int32_t kKindMapEnter = 1;
constexpr std::int32_t kKindEnemyAlert = 3;
constexpr std::int32_t kKindRumor = 4;
constexpr std::int32_t kKindItemGathered = 10;
constexpr std::int32_t kKindNearPerson = 16;
constexpr std::int32_t kKindGimmickUse = 17;
constexpr std::int32_t kKindGathered = 18;
constexpr std::int32_t kKindReply = 20;
// The story event after which the item remarks of the later phase apply.
constexpr std::int32_t kItemPhaseEvent = 461;
// Health thresholds are percent of the maximum; at or below half only the nearest one counts.
constexpr float kHealthHalf = 0.5f;

// Goes from the remark to its situation row, which holds the parameter, phase and chance. Null if
// the table, the remark or the row is missing; callers then drop the remark or treat its chance as
// 0.
const FMDataTweetSituation* situationOf(std::int32_t remarkId) {
    const FMDataTweet* table = FMDataTweet::instance();
    const FMDataTweetRemark* remark = table != nullptr ? table->getRemark(remarkId) : nullptr;
    return remark != nullptr ? table->getSituation(remark->situation) : nullptr;
}

// Whether the current map's information record allows remarks.
bool remarksAllowedHere() {
    const FMDataInfomation* info = FMDataInfomation::instance();
    const FMMapInfoRow* row = info != nullptr ? info->getMapInfo(getCurrentFieldMapId()) : nullptr;
    // A map without a record counts as not allowing remarks.
    return row != nullptr && row->remarks != 0;
}

}  // namespace fm_tweet_detail

namespace ftd = fm_tweet_detail;

// Phase 0 and below applies before the story event, 1 and above after it. The test for a negative
// parameter keeps a row with -1 from matching a category of -1.
bool fm_tweet_filter::itemGathered(const FMDataTweetSituation& row, std::int32_t category,
                                   bool laterPhase) {
    return row.parameter >= 0 && row.parameter == category &&
           (laterPhase ? row.phase > 0 : row.phase < 1);
}

// The parameter is the greatest distance, inclusive: 5 accepts 5.0 but not 5.1. A negative one
// accepts no distance.
bool fm_tweet_filter::nearPerson(const FMDataTweetSituation& row, float distance) {
    return row.parameter >= 0 && distance <= static_cast<float>(row.parameter);
}

bool fm_tweet_filter::keyed(const FMDataTweetSituation& row, std::int32_t key) {
    return row.parameter == key;
}

// A log set on this object wins over the HUD's. The HUD is asked again on each call, so its log
// may appear or go away later.
FMTweetLog* FMTweet::log() const {
    if (m_log != nullptr) return m_log;
    const FMAdvertiseCore* hud = FMAdvertiseCore::instance();
    return hud != nullptr ? hud->tweetLog() : nullptr;
}

bool FMTweet::isLogShowing() const {
    const FMTweetLog* shown = log();
    // Without a log nothing counts as showing, so the quiet time runs and the triggers are not
    // held back.
    return shown != nullptr && shown->isShowing();
}

void FMTweet::pushToLog(std::int32_t id, bool priority) {
    // Without a log the remark is dropped; update has then still taken it off its queue.
    if (FMTweetLog* target = log()) target->push(id, priority);
}

// Hands over at most one remark per call. The call that brings the quiet time to 0 pushes nothing;
// the next one does. Follow-ups go before plain remarks, so a waiting pair is finished before any
// plain remark gets its turn.
bool FMTweet::update(float dt) {
    if (m_cooldown > 0.0f) {
        // The quiet time runs only while no remark is on the screen.
        if (!isLogShowing()) m_cooldown = std::max(0.0f, m_cooldown - dt);
    } else if (!m_followUps.empty()) {
        pushToLog(m_followUps.front().id, true);
        m_followUps.pop_front();
        // The wait after a follow-up has its own length, so the gap between a remark and its reply
        // can differ from the one after a plain remark.
        m_cooldown = kReplyCooldown;
    } else if (!m_pending.empty()) {
        pushToLog(m_pending.front().id, false);
        m_pending.pop_front();
        m_cooldown = kPlainCooldown;
    }
    return true;
}

// The quiet time and the lists of said remarks stay, so a remark cleared before it was shown still
// counts as said.
void FMTweet::clearQueues() {
    m_pending.clear();
    m_followUps.clear();
}

bool FMTweet::wasSaid(std::int32_t id) const {
    return std::find(m_saidSingles.begin(), m_saidSingles.end(), id) != m_saidSingles.end() ||
           std::find(m_saidPairs.begin(), m_saidPairs.end(), id) != m_saidPairs.end();
}

// Gathers the rows of one kind whose speaker is among the characters and whose event window is
// open. With unique set, out leaves out remarks already said, while outAll gets them regardless;
// tweetMapEnter relies on that difference. Either list may be null.
void FMTweet::collectCandidates(std::int32_t kind, const Members& characters, Picks* out,
                                Picks* outAll, bool unique) {
    const FMDataTweet* table = FMDataTweet::instance();
    const FMDataTweetRemarkList* rows = table != nullptr ? table->findRemarks(kind) : nullptr;
    if (rows == nullptr) return;
    for (const FMDataTweetRemark* row : *rows) {
        if (row == nullptr) continue;
        for (const std::int32_t slot : characters) {
            if (row->speaker != slot || !isEventWindowOpen(row->eventFrom, row->eventUntil, false))
                continue;
            const FMTweetPick pick{row->id, row->speaker, row->followUp};
            // Has to come before the test for said remarks, or outAll would lose them too.
            if (outAll != nullptr) outAll->push_back(pick);
            if (unique && wasSaid(row->id)) continue;
            if (out != nullptr) out->push_back(pick);
            // One match is enough: a speaker found in two slots must not double the remark's odds
            // in the random pick.
            break;
        }
    }
}

// Searches the reply rows by id and checks neither the speaker nor the event window. On failure
// out is left as it was.
bool FMTweet::findReply(std::int32_t replyId, FMTweetPick& out) const {
    const FMDataTweet* table = FMDataTweet::instance();
    const FMDataTweetRemarkList* rows =
        table != nullptr ? table->findRemarks(ftd::kKindReply) : nullptr;
    if (rows == nullptr) return false;
    for (const FMDataTweetRemark* row : *rows) {
        if (row == nullptr || row->id != replyId) continue;
        out = FMTweetPick{row->id, row->speaker, row->followUp};
        return true;
    }
    return false;
}

// The common end of the triggers. It picks one candidate at random, rolls its chance unless
// immediate, queues it and marks it as said. False means that the map allows no remarks, that
// there were no candidates or that the roll failed.
bool FMTweet::pickRandomTweet(const Picks& candidates, bool immediate) {
    if (!ftd::remarksAllowedHere() || candidates.empty()) return false;
    const std::int32_t count = static_cast<std::int32_t>(candidates.size());
    // The upper bound is the last index, so three candidates draw from 0 to 2. The empty case has
    // to be ruled out before this.
    const FMTweetPick pick =
        candidates[static_cast<std::size_t>(vantor::randomIntRange(0, count - 1))];
    const FMDataTweetSituation* situation = ftd::situationOf(pick.id);
    const bool hasReply = pick.reply != -1;
    FMTweetPick reply;  // id -1 when no reply row answers
    // Immediate skips both the chance and the queue: the remark goes straight to the log and only
    // its reply waits, held back by the quiet time set here.
    if (immediate) {
        pushToLog(pick.id, hasReply);
        m_cooldown = kPlainCooldown;
        if (hasReply) {
            findReply(pick.reply, reply);
            m_followUps.push_back(reply);
        }
    } else {
        // A failed roll returns before anything is stored, so the remark is not marked as said and
        // can come up again at the next trigger.
        if (!vantor::chancePercent(situation != nullptr ? situation->chance : 0)) return false;
        if (hasReply) {
            findReply(pick.reply, reply);
            // Remark and reply enter the same queue one after the other, so no plain remark can
            // come between them.
            m_followUps.push_back(pick);
            m_followUps.push_back(reply);
        } else {
            m_pending.push_back(pick);
        }
    }
    // Marked when queued rather than when shown, so a second trigger cannot queue the same remark
    // again while it waits. A reply is marked along with its remark.
    if (hasReply) {
        m_saidPairs.push_back(pick.id);
        m_saidPairs.push_back(reply.id);
    } else {
        m_saidSingles.push_back(pick.id);
    }
    fieldTrace("field remark " + std::to_string(situation != nullptr ? situation->id : -1) + " " +
               std::to_string(pick.id) + " " + std::to_string(pick.character));
    return true;
}

// Keeps the candidates' order, on which tweetHealth and showRemarkByKey depend in their own way,
// and drops a remark without a situation row before the test sees it.
template <class Test>
FMTweet::Picks FMTweet::filtered(const Picks& candidates, Test test) {
    Picks kept;
    for (const FMTweetPick& pick : candidates) {
        const FMDataTweetSituation* situation = ftd::situationOf(pick.id);
        if (situation != nullptr && test(*situation)) kept.push_back(pick);
    }
    return kept;
}

// ---- triggers --------------------------------------------------------------------------------

bool FMTweet::tweetHealth(const Members& characters, float ratio) {
    char line[48];
    std::snprintf(line, sizeof line, "tweetHealth %.2f", static_cast<double>(ratio));
    calls.add(line);
    // Nothing is queued while a remark is on the screen. The call is recorded before this check,
    // so calls also lists refused triggers.
    if (isLogShowing()) return false;
    Picks candidates;
    collectCandidates(ftd::kKindHealth, characters, &candidates, nullptr, true);
    Picks kept;
    if (ratio <= ftd::kHealthHalf) {
        // The nearest threshold at or above the ratio; of equal ones the last in table order.
        float bound = ftd::kHealthHalf;
        // With thresholds 50, 30 and 10 and a ratio of 0.25, 50 is taken first, then 30 replaces
        // it and lowers the bound to 0.3; 10 fails because 0.25 is above 0.1. The 30 remark
        // remains.
        for (const FMTweetPick& pick : candidates) {
            const FMDataTweetSituation* situation = ftd::situationOf(pick.id);
            if (situation == nullptr) continue;
            const float threshold = static_cast<float>(situation->parameter) / 100.0f;
            if (ratio <= threshold && threshold <= bound) {
                // Replaces the whole list, so kept holds at most one remark.
                kept.assign(1, pick);
                bound = threshold;
            }
        }
    } else {
        // Above half, the thresholds over 50 stay in together and the random pick decides; the
        // ratio itself is not compared with them.
        kept = filtered(candidates, [](const FMDataTweetSituation& s) {
            return static_cast<float>(s.parameter) / 100.0f > ftd::kHealthHalf;
        });
    }
    return pickRandomTweet(kept, false);
}

// The result does not say whether a remark was queued. It is true when the map has a remark open
// to these characters, even if it was already said or the roll failed, and false while the log is
// showing.
bool FMTweet::tweetMapEnter(const Members& characters, std::int32_t mapIndex) {
    calls.add("tweetMapEnter " + std::to_string(mapIndex));
    if (isLogShowing()) return false;
    Picks candidates;
    Picks all;
    collectCandidates(ftd::kKindMapEnter, characters, &candidates, &all, true);
    const auto onMap = [mapIndex](const FMDataTweetSituation& s) {
        return fm_tweet_filter::keyed(s, mapIndex);
    };
    static_cast<void>(pickRandomTweet(filtered(candidates, onMap), false));
    return !filtered(all, onMap).empty();
}

bool FMTweet::showRemarkByKey(std::int32_t kind, const Members& characters, std::int32_t key) {
    calls.add("showRemarkByKey " + std::to_string(kind) + " " + std::to_string(key));
    if (isLogShowing()) return false;
    Picks candidates;
    collectCandidates(kind, characters, &candidates, nullptr, true);
    Picks kept = filtered(candidates, [key](const FMDataTweetSituation& s) {
        return fm_tweet_filter::keyed(s, key);
    });
    // Cut to the first match in table order, so the random pick has no choice left; the remark's
    // chance still applies.
    if (kept.size() > 1) kept.resize(1);
    return pickRandomTweet(kept, false);
}

// Unlike most triggers this one does not wait for the log and does not leave out remarks already
// said, so the same alert can be heard again and can be queued while another remark shows.
bool FMTweet::tweetEnemyAlert(const Members& characters) {
    calls.add("tweetEnemyAlert");
    Picks candidates;
    collectCandidates(ftd::kKindEnemyAlert, characters, &candidates, nullptr, false);
    return pickRandomTweet(candidates, false);
}

// Repeats are allowed and a showing log does not stop it, as with the enemy alert.
bool FMTweet::tweetRumor(const Members& characters) {
    calls.add("tweetRumor");
    Picks candidates;
    collectCandidates(ftd::kKindRumor, characters, &candidates, nullptr, false);
    return pickRandomTweet(candidates, false);
}

bool FMTweet::tweetItemGathered(const Members& characters, std::int32_t itemId) {
    calls.add("tweetItemGathered " + std::to_string(itemId));
    if (isLogShowing()) return false;
    Picks candidates;
    collectCandidates(ftd::kKindItemGathered, characters, &candidates, nullptr, true);
    // Remarks are tied to the item's category and not to the item, so different items of one
    // category share them.
    const std::int32_t category = vantor::ItemData::getItemCategory(itemId, 0);
    const bool later = isEventExecuted(ftd::kItemPhaseEvent);
    return pickRandomTweet(filtered(candidates,
                                    [category, later](const FMDataTweetSituation& s) {
                                        return fm_tweet_filter::itemGathered(s, category, later);
                                    }),
                           false);
}

bool FMTweet::tweetNearPerson(const Members& characters, float distance) {
    char line[64];
    // The first character is used only for this recorded line; the candidates come from the whole
    // list.
    std::snprintf(line, sizeof line, "tweetNearPerson %d %.1f", static_cast<int>(characters[0]),
                  static_cast<double>(distance));
    calls.add(line);
    if (isLogShowing()) return false;
    Picks candidates;
    collectCandidates(ftd::kKindNearPerson, characters, &candidates, nullptr, true);
    // Each remark brings its own range, so at a distance of 4 one with parameter 3 drops out while
    // one with 5 stays in.
    return pickRandomTweet(filtered(candidates,
                                    [distance](const FMDataTweetSituation& s) {
                                        return fm_tweet_filter::nearPerson(s, distance);
                                    }),
                           false);
}

bool FMTweet::tweetGimmickUse(const Members& characters, std::int32_t key) {
    calls.add("tweetGimmickUse " + std::to_string(key));
    if (isLogShowing()) return false;
    Picks candidates;
    collectCandidates(ftd::kKindGimmickUse, characters, &candidates, nullptr, true);
    // Unlike showRemarkByKey, several remarks with the same key stay in and the random pick
    // chooses among them.
    return pickRandomTweet(
        filtered(candidates,
                 [key](const FMDataTweetSituation& s) { return fm_tweet_filter::keyed(s, key); }),
        false);
}

bool FMTweet::tweetGathered(const Members& characters) {
    calls.add("tweetGathered");
    if (isLogShowing()) return false;
    Picks candidates;
    collectCandidates(ftd::kKindGathered, characters, &candidates, nullptr, true);
    // No filter here: any unsaid remark of this kind by one of the characters can be picked,
    // whatever its parameter.
    return pickRandomTweet(candidates, false);
}
