/*
 * Checks how a score event becomes the request URL for a server: the texts that identify a match,
 * the event's fields, a time stamp, a digest, an optional address, a nonce and a keyed check
 * value. The URL and check tests start from one fixed identity, while the others read settings
 * through a model or SharedKey. The URL test takes its expected check value from CheckValue
 * itself, so it covers placing and escaping; a later test covers what that value depends on.
 */
#include "model/scoreeventrequest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "model/genericmodel.h"
#include "model/modeltestsupport.h"
#include "support/scoreevent.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

using modeltest::ScopedSettings;

// The spaces and slashes in these texts let the URL test see the escaping: "Main 4" has to arrive
// as Main+4 and "K4/S" as K4%2fS.
ScoreEventIdentity Identity() {
    ScoreEventIdentity identity;
    identity.host = "quiz.example";
    identity.bldgRoom = "Main 4";
    identity.key4Server = "K4/S";
    identity.tournamentKey = "TK";
    identity.tournament = "Spring Meet";
    identity.division = "Senior/A";
    identity.room = "4";
    identity.round = "2";
    return identity;
}

TEST(ScoreEventRequest, TheIdentityIsTheModelsTexts) {
    // Host, tournament key and building text come from these settings; the other five texts come
    // from the model's setters.
    ScopedSettings settings(
        "/Tournament/IpName=10.1.1.1\n/Tournament/Key=secret\n/Tournament/BldgRoom=East/2\n");
    GenericModel model;
    model.SetKey4Server("k4s");
    model.SetTournament("T");
    model.SetDivision("D");
    model.SetRoom("R");
    model.SetRound("4");
    ScoreEventIdentity identity = ScoreEventIdentityOf(model);
    EXPECT_EQ(identity.host, "10.1.1.1");
    EXPECT_EQ(identity.tournamentKey, "secret");
    EXPECT_EQ(identity.bldgRoom, "East/2");
    EXPECT_EQ(identity.key4Server, "k4s");
    EXPECT_EQ(identity.tournament, "T");
    EXPECT_EQ(identity.division, "D");
    EXPECT_EQ(identity.room, "R");
    EXPECT_EQ(identity.round, "4");
}

TEST(ScoreEventRequest, UrlCarriesEveryFieldInOrder) {
    // Unescaped, the ampersand in the name would end the n parameter early. The empty second
    // parameter text still has to appear, as "&p2=".
    ScoreEvent event(7, 12, "Ann & Bo", 1, 2, "TC", "p 1", "", int64_t{1237061366}, "");
    std::string url = ScoreEventRequest::BuildUrl(Identity(), event, "0123abcd", "10.0.0.9",
                                                  "123456", "sharedkey");
    std::string check = ScoreEventRequest::CheckValue("123456", "sharedkey", Identity(), event);
    // Base64 turns 20 bytes into 28 characters: seven groups of four, the last one padded with
    // "=".
    ASSERT_EQ(28u, check.size());
    // A bare "+" in a query is read as a space. The order of the three replacements is free, as no
    // escape contains a character that another one looks for.
    std::string encodedCheck =
        std::regex_replace(std::regex_replace(std::regex_replace(check, std::regex("\\+"), "%2b"),
                                              std::regex("/"), "%2f"),
                           std::regex("="), "%3d");
    EXPECT_EQ(
        "http://quiz.example/scoreevent?bldgroom=Main+4&key=K4%2fS&tk=TK&tn=Spring+Meet"
        "&dn=Senior%2fA&rm=4&rd=2&qn=7&e=12&n=Ann+%26+Bo&t=1&q=2&ec=TC&p1=p+1&p2="
        "&ts=1237061366&md5=0123abcd&myip=10.0.0.9&nonce=123456&s1s=" +
            encodedCheck,
        url);
}

TEST(ScoreEventRequest, TimeStampIsSentAsItsLow32Bits) {
    struct Case {
        int64_t timestamp;
        // The ampersands on both sides make the whole value count, so "&ts=5&" does not match a
        // time stamp of 55.
        const char* sent;
    } cases[] = {
        {(int64_t{1} << 32) + 5, "&ts=5&"},
        {int64_t{2147483648}, "&ts=-2147483648&"},
        {int64_t{4294967295}, "&ts=-1&"},
    };
    // The low 32 bits are read as a signed number: 2^32 + 5 leaves 5, 2^31 sets only the sign bit
    // and gives -2147483648, and 2^32 - 1 sets all bits and gives -1.
    for (const Case& c : cases) {
        ScoreEvent event(1, 0, "Ann", 0, 0, "TC", "", "", c.timestamp, "");
        std::string url = ScoreEventRequest::BuildUrl(Identity(), event, "d", "", "1", "k");
        EXPECT_NE(std::string::npos, url.find(c.sent)) << url;
    }
}

// An empty address drops the whole myip parameter, unlike an empty event text, which keeps its
// name in the URL.
TEST(ScoreEventRequest, WithoutAnAddressTheDigestIsFollowedByTheNonce) {
    ScoreEvent event(1, 0, "Ann", 0, 0, "TC");
    std::string url = ScoreEventRequest::BuildUrl(Identity(), event, "abc", "", "42", "k");
    EXPECT_NE(std::string::npos, url.find("&md5=abc&nonce=42&s1s="));
    EXPECT_EQ(std::string::npos, url.find("myip"));
}

TEST(ScoreEventRequest, CheckValueCoversThePlainFields) {
    ScoreEvent event(3, 1, "Ann & Bo", 1, 2, "TE", "x", "y", int64_t{99}, "digest");
    std::string base = ScoreEventRequest::CheckValue("n", "k", Identity(), event);
    // Neither the time stamp nor the stored digest enter it.
    ScoreEvent later(3, 1, "Ann & Bo", 1, 2, "TE", "x", "y", int64_t{12345}, "other");
    EXPECT_EQ(base, ScoreEventRequest::CheckValue("n", "k", Identity(), later));
    // Every text does.
    ScoreEventIdentity changed = Identity();
    // Round, key and name are each changed alone against the same base, so a different result can
    // only come from that one change.
    changed.round = "3";
    EXPECT_NE(base, ScoreEventRequest::CheckValue("n", "k", changed, event));
    EXPECT_NE(base, ScoreEventRequest::CheckValue("n", "k2", Identity(), event));
    ScoreEvent renamed(3, 1, "Ann and Bo", 1, 2, "TE", "x", "y", int64_t{99}, "digest");
    EXPECT_NE(base, ScoreEventRequest::CheckValue("n", "k", Identity(), renamed));
}

TEST(ScoreEventRequest, SharedKeyIsASettingWithABuiltInDefault) {
    {
        // The braces destroy this object before the second one is made, so the two sets of
        // settings never exist together.
        ScopedSettings settings("/Tournament/IpName=quiz.example\n");
        std::string key = ScoreEventRequest::SharedKey();
        // regex_match needs the whole text to fit, so a default that is too long fails as well as
        // one that is too short.
        EXPECT_TRUE(std::regex_match(key, std::regex("[a-z0-9]{43}")));
    }
    ScopedSettings settings("/Tournament/SharedKey=ourownkey\n");
    EXPECT_EQ("ourownkey", ScoreEventRequest::SharedKey());
    EXPECT_EQ(ScoreEventRequest::ExpectedAnswer("77", "ourownkey"),
              ScoreEventRequest::ExpectedAnswer("77", ScoreEventRequest::SharedKey()));
    EXPECT_NE(ScoreEventRequest::ExpectedAnswer("77", "ourownkey"),
              ScoreEventRequest::ExpectedAnswer("78", "ourownkey"));
}

}  // namespace
