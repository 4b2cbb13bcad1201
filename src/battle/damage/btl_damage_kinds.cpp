// The effect kinds' handlers: the application each kind builds from an entry's rolled values.
#include "battle/chara/btl_chara.h"
#include "battle/damage/btl_damage.h"
#include "battle/damage/btl_damage_mgr.h"

void BtlDamageMgr::dispatch(BtlEntryContext& ctx) {
    if (ctx.entry->action == 0) attackDamage(ctx);
}

const char* BtlDamageMgr::handlerClassOf(std::int32_t kind) {
    return kind == 0 ? "BtlDamageHp" : "";
}
