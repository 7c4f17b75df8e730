/*
 * Loads a statistic's ranking settings from the property store into a plain struct and saves them
 * back, both through the same key builder so that what is stored is found again. Read turns texts
 * into numbers and fills in defaults, while Write stores the members as they stand, so an
 * out-of-range number is replaced only at the next Read.
 */
#include "support/statsettings.h"

#include <cstdlib>

#include "support/propitems.h"
#include "support/textcompare.h"

namespace {

const char kOlympic3First[] = "olympic3team1st";
const char kOlympic3Second[] = "olympic3team2nd";
const char kOlympic3Third[] = "olympic3team3rd";
const char kOlympic2First[] = "olympic2team1st";
const char kOlympic2Second[] = "olympic2team2nd";
const char kModOlympicPercentage[] = "modolympicpercentage";
const char kTeamWinBy[] = "teamwinby";
const char kOldSort[] = "oldsort";
const char kIndInherit[] = "indinherit";
const char kIbrSortBy[] = "ibrsortby";

}  // namespace

std::string StatSettings::Key(const std::string& statistic, const char* key) {
    return "/Stat/" + statistic + "/" + key;
}

StatSettings StatSettings::Read(PropItems& properties, const std::string& statistic) {
    auto text = [&](const char* key) { return properties.Get(Key(statistic, key)); };
    // atoi takes leading digits: "12abc" gives 12, while "" and "abc" give 0 and so count as unset
    // in the tests below 1.
    auto number = [&](const char* key) { return std::atoi(text(key).c_str()); };

    StatSettings s;
    s.olympic3First = number(kOlympic3First);
    s.olympic3Second = number(kOlympic3Second);
    s.olympic3Third = number(kOlympic3Third);
    s.olympic2First = number(kOlympic2First);
    s.olympic2Second = number(kOlympic2Second);
    // The five values are judged as one set, so a deliberate 0 survives beside a real value:
    // stored "6" and four empty texts give 6, 0, 0, 0, 0, not 6 mixed with defaults.
    if (s.olympic3First < 1 && s.olympic3Second < 1 && s.olympic3Third < 1 && s.olympic2First < 1 &&
        s.olympic2Second < 1) {
        s.olympic3First = kDefaultOlympic3First;
        s.olympic3Second = kDefaultOlympic3Second;
        s.olympic3Third = kDefaultOlympic3Third;
        s.olympic2First = kDefaultOlympic2First;
        s.olympic2Second = kDefaultOlympic2Second;
    }
    s.modOlympicPercentage = number(kModOlympicPercentage);
    if (s.modOlympicPercentage < 1) s.modOlympicPercentage = kDefaultModOlympicPercentage;
    s.teamWinBy = text(kTeamWinBy);
    const std::string oldSort = text(kOldSort);
    // Any other non-empty text turns the old sort on, even "0" or "no".
    s.oldSort = !oldSort.empty() && !EqualsNoCase(oldSort, "false");
    s.indInherit = text(kIndInherit);
    s.ibrSortBy = text(kIbrSortBy);
    return s;
}

void StatSettings::Write(PropItems& properties, const std::string& statistic) const {
    auto set = [&](const char* key, const std::string& value) {
        properties.Set(Key(statistic, key), value, true);
    };
    set(kIndInherit, indInherit);
    set(kOldSort, oldSort ? "true" : "false");
    set(kOlympic3First, std::to_string(olympic3First));
    set(kOlympic3Second, std::to_string(olympic3Second));
    set(kOlympic3Third, std::to_string(olympic3Third));
    set(kOlympic2First, std::to_string(olympic2First));
    set(kOlympic2Second, std::to_string(olympic2Second));
    set(kModOlympicPercentage, std::to_string(modOlympicPercentage));
    set(kTeamWinBy, teamWinBy);
    set(kIbrSortBy, ibrSortBy);
}
