// The installed party services and the neutral ones.
#include "data/party/party_services.h"

namespace vantor {
namespace {

// Holds one pointer per service interface, which starts at a neutral object and returns to it when
// null is installed, so both getters can dereference without a check; installed objects are not
// owned.
PartySaveServices neutralPartySave;
PartyWorldServices neutralPartyWorld;
PartySaveServices* installedPartySave = &neutralPartySave;
PartyWorldServices* installedPartyWorld = &neutralPartyWorld;

}  // namespace

PartySaveServices& partySaveServices() { return *installedPartySave; }
PartyWorldServices& partyWorldServices() { return *installedPartyWorld; }

void setPartySaveServices(PartySaveServices* services) {
    installedPartySave = services != nullptr ? services : &neutralPartySave;
}

void setPartyWorldServices(PartyWorldServices* services) {
    installedPartyWorld = services != nullptr ? services : &neutralPartyWorld;
}

}  // namespace vantor
