#pragma once

// A statistic's ranking settings in the tournament's property store, as the standings
// computation reads them and the statistic properties dialog shows and stores them.
//
// Keys ("%s" the statistic's name), all stored as texts:
//   "/Stat/%s/olympic3team1st", "/Stat/%s/olympic3team2nd", "/Stat/%s/olympic3team3rd",
//   "/Stat/%s/olympic2team1st", "/Stat/%s/olympic2team2nd": olympic points by place, decimal;
//     read with the leading-digits conversion, and only when all five are below 1 (empty,
//     zero, not a number) they are 10, 5, 1, 8 and 3; otherwise each is taken as read;
//   "/Stat/%s/modolympicpercentage": decimal, 75 when below 1;
//   "/Stat/%s/teamwinby": the winner criterion as stored ("" when absent);
//   "/Stat/%s/oldsort": "true" for the old exchange sort, "false" for the criteria sort; an
//     absent value or "false" in any case reads as the criteria sort;
//   "/Stat/%s/indinherit": the statistic whose quizzer averages are carried over ("" none);
//   "/Stat/%s/ibrsortby": the by-round sort item as stored ("" when absent).
//
// Pure over the store: any thread that may use the store (it has its own lock).

#include <string>

class PropItems;

struct StatSettings {
    static constexpr int kDefaultOlympic3First = 10;
    static constexpr int kDefaultOlympic3Second = 5;
    static constexpr int kDefaultOlympic3Third = 1;
    static constexpr int kDefaultOlympic2First = 8;
    static constexpr int kDefaultOlympic2Second = 3;
    static constexpr int kDefaultModOlympicPercentage = 75;

    int olympic3First = kDefaultOlympic3First;
    int olympic3Second = kDefaultOlympic3Second;
    int olympic3Third = kDefaultOlympic3Third;
    int olympic2First = kDefaultOlympic2First;
    int olympic2Second = kDefaultOlympic2Second;
    int modOlympicPercentage = kDefaultModOlympicPercentage;
    std::string teamWinBy;
    bool oldSort = false;
    std::string indInherit;
    std::string ibrSortBy;

    // The statistic's settings with the defaults above applied.
    static StatSettings Read(PropItems& properties, const std::string& statistic);

    // Stores every setting with persist, in this order: indinherit, oldsort, the five olympic
    // values, the percentage, teamwinby, ibrsortby. An unchanged value is not written again.
    void Write(PropItems& properties, const std::string& statistic) const;

    // "/Stat/<statistic>/<key>".
    static std::string Key(const std::string& statistic, const char* key);
};
