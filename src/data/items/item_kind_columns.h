// The ten kind-flag columns that the trait and material property readers share.
#pragma once

#include "data/items/item_records.h"
#include "system/files/data/xml_table.h"

namespace vantor {

// Declares "mix" .. "etc" as flag columns over the row's ItemKindFlags base, in flag order.
template <class Row>
void addItemKindFlagColumns(VNXMLFieldDescList<Row>& columns) {
    struct Flag {
        bool ItemKindFlags::*member;
        const char* name;
    };
    static constexpr Flag kFlags[] = {
        {&ItemKindFlags::mix, "mix"},       {&ItemKindFlags::atk, "atk"},
        {&ItemKindFlags::heal, "heal"},     {&ItemKindFlags::supEne, "supEne"},
        {&ItemKindFlags::supPar, "supPar"}, {&ItemKindFlags::wep, "wep"},
        {&ItemKindFlags::arm, "arm"},       {&ItemKindFlags::acc, "acc"},
        {&ItemKindFlags::mat, "mat"},       {&ItemKindFlags::etc, "etc"},
    };
    for (const Flag& flag : kFlags) {
        columns.template add<XML_FIELD_BOOL, bool>(static_cast<bool Row::*>(flag.member),
                                                   flag.name);
    }
}

}  // namespace vantor
