#pragma once

// What the room machines' requests to the tournament server have in common: the room's
// identity and the state of its quiz, read from the query, and the check-in that brings the
// room's record in the room registry up to date.
//
// Runs on the HTTP server thread. The registry locks itself in its find and add operations;
// the record's setters take the registry lock one field at a time; the property store locks
// itself.

#include <cstdint>
#include <string>

#include "support/roominfo.h"

class HttpServletRequest;

// A number of the query: the leading decimal digits of text, with an optional sign, read as a
// 32-bit signed integer; 0 when text does not begin with a number. A value beyond the 32-bit
// range is cut to its low 32 bits, as the sender wrote them.
int32_t ParseRequestNumber(const std::string& text);
// Whether the number at the start of text, as ParseRequestNumber reads it, lies within the
// 32-bit signed range, so that it is read whole; true when text does not begin with one.
bool RequestNumberFits(const std::string& text);

// A time of the query in seconds since 1970: the leading decimal digits of text, with an optional
// sign, read as a 64-bit signed integer (a room's clock past 2038 is read whole); 0 when text
// does not begin with a number. False, with 0, when the number lies beyond the 64-bit range.
bool ParseRequestTime(const std::string& text, int64_t& seconds);

// Whether text is a dotted IPv4 address: four decimal numbers of 0 to 255 (at most three
// digits each) joined by ".", nothing else.
bool IsDottedIPv4(const std::string& text);

// The keys every room request carries. Texts are the decoded query values as received.
struct RoomReport {
    std::string bldgRoom;       // "bldgroom"
    std::string key;            // "key", the room machine's identity
    std::string tournamentKey;  // "tk"
    std::string tournament;     // "tn"
    std::string division;       // "dn"
    std::string room;           // "rm"
    std::string round;          // "rd"
    std::string questionText;   // "qn"
    std::string timeText;       // "ts"
    int32_t question = 0;       // qn as a number
    int64_t checkInTime = 0;    // ts as a 64-bit number (0 when it is beyond that range)
    bool timeFits = true;       // ts lies within the 64-bit range

    static RoomReport Read(const HttpServletRequest& request);
};

// The room's record (found by key without regard to case), or a new record made from the
// report and host and added to the registry, logging INFO "Added a room to RoomInfo"
// (RoomInfo::FindOrAdd, which keeps the records within their bounds; a request refused before
// it proved itself passes kRefusal, a score event whose check value matched kProven). When the
// registry dropped machines' records to stay within its bound, a WARNING says how many, at most
// once a minute. Null only when the registry's lock failed. The record lives until this thread's
// next FindOrAddRoom.
RoomInfo* FindOrAddRoom(const RoomReport& report, const std::string& host,
                        RoomInfo::Origin origin = RoomInfo::Origin::kReport);

// Sets the record's tournament, division, room, round, check-in time and question from the
// report and its last contact to now (seconds since 1970).
void CheckInRoom(RoomInfo& room, const RoomReport& report, int64_t now);

// Gives the record the report's bldgroom. With warnOnChange, a record whose bldgroom differs
// (without regard to case) first gets the status text "Two rooms using same unique key ".
void TakeBldgRoom(RoomInfo& room, const RoomReport& report, bool warnOnChange);

// The seconds since 1970 of the server's clock.
int64_t ServerNow();

// The property that keeps a room machine's proven address, followed by its key in lower case.
inline constexpr char kPropRoomHostPrefix[] = "/RoomHost/";

// The address from which the room's machine proved itself with a score event whose check
// value matched: the record's, else the one kept in the tournament's property store (so that
// it outlives a restart of the server), which the record then takes. "" when there is none.
// Pending commands are handed only to pings from this address.
std::string VerifiedHostOf(RoomInfo& room);

// Gives the record the proven address and keeps it in the property store under
// kPropRoomHostPrefix and the key (written to the database only when it changed).
void RememberVerifiedHost(RoomInfo& room, const std::string& address);
