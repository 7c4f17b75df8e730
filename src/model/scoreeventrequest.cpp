/*
 * Builds the URL that reports one score event and computes the SHA-1 texts that both ends compare.
 * ScoreEventIdentityOf copies the room's texts out of the model, and BuildUrl writes them with the
 * event into the query and appends what CheckValue returns. CheckValue only lines up the fields;
 * the hashing is in CheckValueOfTexts, which also takes texts as they were received. BuildUrl and
 * ExpectedAnswer must be given the same nonce and key for a reply to match.
 */
#include "model/scoreeventrequest.h"

#include <cstdint>

#include "model/genericmodel.h"
#include "support/scoreevent.h"
#include "support/urlencode.h"
#include "weblib/config.h"
#include "weblib/sha1.h"

namespace {

// Every copy of the program must hold the same key as its tournament server; a tournament
// that wants its own sets kConfigSharedKey on every machine.
const char kBuiltInSharedKey[] = "0byw3n4va1zqc9iv535ftyiu00dqojxs5g6cgbsbkyk";

// The size is passed along, so an empty text adds nothing to the hash.
void Add(Sha1Context& context, const std::string& text) {
    Sha1Add(context, text.size(), text.data());
}

}  // namespace

ScoreEventIdentity ScoreEventIdentityOf(GenericModel& model) {
    ScoreEventIdentity identity;
    identity.host = model.GetIpName();
    identity.bldgRoom = model.GetBldgRoom();
    identity.key4Server = model.GetKey4Server();
    identity.tournamentKey = model.GetTournamentKey();
    identity.tournament = model.GetTournament();
    identity.division = model.GetDivision();
    identity.room = model.GetRoom();
    identity.round = model.GetRound();
    return identity;
}

std::string ScoreEventRequest::SharedKey() {
    // A null gConfig gives the same empty text as an absent setting, and both end at the built-in
    // key.
    std::string key = gConfig != nullptr ? gConfig->Get(kConfigSharedKey) : std::string();
    return key.empty() ? kBuiltInSharedKey : key;
}

std::string ScoreEventRequest::CheckValue(const std::string& nonce, const std::string& key,
                                          const ScoreEventIdentity& identity,
                                          const ScoreEvent& event) {
    // The order is part of the value. Numbers go in as the decimal text that BuildUrl writes, so
    // question 7 is hashed as "7" on both sides.
    return CheckValueOfTexts(
        nonce, key,
        {identity.bldgRoom, identity.key4Server, identity.tournamentKey, identity.tournament,
         identity.division, identity.room, identity.round, std::to_string(event.getQuestion()),
         std::to_string(event.getEventNumber()), event.getName(), std::to_string(event.getTeam()),
         std::to_string(event.getQuizzer()), event.getEventCode(), event.getParm1(),
         event.getParm2()});
}

std::string ScoreEventRequest::CheckValueOfTexts(const std::string& nonce, const std::string& key,
                                                 const std::vector<std::string>& fields) {
    Sha1Context context = Sha1New();
    Add(context, nonce);
    Add(context, key);
    for (const std::string& text : fields) Add(context, text);
    return Sha1Base64(context);
}

std::string ScoreEventRequest::ExpectedAnswer(const std::string& nonce, const std::string& key) {
    // Equals CheckValueOfTexts with an empty field list.
    Sha1Context context = Sha1New();
    Add(context, nonce);
    Add(context, key);
    return Sha1Base64(context);
}

std::string ScoreEventRequest::BuildUrl(const ScoreEventIdentity& identity, const ScoreEvent& event,
                                        const std::string& tableDigest, const std::string& myIp,
                                        const std::string& nonce, const std::string& key) {
    std::string url =
        "http://" + UrlEncodeHost(identity.host) +
        "/scoreevent?bldgroom=" + UrlEncode(identity.bldgRoom) +
        "&key=" + UrlEncode(identity.key4Server) + "&tk=" + UrlEncode(identity.tournamentKey) +
        "&tn=" + UrlEncode(identity.tournament) + "&dn=" + UrlEncode(identity.division) +
        "&rm=" + UrlEncode(identity.room) + "&rd=" + UrlEncode(identity.round);
    url += "&qn=" + std::to_string(event.getQuestion());
    url += "&e=" + std::to_string(event.getEventNumber());
    url += "&n=" + UrlEncode(event.getName());
    url += "&t=" + std::to_string(event.getTeam());
    url += "&q=" + std::to_string(event.getQuizzer());
    url += "&ec=" + UrlEncode(event.getEventCode());
    url += "&p1=" + UrlEncode(event.getParm1());
    url += "&p2=" + UrlEncode(event.getParm2());
    // The unsigned cast keeps the low 32 bits and the signed one reads them with a sign: a stamp
    // of 3000000000 is sent as -1294967296.
    url +=
        "&ts=" + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(event.getTimestamp())));
    url += "&md5=" + tableDigest;
    if (!myIp.empty()) url += "&myip=" + myIp;
    url += "&nonce=" + nonce;
    // The check value is taken over the plain texts, not the encoded ones above. It is encoded
    // itself because base64 can contain "+", "/" and "=".
    url += "&s1s=" + UrlEncode(CheckValue(nonce, key, identity, event));
    return url;
}
