#include "support/individualinfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The rounds as the quizzer's list holds them: "tdrri:points/errors ...".
std::string RoundsOf(const IndividualInfo& quizzer) {
    std::string text;
    for (int i = 0; i < quizzer.GetRoundCount(); ++i) {
        text += std::to_string(quizzer.GetRoundTdrri(i)) + ":" +
                std::to_string(quizzer.GetRoundScore(i)) + "/" +
                std::to_string(quizzer.GetRoundErrors(i)) + " ";
    }
    return text;
}

// What the list must read after each change: the rounds in the order of a stable sort (more
// points first, then fewer errors) of the list as it stood, the changed round in its place.
struct ReferenceRounds {
    std::vector<IndividualRound> rounds;

    void Set(int32_t tdrri, bool points, int32_t value) {
        auto found = std::find_if(rounds.begin(), rounds.end(),
                                  [&](const IndividualRound& r) { return r.tdrri == tdrri; });
        if (found == rounds.end()) {
            rounds.push_back(IndividualRound{tdrri, 0, 0});
            found = rounds.end() - 1;
        }
        (points ? found->points : found->errors) = value;
        std::stable_sort(rounds.begin(), rounds.end(),
                         [](const IndividualRound& a, const IndividualRound& b) {
                             if (a.points != b.points) return a.points > b.points;
                             return a.errors < b.errors;
                         });
    }
    std::string Text() const {
        std::string text;
        for (const IndividualRound& r : rounds) {
            text += std::to_string(r.tdrri) + ":" + std::to_string(r.points) + "/" +
                    std::to_string(r.errors) + " ";
        }
        return text;
    }
};

TEST(IndividualInfo, RoundsStayBestFirstWithTiesInTheOrderOfAStableSortAfterEachChange) {
    // Few distinct values, so that ties are everywhere; rounds set again as well as new ones.
    std::mt19937 random(7);
    for (int trial = 0; trial < 40; ++trial) {
        IndividualInfo quizzer("Team", "Quizzer");
        ReferenceRounds reference;
        for (int step = 0; step < 120; ++step) {
            const int32_t tdrri = 2 + static_cast<int32_t>(random() % 30);
            const bool points = random() % 2 == 0;
            const int32_t value = points ? static_cast<int32_t>(random() % 4) * 10 - 10
                                         : static_cast<int32_t>(random() % 3);
            if (points) {
                quizzer.SetRoundScore(tdrri, value);
            } else {
                quizzer.SetRoundErrors(tdrri, value);
            }
            reference.Set(tdrri, points, value);
            ASSERT_EQ(reference.Text(), RoundsOf(quizzer)) << "trial " << trial << " step " << step;
        }
    }
}

TEST(IndividualInfo, RoundsAddedAtOnceStandAsWhenAddedOneByOne) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<IndividualRound> rounds;
        const int count = static_cast<int>(random() % 25);
        for (int i = 0; i < count; ++i) {
            // Each game once, few distinct values, so that ties are everywhere.
            rounds.push_back(IndividualRound{2 + i, static_cast<int32_t>(random() % 3) * 10,
                                             static_cast<int32_t>(random() % 3)});
        }
        IndividualInfo oneByOne("Team", "Quizzer");
        for (const IndividualRound& round : rounds) {
            oneByOne.SetRoundScore(round.tdrri, round.points);
            oneByOne.SetRoundErrors(round.tdrri, round.errors);
        }
        IndividualInfo atOnce("Team", "Quizzer");
        atOnce.AddRounds(rounds);
        ASSERT_EQ(RoundsOf(oneByOne), RoundsOf(atOnce)) << "trial " << trial;
    }
    // A game met twice, or rounds already listed: the calls one by one.
    IndividualInfo again("Team", "Quizzer");
    again.SetRoundScore(4, 10);
    again.AddRounds({{5, 10, 1}, {4, 20, 0}, {5, 10, 2}});
    EXPECT_EQ("4:20/0 5:10/2 ", RoundsOf(again));
}

TEST(IndividualInfo, AGameKeepsOneRound) {
    IndividualInfo quizzer("Team", "Quizzer");
    quizzer.SetRoundScore(5, 20);
    quizzer.SetRoundErrors(5, 1);
    quizzer.SetRoundScore(3, 40);
    quizzer.SetRoundScore(5, 60);
    EXPECT_EQ("5:60/1 3:40/0 ", RoundsOf(quizzer));
}

}  // namespace
