// The request record: construction, reset, the setters and the two neighbour lookups.
#include "app/modes/create_data.h"

#include "app/modes/game_mode.h"

namespace {
MapLinkResolver g_mapLinkResolver = nullptr;
FieldMapLookup g_fieldMapLookup = nullptr;

void copyPlace(GameModeFieldEntry& to, const GameModeFieldPlace& from) {
    to.mapIndex = from.mapIndex;
    for (int i = 0; i < 5; ++i) to.words[i] = from.words[i];
}
}  // namespace

void setMapLinkResolver(MapLinkResolver resolver) { g_mapLinkResolver = resolver; }
void setFieldMapLookup(FieldMapLookup lookup) { g_fieldMapLookup = lookup; }

GAMEMODE_CREATE_DATA::GAMEMODE_CREATE_DATA() { reset(); }

GAMEMODE_CREATE_DATA::GAMEMODE_CREATE_DATA(std::int32_t modeType) : type(modeType) { reset(); }

GAMEMODE_CREATE_DATA::GAMEMODE_CREATE_DATA(std::int32_t modeType, GameModeBase* requester)
    : type(modeType), caller(requester) {
    reset();
}

GAMEMODE_CREATE_DATA::GAMEMODE_CREATE_DATA(const MapLinkDestination& destination) {
    reset();
    MapLinkPlace place;
    if (g_mapLinkResolver) g_mapLinkResolver(place, destination, 1, 0);
    if (place.kind == 0) {
        type = GAME_MODE_TYPE_INFO_FIELDMAP;
        fieldEntry = place.entry;
    } else if (place.kind == 1) {
        type = GAME_MODE_TYPE_INFO_WORLDMAP;
        fieldEntry = place.entry;
        worldPoint.set(place.entry.mapIndex, place.entry.mode);
    } else {
        // A destination that resolves to no place asks for nothing: the caller drops a request
        // of type -1.
        type = -1;
    }
}

GAMEMODE_CREATE_DATA::~GAMEMODE_CREATE_DATA() = default;

void GAMEMODE_CREATE_DATA::reset() {
    fieldEntry.mapIndex = -1;
    for (int i = 0; i < 4; ++i) fieldEntry.words[i] = 0;  // word 5 is kept
    fieldEntry.mode = 0;
    balloonLines.clear();
    voiceBase = -1;
    worldValueA = -1;
    worldValueB = -1;
    mixValueD = -1;
    optionParam = -1;
    screenControlFlag = false;
    variant = 0;
    throwFlagA = true;
    throwSpare = false;
    throwFlagB = false;
    saveFlag = false;
    saveValueA = nullptr;
    saveValueB = 0;
    calendarA = 0;
    calendarB = 1;
    calendarC = 0;
}

void GAMEMODE_CREATE_DATA::setFieldMap(std::int32_t mapIndex) {
    type = GAME_MODE_TYPE_INFO_FIELDMAP;
    fieldEntry.mapIndex = mapIndex;
    if (mapIndex == -1) return;
    std::int32_t placement[3] = {0, 0, 0};
    // An index that is no map keeps the entry as it was, like -1.
    if (!g_fieldMapLookup || !g_fieldMapLookup(mapIndex, placement)) return;
    fieldEntry.words[0] = 0;
    fieldEntry.words[1] = placement[0];
    fieldEntry.words[2] = placement[1];
    fieldEntry.words[3] = placement[2];
    fieldEntry.words[4] = 0;
    fieldEntry.mode = 0;
}

void GAMEMODE_CREATE_DATA::setFieldMapAt(const GameModeFieldPlace& entry, std::int32_t mode) {
    type = GAME_MODE_TYPE_INFO_FIELDMAP;
    copyPlace(fieldEntry, entry);
    fieldEntry.mode = mode;
}

void GAMEMODE_CREATE_DATA::setWorldMapAt(const GameModeFieldPlace& entry, std::int32_t mode) {
    type = GAME_MODE_TYPE_INFO_WORLDMAP;
    copyPlace(fieldEntry, entry);
    fieldEntry.mode = mode;
}

void GAMEMODE_CREATE_DATA::setBattle(void* data, BtlReturn* result, bool flag1, bool flag2,
                                     bool flag3) {
    type = GAME_MODE_TYPE_INFO_BATTLE;
    encountData = data;
    battleReturn = result;
    battleFlags[0] = flag1;
    battleFlags[1] = flag2;
    battleFlags[2] = flag3;
}

void GAMEMODE_CREATE_DATA::setCalendarMenu(std::int32_t calendarVariant, std::int32_t a,
                                           std::int32_t b, std::int32_t c) {
    type = GAME_MODE_TYPE_INFO_CALENDAR_MENU;
    variant = calendarVariant;
    calendarA = a;
    calendarB = b;
    calendarC = c;
}

void GAMEMODE_CREATE_DATA::addLibraryPage(const LibraryPageRequest& page) {
    type = GAME_MODE_TYPE_INFO_LIBRARY;
    libraryPages.push_back(page);
}

void GAMEMODE_CREATE_DATA::setMix(std::int32_t a, bool b, std::int32_t c, std::int32_t d) {
    type = GAME_MODE_TYPE_INFO_MIX;
    mixValueA = a;
    mixValueB = b;
    mixValueC = c;
    mixValueD = d;
}

void GAMEMODE_CREATE_DATA::setMovie(std::int32_t id, bool flag) {
    type = GAME_MODE_TYPE_INFO_MOVIE;
    movieId = id;
    movieFlag = flag;
}

void GAMEMODE_CREATE_DATA::setDelivery(std::intptr_t deliverySubject) {
    type = GAME_MODE_TYPE_INFO_DELIVERY;
    subject = deliverySubject;
}

void GAMEMODE_CREATE_DATA::setOption(std::int32_t value) {
    type = GAME_MODE_TYPE_INFO_OPTION;
    optionParam = value;
}

void GAMEMODE_CREATE_DATA::setSaveLoad(GameModeBase* requester) {
    type = GAME_MODE_TYPE_INFO_SAVELOAD;
    caller = requester;
}

void GAMEMODE_CREATE_DATA::setShop(std::int32_t id) {
    type = GAME_MODE_TYPE_INFO_SHOP;
    shopId = id;
}
