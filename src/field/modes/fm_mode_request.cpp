// The request record of a screen a field state opens over the field.
#include "field/modes/fm_mode_request.h"

GAMEMODE_CREATE_DATA fieldModeRecord(const FieldModeRequest& request, GameModeBase* fieldMode) {
    switch (request.form) {
        case FieldModeRequest::kSetMix: {
            GAMEMODE_CREATE_DATA data;
            data.setMix(request.mixA, request.mixB, request.mixC, request.mixD);
            return data;
        }
        case FieldModeRequest::kSetSaveLoad: {
            GAMEMODE_CREATE_DATA data;
            data.setSaveLoad(fieldMode);
            return data;
        }
        case FieldModeRequest::kSetShop: {
            GAMEMODE_CREATE_DATA data;
            data.setShop(request.shopId);
            // setShop is given only the id, so the subject is stored separately: id 7 with subject
            // 0x1234 must arrive as both values.
            data.subject = request.subject;
            return data;
        }
        case FieldModeRequest::kSetDelivery: {
            GAMEMODE_CREATE_DATA data;
            data.setDelivery(request.subject);
            return data;
        }
        case FieldModeRequest::kLibraryPage: {
            GAMEMODE_CREATE_DATA data;
            LibraryPageRequest page;
            for (int i = 0; i < 4; ++i) page.words[i] = request.libraryPage[i];
            data.addLibraryPage(page);
            return data;
        }
        case FieldModeRequest::kSetBattle: {
            GAMEMODE_CREATE_DATA data;
            data.setBattle(request.encounter, request.battleReturn, request.battleFlags[0],
                           request.battleFlags[1], request.battleFlags[2]);
            return data;
        }
        case FieldModeRequest::kSetCalendarMenu: {
            GAMEMODE_CREATE_DATA data;
            data.setCalendarMenu(request.variant, request.calendar[0], request.calendar[1],
                                 request.calendar[2]);
            return data;
        }
        case FieldModeRequest::kTypeConstructor:
            break;
    }
    // The switch has no default, so a form value without a case would also end up here. fieldMode
    // becomes the caller only when fieldCaller is set.
    GAMEMODE_CREATE_DATA data = request.fieldCaller ? GAMEMODE_CREATE_DATA(request.type, fieldMode)
                                                    : GAMEMODE_CREATE_DATA(request.type);
    data.variant = request.variant;
    data.subject = request.subject;
    return data;
}
