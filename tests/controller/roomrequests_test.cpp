#include "controller/roomrequests.h"

#include <gtest/gtest.h>

#include "model/genericmodel.h"
#include "model/modeltestsupport.h"

namespace {

RoomRequestValues SampleValues() {
    RoomRequestValues values;
    values.serverHost = "quiz.example.org";
    values.bldgRoom = "Main Hall/B";
    values.key4Server = "00000000abcdef01";
    values.tournamentKey = "t&k";
    values.tournament = "Spring 2011";
    values.division = "Senior";
    values.room = "B";
    values.round = "3";
    values.question = 7;
    return values;
}

TEST(RoomRequests, APingCarriesItsValuesInOrder) {
    EXPECT_EQ(MakePingUrl(SampleValues(), "4.2 L56", 1300000000, 2, "10.0.0.5"),
              "http://quiz.example.org/pingmsg?bldgroom=Main+Hall%2fB&key=00000000abcdef01"
              "&tk=t%26k&tn=Spring+2011&dn=Senior&rm=B&rd=3&qn=7&rhv=4.2+L56&ts=1300000000"
              "&jp=2&myip=10.0.0.5");
    EXPECT_EQ(MakePingUrl(SampleValues(), "4.2 L56", 1300000000, 0, ""),
              "http://quiz.example.org/pingmsg?bldgroom=Main+Hall%2fB&key=00000000abcdef01"
              "&tk=t%26k&tn=Spring+2011&dn=Senior&rm=B&rd=3&qn=7&rhv=4.2+L56&ts=1300000000"
              "&jp=0");
}

TEST(RoomRequests, AHelpMessageTravelsEncoded) {
    EXPECT_EQ(MakeHelpMessageUrl(SampleValues(), "Need a judge!", 1300000000),
              "http://quiz.example.org/helpmsg?bldgroom=Main+Hall%2fB&key=00000000abcdef01"
              "&tk=t%26k&tn=Spring+2011&dn=Senior&rm=B&rd=3&qn=7&msg=Need+a+judge%21"
              "&ts=1300000000");
}

TEST(RoomRequests, TheTimeIsItsLow32BitsAsASignedNumber) {
    std::string url = MakeHelpMessageUrl(SampleValues(), "x", 0x80000001LL);
    EXPECT_EQ(url.substr(url.find("&ts=")), "&ts=-2147483647");
    url = MakeHelpMessageUrl(SampleValues(), "x", 0x100000005LL);
    EXPECT_EQ(url.substr(url.find("&ts=")), "&ts=5");
}

TEST(RoomRequests, TheServerHostIsEncodedButKeepsItsPort) {
    EXPECT_EQ(ServerUrlBase("quiz-server.local"), "http://quiz-server.local");
    EXPECT_EQ(ServerUrlBase("127.0.0.1:8080"), "http://127.0.0.1:8080");
    EXPECT_EQ(ServerUrlBase("bad host/x?y"), "http://bad+host%2fx%3fy");
}

TEST(RoomRequests, TheValuesComeFromTheModel) {
    modeltest::ScopedSettings settings(
        "/Tournament/IpName=10.1.1.1\n/Tournament/Key=secret\n/Tournament/BldgRoom=East/2\n");
    GenericModel model;
    model.SetKey4Server("k4s");
    model.SetTournament("T");
    model.SetDivision("D");
    model.SetRoom("R");
    model.SetRound("4");
    model.SetCurrentQuestion(11);
    RoomRequestValues values = RoomRequestValuesOf(model);
    EXPECT_EQ(values.serverHost, "10.1.1.1");
    EXPECT_EQ(values.tournamentKey, "secret");
    EXPECT_EQ(values.bldgRoom, "East/2");
    EXPECT_EQ(values.key4Server, "k4s");
    EXPECT_EQ(values.tournament, "T");
    EXPECT_EQ(values.division, "D");
    EXPECT_EQ(values.room, "R");
    EXPECT_EQ(values.round, "4");
    EXPECT_EQ(values.question, 11);
}

}  // namespace
