// The save kinds of the user list (a save slot, 30 kinds) and of the system list (the system
// file, 2 kinds), each with its block key, and the builders of both lists in their order. Until a
// kind gets its content it writes and reads an empty block. Game thread only.
#pragma once

#include <cstddef>

#include "save/image/user_data_base.h"

// Declares the kinds that make up a save slot and the system file, each a UserDataBase that
// supplies a key, a write and a read. A builder creates the objects of one list, and
// writeSaveImage or readSaveImage then goes through that list, binding each kind to the image
// before its write or read is called. The kinds declare no data members of their own, so a list
// can be built for a single save or load and dropped afterwards. A new kind needs its class here,
// a key unique in its list, a call in the builder and a higher count.
class UserDataPlayGo : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataEvent : public UserDataBase {
public:
    const char* keyName() const override;
    // Has no result of its own: writeKindBlock learns of a lack of room from overflowed() after
    // the block is closed.
    void write() override;
    bool read() override;
};

class UserDataKnowledge : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    // False becomes KindReadResult::failed for this kind alone; readSaveImage goes on with the
    // next kind, so what was read before stays in place.
    bool read() override;
};

class UserDataMoney : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataParty : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataFMap : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataFriend : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataLibrary : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataItem : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataTime : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

// Kept in a block apart from UserDataFMap's "fieldmap", so either one can be absent from an image
// while the other is still read.
class UserDataFMapEffect : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

// One of three kinds with related keys, beside "event" and "event_management"; each has its own
// block and is found by its full key.
class UserDataEventCheck : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataDate : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataGlobal : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataMixLv : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataExploreEquip : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataWMap : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataBonus : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

// Part of the save slot, written once per user image, unlike SystemData, which goes into the
// system file.
class UserDataSystem : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataDLCBgm : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataShop : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataQuest : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataMixRecipe : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataAchievement : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataGrow : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataRecipeIdea : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataRumor : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataDollmake : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataEventManagement : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

class UserDataInfo : public UserDataBase {
public:
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

// First kind of the system list. Since its constructor can set defaults, createSystemKindList may
// change state before any image is read; an image without this block then leaves those values
// alone, as read is not called.
class SystemData : public UserDataBase {
public:
    // The first construction in the run puts the system data's defaults in place.
    SystemData();
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

// Second kind of the system list, under the key "option". Its defaults are applied on
// construction, so the list is to be built before stored options are read, not after.
class SystemDataOption : public UserDataBase {
public:
    // The first construction in the run sets and applies the options' defaults.
    SystemDataOption();
    const char* keyName() const override;
    void write() override;
    bool read() override;
};

// Must match the number of addUserDataKind calls in createUserKindList, which reserves this many
// places. It is the full size, not a promise: with one failed allocation the list holds 29 kinds,
// and an image written from it has 29 blocks.
constexpr std::size_t kUserKindCount = 30;
// The same for createSystemKindList: SystemData and SystemDataOption.
constexpr std::size_t kSystemKindCount = 2;

// The kinds in list order; a kind that cannot be allocated is left out (the list is then short).
UserDataKindList createUserKindList();
// The caller owns the returned list, and the kinds are destroyed with it. Building it again in the
// same run makes new objects but does not repeat the first-construction defaults.
UserDataKindList createSystemKindList();
