/*
 * Overwrites a fixed list of settings, whatever they held before, and saves once after the last of
 * them; other settings are not touched.
 */
#include "utils/defaultconfiguration.h"

#include "weblib/config.h"

namespace {

// Sets and seats count from 0, so the keys run from DropSeatKey(0, 0) to DropSeatKey(2, 4), 15 in
// all.
constexpr int kSeatSets = 3;
constexpr int kSeatsPerSet = 5;

}  // namespace

void WriteDefaultConfiguration() {
    if (gConfig == nullptr) return;
    for (int set = 0; set < kSeatSets; ++set) {
        for (int seat = 0; seat < kSeatsPerSet; ++seat) gConfig->Set(DropSeatKey(set, seat), "0");
    }
    gConfig->Set(kConfigLptType, "");
    gConfig->Set(kConfigLptIOAddress, "");
    gConfig->Set(kConfigInterfaceType, "");
    gConfig->Set(kConfigUseImportedNames, "FALSE");
    gConfig->Set(kConfigTournamentUseServer, "FALSE");
    gConfig->Set(kConfigTournamentKey, "");
    gConfig->Set(kConfigTournamentIpName, kDefaultTournamentIpName);
    gConfig->Set(kConfigTournamentKey4Server, "");
    gConfig->Set(kConfigRuleMethod, "Tournament");
    gConfig->Save();
}
