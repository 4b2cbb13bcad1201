// What the field world and its states ask of the field game mode that owns them: its event
// runner, its post-effect manager, its repeat-pass flag, the manager's settle flag and fixed
// step, the mode's command flag, whether the application is quitting, the screens the field
// states open over the field, and the map-link destinations the field leaves for. The mode lives
// above this library, so it installs the link while it lives; without one a neutral link answers
// (no runner, no post effects, no mode, nothing recorded). Game thread only.
#pragma once

#include <cstdint>
#include <vector>

class EventRunner;
class PostEffectManager;
struct BtlReturn;

// A game mode a field state opens over the field, which the field mode turns into its request
// record: the type with the type constructor (the variant word set, the field mode as the caller
// when asked), or the default record with the synthesis, save/load, shop, delivery,
// encyclopedia-page, battle or calendar-menu setter. The mode joins the layer's top group (the
// field's, which goes on running and drawing below it), or with ownGroup goes into a group of its
// own above it (a screen that leaves by popping its group).
struct FieldModeRequest {
    enum Form : std::int32_t {
        kTypeConstructor,
        kSetMix,
        kSetSaveLoad,
        kSetShop,          // type 18: shopId and the person's record as subject
        kSetDelivery,      // type 20: the delivery entry as subject
        kLibraryPage,      // type 7: one page request of libraryPage
        kSetBattle,        // type 1: the encounter, the result record and the three battle flags
        kSetCalendarMenu,  // type 17: the variant word and the three calendar words
    };
    // The field mode's own layer.
    static constexpr std::int32_t kOwnLayer = -1;

    std::int32_t type = -1;
    std::int32_t layer = 0;  // 0, 1 or kOwnLayer
    Form form = kTypeConstructor;
    bool ownGroup = false;
    bool fieldCaller = false;
    std::int32_t variant = 0;
    // The setMix arguments.
    std::int32_t mixA = -1;
    bool mixB = false;
    std::int32_t mixC = -1;
    std::int32_t mixD = -1;
    // The shop's id, the record the shop or delivery screen is handed (a pointer word; 0 none)
    // and the encyclopedia page's four words.
    std::int32_t shopId = -1;
    std::intptr_t subject = 0;
    std::int32_t libraryPage[4] = {0, 0, 0, 0};
    // The setBattle arguments; the result record is the requester's and outlives the battle.
    void* encounter = nullptr;
    BtlReturn* battleReturn = nullptr;
    bool battleFlags[3] = {false, false, false};
    // The setCalendarMenu words after the variant (the time target of the direct menu).
    std::int32_t calendar[3] = {0, 0, 0};
};

// What a map-link destination (kind, id, value) resolves to: the mode type of its request
// (0 a field map, 12 the world map, -1 nothing) and the place's kind and id (-1, -1 for none).
struct FieldDestination {
    std::int32_t type = -1;
    std::int32_t placeKind = -1;
    std::int32_t placeId = -1;
};

class FieldModeLink {
public:
    virtual ~FieldModeLink() = default;
    // The game mode's event runner; null without one.
    virtual EventRunner* eventRunner() { return nullptr; }
    virtual PostEffectManager* postEffectManager() { return nullptr; }
    // The mode's repeat-pass flag (interface slots 23 and 24).
    virtual void setRepeatPass(bool /*flag*/) {}
    virtual bool repeatPass() { return false; }
    // The manager runs its whole update loop once more in this frame.
    virtual void requestSettle() {}
    // The manager's next update runs with the fixed step of 1/60 s for one frame.
    virtual void requestFixedStep() {}
    // Event command 0x7800000d; while it is set the gimmicks are not triggered.
    virtual void setCommandFlag() {}
    virtual bool commandFlag() { return false; }
    // The application is quitting (loads stop early).
    virtual bool isQuitting() { return false; }
    // Queues the mode's request on the layer and carries out the queued requests at once.
    virtual void requestModeNow(const FieldModeRequest& /*request*/) {}
    // Queues the mode's request on the layer; the manager carries it out in its own loop.
    virtual void requestModeQueued(const FieldModeRequest& /*request*/) {}
    // Queues the clearing of the field mode's own layer (every mode on it goes).
    virtual void clearOwnLayer() {}
    // Whether the top group of layer 0 holds a mode of the type.
    virtual bool hasMode(std::int32_t /*type*/) { return false; }
    // The mode's event-command entry: runs a built list of commands (each a code word and its
    // operands, the list ended by ECT_END) at once through the field world.
    virtual void executeCommand(const std::vector<std::int32_t>& /*commands*/) {}
    // Whether a mode waits on the command (false: nobody does); done is set once it is satisfied.
    virtual bool queryWait(const std::vector<std::int32_t>& /*command*/, bool& /*done*/) {
        return false;
    }
    // The destination's request record, built by the destination constructor (nothing queued).
    virtual FieldDestination resolveDestination(std::int32_t /*kind*/, std::int32_t /*id*/,
                                                std::int32_t /*value*/) {
        return {};
    }
    // The destination's request replaces layer 0's top group (the field mode's) unless its type
    // is -1; answers the type.
    virtual std::int32_t replaceWithDestination(std::int32_t /*kind*/, std::int32_t /*id*/,
                                                std::int32_t /*value*/) {
        return -1;
    }
};

// The installed link, else the neutral one; never null.
FieldModeLink& fieldModeLink();
// The link must outlive its install; null installs the neutral one.
void setFieldModeLink(FieldModeLink* link);
// The event runner of the link, and whether it runs an event / has a current event id.
EventRunner* fieldEventRunner();
bool isFieldEventRunning();
bool fieldHasCurrentEventId();
