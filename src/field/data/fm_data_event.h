// The field events other field code asks about: the remark log's event notice, a town map's
// map-link shortcut, a person's talk icon and a world-map place marker. One record of each
// kind, in an event block made by the constructor (default heap, object tag) and filled by
// load(). Read-only after load; game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/memory/singleton.h"
#include "field/data/fm_idata.h"

// A title and a message, code page 932.
struct FieldLogEventText {
    const char* title;
    const char* message;
};

struct FieldLogEventRecord {
    std::int32_t kind;  // the remark log treats kind 1 apart
    std::int32_t count;
    std::int32_t events[4];
    FieldLogEventText texts[2];
};

struct FieldMapLinkEvent {
    std::int32_t reserved;
    std::int32_t map;
    std::int32_t values[2];  // handed to the shortcut state
};

struct FieldTalkEvent {
    std::int32_t reserved;
    std::int32_t event;
    std::int32_t value;
    std::int32_t reservedTail[2];
};

struct FieldPlaceEvent {
    std::int32_t reserved;
    std::int32_t required[3];   // events that must have run, ended early by -1
    std::int32_t forbidden[3];  // events that must not have run, ended early by -1
    std::int32_t markerKind;    // 10 and 11 select two marker pictures
    std::int32_t placeKey;
    std::int32_t reservedTail;
};

class FMDataEvent : public FMIData, public vantor::VNSingleton<FMDataEvent> {
public:
    FMDataEvent();
    ~FMDataEvent() override;
    void load() override;

    // The log-event record of index 0; null for any other index.
    const FieldLogEventRecord* getLogEventRecord(std::int32_t index) const;
    // Appends the talk-icon record when its event is the given one; the list's size.
    std::int32_t collectTalkEvents(std::int32_t event,
                                   std::vector<const FieldTalkEvent*>& list) const;
    // Appends the map-link record when its map is the given one; the list's size.
    std::int32_t collectMapLinkEvents(std::int32_t map,
                                      std::vector<const FieldMapLinkEvent*>& list) const;
    // Appends the place-marker record when its key is the given one and its required events
    // have run and its forbidden ones have not; then orders the list by record position; the
    // list's size.
    std::int32_t collectPlaceEvents(std::int32_t placeKey,
                                    std::vector<const FieldPlaceEvent*>& list) const;

private:
    struct Block {
        FieldLogEventRecord logEvent;
        FieldMapLinkEvent mapLink;
        FieldTalkEvent talk;
        FieldPlaceEvent place;
    };
    Block* m_block = nullptr;
};
