/*
 * Compares the ping and help message URLs with their exact text, so the order of the parameters
 * and their encoding are both fixed. The builders get all they need as arguments, the time
 * included, so no settings, model or server is involved.
 */
#include "controller/roomrequests.h"

#include <gtest/gtest.h>

namespace {

// Several values need encoding on purpose: a space becomes +, the slash %2f and the ampersand %26,
// which would otherwise split the tk parameter.
ScoreEventIdentity SampleIdentity() {
    ScoreEventIdentity identity;
    identity.host = "quiz.example.org";
    identity.bldgRoom = "Main Hall/B";
    identity.key4Server = "00000000abcdef01";
    identity.tournamentKey = "t&k";
    identity.tournament = "Spring 2011";
    identity.division = "Senior";
    identity.room = "B";
    identity.round = "3";
    return identity;
}

TEST(RoomRequests, APingCarriesItsValuesInOrder) {
    const std::string common =
        "http://quiz.example.org/pingmsg?bldgroom=Main+Hall%2fB&key=00000000abcdef01"
        "&tk=t%26k&tn=Spring+2011&dn=Senior&rm=B&rd=3&qn=7&rhv=4.2+L56&ts=1300000000";
    EXPECT_EQ(MakePingUrl(SampleIdentity(), 7, "4.2 L56", 1300000000, 2, "10.0.0.5"),
              common + "&jp=2&myip=10.0.0.5");
    // An empty address leaves out myip altogether, while a count of 0 is still sent.
    EXPECT_EQ(MakePingUrl(SampleIdentity(), 7, "4.2 L56", 1300000000, 0, ""), common + "&jp=0");
}

TEST(RoomRequests, AHelpMessageTravelsEncoded) {
    EXPECT_EQ(MakeHelpMessageUrl(SampleIdentity(), 7, "Need a judge!", 1300000000),
              "http://quiz.example.org/helpmsg?bldgroom=Main+Hall%2fB&key=00000000abcdef01"
              "&tk=t%26k&tn=Spring+2011&dn=Senior&rm=B&rd=3&qn=7&msg=Need+a+judge%21"
              "&ts=1300000000");
}

TEST(RoomRequests, TheTimeIsItsLow32BitsAsASignedNumber) {
    // 0x80000001 is 2147483649; less 4294967296 that is -2147483647. In the second value the bit
    // above the low 32 is dropped, which leaves 5.
    std::string url = MakeHelpMessageUrl(SampleIdentity(), 1, "x", 0x80000001LL);
    EXPECT_EQ(url.substr(url.find("&ts=")), "&ts=-2147483647");
    url = MakeHelpMessageUrl(SampleIdentity(), 1, "x", 0x100000005LL);
    EXPECT_EQ(url.substr(url.find("&ts=")), "&ts=5");
}

TEST(RoomRequests, AServerWrittenWithItsPortIsAskedAtThatPort) {
    ScoreEventIdentity identity = SampleIdentity();
    identity.host = "127.0.0.1:8080";
    EXPECT_EQ(MakeHelpMessageUrl(identity, 1, "x", 0).find("http://127.0.0.1:8080/helpmsg?"), 0u);
}

}  // namespace
