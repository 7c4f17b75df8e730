#pragma once

// The score-event request: how a room machine reports one score event to the tournament
// server, and how the server checks it.
//
// The request is one HTTP GET:
//   http://<host>/scoreevent?bldgroom=..&key=..&tk=..&tn=..&dn=..&rm=..&rd=..&qn=..&e=..&n=..
//   &t=..&q=..&ec=..&p1=..&p2=..&ts=..&md5=<table digest>[&myip=<address>]&nonce=..&s1s=..
// Texts are URL-encoded (the host, but for the ":" before a port, and the identity key
// included); numbers are decimal; ts is
// the low 32 bits of the event's time stamp read as signed.
//
// The check value s1s is the base64 SHA-1 over the nonce, the shared key and the plain texts
// of bldgroom, key, tk, tn, dn, rm, rd, qn, e, n, t, q, ec, p1 and p2, concatenated. The
// server answers "sha1sum=" followed by the base64 SHA-1 over the nonce and the shared key.
//
// The shared key is a secret every copy of the program holds: it is never sent, shown or
// logged. Pure functions apart from reading the setting; any thread.

#include <string>
#include <vector>

class GenericModel;
class ScoreEvent;

// The setting that holds the shared key; absent or empty means the built-in key.
inline constexpr char kConfigSharedKey[] = "/Tournament/SharedKey";

// The texts that name the room and its game in every request.
struct ScoreEventIdentity {
    std::string host;  // the tournament server
    std::string bldgRoom;
    std::string key4Server;
    std::string tournamentKey;
    std::string tournament;
    std::string division;
    std::string room;
    std::string round;
};

// The identity as the model holds it now (its text getters; any thread).
ScoreEventIdentity ScoreEventIdentityOf(GenericModel& model);

class ScoreEventRequest {
  public:
    // The shared key: the setting's value when it has one, else the built-in key.
    static std::string SharedKey();

    // The check value (28 base64 characters, not URL-encoded).
    static std::string CheckValue(const std::string& nonce, const std::string& key,
                                  const ScoreEventIdentity& identity, const ScoreEvent& event);

    // The check value over the texts as they travelled: bldgroom, key, tk, tn, dn, rm, rd, qn,
    // e, n, t, q, ec, p1 and p2 in that order (the server hashes what it received, numbers
    // included, without reading them as numbers first).
    static std::string CheckValueOfTexts(const std::string& nonce, const std::string& key,
                                         const std::vector<std::string>& fields);

    // What the server's reply carries after "sha1sum=" (28 base64 characters).
    static std::string ExpectedAnswer(const std::string& nonce, const std::string& key);

    // The request's URL. myIp is left out when empty.
    static std::string BuildUrl(const ScoreEventIdentity& identity, const ScoreEvent& event,
                                const std::string& tableDigest, const std::string& myIp,
                                const std::string& nonce, const std::string& key);
};
