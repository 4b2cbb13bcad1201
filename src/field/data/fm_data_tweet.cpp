// The field remark table: copies the compiled-in rows and builds the per-kind remark lists.
#include "field/data/fm_data_tweet.h"

#include <algorithm>
#include <iterator>

// Ids double as array indexes, so a lookup by id is a bounds check and an address, while a lookup
// by kind goes through a map of lists. The lists hold pointers into m_remarks, not copies, so they
// stay usable as long as the table lives. Both arrays must be filled before the remarks are
// walked, because the walk reads each situation's kind.
void FMDataTweet::load() {
    std::copy(std::begin(kFMDataTweetSituationRows), std::end(kFMDataTweetSituationRows),
              m_situations);
    std::copy(std::begin(kFMDataTweetRemarkRows), std::end(kFMDataTweetRemarkRows), m_remarks);
    for (const FMDataTweetRemark& remark : m_remarks) {
        const FMDataTweetSituation* situation = getSituation(remark.situation);
        // A remark whose situation id is outside 0..89 joins no list, though getRemark() still
        // finds it.
        if (!situation) continue;
        m_lists[situation->kind].push_back(&remark);
    }
}

const FMDataTweetSituation* FMDataTweet::getSituation(std::int32_t id) const {
    if (id < 0 || id >= kTweetSituationCount) return nullptr;
    return &m_situations[id];
}

const FMDataTweetRemark* FMDataTweet::getRemark(std::int32_t id) const {
    if (id < 0 || id >= kTweetRemarkCount) return nullptr;
    return &m_remarks[id];
}

const FMDataTweetRemarkList* FMDataTweet::findRemarks(std::int32_t kind) const {
    const auto found = m_lists.find(kind);
    return found == m_lists.end() ? nullptr : &found->second;
}
