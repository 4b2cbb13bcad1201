// The field remark table: the situations in which party members may remark on the field, the
// remarks themselves, and for each situation kind the list of its remarks in id order. Filled in
// code by load() on the game thread at start-up; read-only afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "app/memory/singleton.h"
#include "app/memory/std_allocator.h"
#include "field/data/fm_idata.h"

constexpr std::int32_t kTweetSituationCount = 90;
constexpr std::int32_t kTweetRemarkCount = 303;

// When a remark may be made.
struct FMDataTweetSituation {
    std::int32_t id;           // own index
    std::int32_t chance;       // percent
    std::int32_t secondValue;  // 0 or 100
    std::int32_t kind;         // the key its remarks are listed under
    std::int32_t parameter;    // -1 none, else compared by the rule of the kind
    std::int32_t phase;        // 1: only once event 461 has run, -1: only before
    std::int32_t reserved[3];  // -1
};

// One spoken remark.
struct FMDataTweetRemark {
    std::int32_t id;          // own index
    std::int32_t situation;   // its situation's id
    std::int32_t speaker;     // party member 0..11
    std::int32_t eventFrom;   // event window: allowed once this has run (-1 none) ...
    std::int32_t eventUntil;  // ... and until this has run (-1 none)
    std::int32_t voice;
    std::int32_t reserved;  // 0
    const char* text;
    std::int32_t followUp;  // id of the remark that answers it, -1 none
};

using FMDataTweetRemarkList = vantor::Vector<const FMDataTweetRemark*>;

class FMDataTweet : public FMIData, public vantor::VNSingleton<FMDataTweet> {
public:
    FMDataTweet() : VNSingleton(this) {}
    ~FMDataTweet() override = default;

    // Copies the compiled-in records and lists every remark under its situation's kind. The
    // lists are not emptied first: a second load lists every remark twice.
    void load() override;

    // Situation 0..89, remark 0..302; null outside.
    const FMDataTweetSituation* getSituation(std::int32_t id) const;
    const FMDataTweetRemark* getRemark(std::int32_t id) const;
    // The remarks of a situation kind in id order; null when the kind has none.
    const FMDataTweetRemarkList* findRemarks(std::int32_t kind) const;

private:
    using ListMap =
        std::map<std::int32_t, FMDataTweetRemarkList, std::less<std::int32_t>,
                 vantor::StdAllocator<std::pair<const std::int32_t, FMDataTweetRemarkList>>>;

    FMDataTweetSituation m_situations[kTweetSituationCount] = {};
    FMDataTweetRemark m_remarks[kTweetRemarkCount] = {};
    ListMap m_lists;
};

// The compiled-in content (fm_data_tweet_rows.cpp), in id order.
extern const FMDataTweetSituation kFMDataTweetSituationRows[kTweetSituationCount];
extern const FMDataTweetRemark kFMDataTweetRemarkRows[kTweetRemarkCount];
