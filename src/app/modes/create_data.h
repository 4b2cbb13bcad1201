// The request record with which code asks the game-mode manager for a mode, or names one to remove.
//
// One flat record carries the type and the parameters of every mode that takes any; only the
// factory reads them. Every constructor ends with reset(), which writes some fields to values
// other than their construction defaults (calendarB 1, throwFlagA true). Records are copied
// whole into the manager's queue. Two neighbour lookups are hooks set by their owners:
// setMapLinkResolver (the destination constructor) and setFieldMapLookup (setFieldMap); with no
// hook set, a destination resolves to an unknown place (a request of type -1) and no map index
// is a known map.
// Game thread only.
#pragma once

#include <cstdint>

#include "app/memory/std_allocator.h"
#include "widgets/balloon/balloon_message.h"

class ByteBuffer;
class GameModeBase;
struct BtlReturn;

// A pair of ints; (-1, -1) is unset.
struct IntPair {
    std::int32_t first = -1;
    std::int32_t second = -1;
    void set(std::int32_t a, std::int32_t b) {
        first = a;
        second = b;
    }
    bool operator==(const IntPair&) const = default;
};

// Where the field mode starts: a map (or place) index and five placement words.
struct GameModeFieldPlace {
    std::int32_t mapIndex = -1;
    std::int32_t words[5] = {0, 0, 0, 0, 0};
};

// The field entry of a request: the place and the entry mode.
struct GameModeFieldEntry {
    std::int32_t mapIndex = -1;
    std::int32_t words[5] = {0, 0, 0, 0, 0};
    std::int32_t mode = 0;
};

// The placement of the movie mode's picture.
struct GameModeMovieView {
    std::int32_t kind = 0;  // 0 default placement, 1 values give it
    std::int32_t values[4] = {0, 0, 0, 0};
    bool flag = true;
};

// One encyclopedia page request (plain data owned by the encyclopedia).
struct LibraryPageRequest {
    std::int32_t words[4] = {0, 0, 0, 0};
};

// A map-link destination (three ints) and the place it resolves to.
struct MapLinkDestination {
    std::int32_t words[3] = {0, 0, 0};
};
struct MapLinkPlace {
    std::int32_t kind = -1;  // 0 field map, 1 world-map point, other: unknown
    GameModeFieldEntry entry;
};

// Fills place for a destination; the two ints are passed as 1 and 0.
using MapLinkResolver = void (*)(MapLinkPlace& place, const MapLinkDestination& destination,
                                 std::int32_t a, std::int32_t b);
void setMapLinkResolver(MapLinkResolver resolver);

// Copies the three words of a map's default entry placement; false when mapIndex is no map.
using FieldMapLookup = bool (*)(std::int32_t mapIndex, std::int32_t placement[3]);
void setFieldMapLookup(FieldMapLookup lookup);

struct GAMEMODE_CREATE_DATA {
    GAMEMODE_CREATE_DATA();
    explicit GAMEMODE_CREATE_DATA(std::int32_t type);
    GAMEMODE_CREATE_DATA(std::int32_t type, GameModeBase* caller);
    explicit GAMEMODE_CREATE_DATA(const MapLinkDestination& destination);
    GAMEMODE_CREATE_DATA(const GAMEMODE_CREATE_DATA&) = default;
    GAMEMODE_CREATE_DATA& operator=(const GAMEMODE_CREATE_DATA&) = default;
    virtual ~GAMEMODE_CREATE_DATA();

    void reset();

    // Each setter also sets the type.
    void setFieldMap(std::int32_t mapIndex);
    void setFieldMapAt(const GameModeFieldPlace& entry, std::int32_t mode);
    void setWorldMapAt(const GameModeFieldPlace& entry, std::int32_t mode);
    // The encounter and the result record the battle writes and the requester reads back.
    void setBattle(void* encountData, BtlReturn* result, bool flag1, bool flag2, bool flag3);
    void setCalendarMenu(std::int32_t variant, std::int32_t a, std::int32_t b, std::int32_t c);
    void addLibraryPage(const LibraryPageRequest& page);
    void setMix(std::int32_t a, bool b, std::int32_t c, std::int32_t d);
    void setMovie(std::int32_t movieId, bool flag);
    void setDelivery(std::intptr_t subject);
    void setOption(std::int32_t param);
    void setSaveLoad(GameModeBase* caller);
    void setShop(std::int32_t shopId);

    std::int32_t type = -1;
    std::int32_t param = -1;
    GameModeFieldEntry fieldEntry;
    GameModeBase* caller = nullptr;
    bool battleFlags[3] = {false, false, false};
    void* encountData = nullptr;
    BtlReturn* battleReturn = nullptr;
    vantor::Vector<BalloonMessage> balloonLines;
    std::int32_t voiceBase = -1;
    std::int32_t movieId = -1;
    bool movieFlag = false;
    GameModeMovieView movieView;
    IntPair worldPoint;
    std::int32_t worldValueA = -1;
    std::int32_t worldValueB = -1;
    std::int32_t spare = -1;
    std::int32_t shopId = -1;
    std::int32_t mixValueC = -1;
    std::int32_t mixValueD = -1;
    std::int32_t optionParam = -1;
    bool screenControlFlag = false;
    std::int32_t variant = 0;
    std::int32_t libraryParam = 0;
    bool mixValueB = false;
    std::int32_t mixValueA = -1;
    bool throwFlagA = false;
    bool throwSpare = false;
    bool throwFlagB = false;
    std::intptr_t subject = 0;
    // The save/load group: direction (true load), the save-data manager's user image and the
    // requester (its image pair, which the screen does not read).
    bool saveFlag = false;
    ByteBuffer* saveValueA = nullptr;
    std::intptr_t saveValueB = 0;
    vantor::Vector<LibraryPageRequest> libraryPages;
    std::int32_t calendarA = 0;
    std::int32_t calendarB = 0;
    std::int32_t calendarC = 0;
};
