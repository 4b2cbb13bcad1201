// One pending action of a battle character: the command it was made with, its argument, target
// id and script, and its execute, which plays it.
//
// Provisional: the least actions, until the characters' actions land. Command 0 (the attack)
// sets up the actor's hit record for the plain attack and starts its script through the
// character's startActionScript (the battle's presentation of the attack); any other command
// starts the script of its number by the path rules and ends. Made through createAction.
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BtlChara;

class BtlCharaAction {
public:
    BtlCharaAction(BtlChara* owner, std::int32_t command, std::int32_t argument,
                   const char* scriptName, std::int32_t scriptArg, std::int32_t followUp);
    virtual ~BtlCharaAction() = default;

    virtual void execute();
    // The wait the timeline is told after the action started.
    virtual float waitTime() const { return 0.0f; }
    virtual void attackAttributes(std::vector<std::int32_t>& /*out*/) const {}
    virtual std::int32_t targetClass() const { return 0; }
    virtual std::int32_t reviveClass() const { return 0; }
    virtual std::int32_t range() const { return 0; }
    // The skill or item id the action uses.
    virtual std::int32_t actionId() const { return argument; }
    // The script number cancelQueuedAction looks for.
    std::int32_t scriptNo() const { return scriptArg; }

    BtlChara* owner;
    std::int32_t command;
    std::int32_t argument;
    std::string scriptName;
    std::int32_t scriptArg;
    std::int32_t followUp;
    std::int32_t targetId = -1;
    // Whether execute started a script.
    bool started = false;
};

// The action factory.
std::unique_ptr<BtlCharaAction> createAction(BtlChara* owner, std::int32_t command,
                                             std::int32_t argument, const char* scriptName,
                                             std::int32_t scriptArg, std::int32_t followUp);
