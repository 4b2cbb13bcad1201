// A person standing on a field map: a field character of brain kind 2 built from one people
// record (metres and degrees; may be null). It places itself from its record, fades in from grey
// when first shown outside events, keeps the talk-event icon over its head up to date, asks for
// a remark now and then, and is reset before and re-attached after a battle that borrows its
// engine character. Game thread only.
#pragma once

#include <cstdint>

#include "field/chara/fm_character.h"

struct FieldNpcData;

class FMNpc : public FMICharacter {
public:
    // FMICharacter(charaId, -1, motionTag, brainKind); tweetTimer drawn from [0, 10) s;
    // setupChara(charaId, placementA, placementB, defer) with defer when no event with an id runs
    // and the engine character is not registered, or while the world re-places its characters
    // (never for id 0); friendIndex from charaToFriendIndex.
    FMNpc(std::int32_t charaId, std::int32_t motionTag, std::int32_t brainKind,
          std::int32_t placementA, std::int32_t placementB, const FieldNpcData* record);

    // The camera fade, the remark timer (down to 0) and updateTweet; true.
    bool updateVisibility(float dt) override;
    // Once: setup; unless immediate a fade from grey (0.3) to white over 0.2 s.
    void activate(bool immediate) override;
    // The engine character's resources are loaded (true without one).
    bool isReady() const override;
    // People make no footsteps.
    bool updateFootsteps(float /*dt*/) override { return true; }

    // The engine character bound to the stage's scene with its attachments and in the scene
    // list 0; the brain of brainKind when none; the record's facing and motion (MOTION_F_WAIT
    // without a record); a random motion frame, white, and the talk icon.
    void setup();
    // Position from the record (x 100, y on the ground below), rotation and motion; true.
    bool placeAtSpawn();
    // Unless forced only once activated: the talk icon (emotion icon 0, owner this person) while
    // the person's talk event (before, else after) has a field event entry, else removed.
    void updateTalkIcon(bool force);
    // Once activated and registered: attachments, the stage's scene, MOTION_F_WAIT.
    void reattach();
    // Once activated and registered: brain state 0, fade state 0, alpha 1 at rest, the engine
    // character reset and its look-at let go.
    void resetAfterEvent();
    // With the timer run out: a remark asked for with the distance to the player (1000 without
    // one), then the timer drawn from [10, 20) s.
    void updateTweet();

    const FieldNpcData* placement;  // not owned; may be null
    float tweetTimer = 0.0f;
    std::int32_t friendIndex = -1;
    // Set by the resident placing: the person stands for a party member, and the people entry's
    // character id that placed it (-1 when not placed from an entry).
    std::uint8_t partyMember = 0;
    std::int32_t placedAsId = -1;
};
