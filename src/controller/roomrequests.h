#pragma once

// The two requests a room machine sends to the tournament server on its own: the periodic
// ping and the help message. Both carry the room's common values; every text is URL-encoded
// (support/urlencode.h). The server host is encoded too, except the ":" before a port it may
// be written with, which must stay to reach that port.
//
// The builders are pure functions; RoomRequestValuesOf reads the model's texts (any thread).

#include <cstdint>
#include <string>

class GenericModel;

struct RoomRequestValues {
    std::string serverHost;
    std::string bldgRoom;
    std::string key4Server;
    std::string tournamentKey;
    std::string tournament;
    std::string division;
    std::string room;
    std::string round;
    int question = 0;
};

// The values as the model holds them now.
RoomRequestValues RoomRequestValuesOf(GenericModel& model);

// "http://" followed by the encoded server host.
std::string ServerUrlBase(const std::string& serverHost);

// "http://<host>/pingmsg?bldgroom=..&key=..&tk=..&tn=..&dn=..&rm=..&rd=..&qn=%d&rhv=..&ts=%d
// &jp=%d", then "&myip=" and myIp when myIp is not empty. ts is the low 32 bits of now as a
// signed number.
std::string MakePingUrl(const RoomRequestValues& values, const std::string& version, int64_t now,
                        int pendingJobs, const std::string& myIp);

// "http://<host>/helpmsg?bldgroom=..&key=..&tk=..&tn=..&dn=..&rm=..&rd=..&qn=%d&msg=..&ts=%d".
std::string MakeHelpMessageUrl(const RoomRequestValues& values, const std::string& message,
                               int64_t now);
