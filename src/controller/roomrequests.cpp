#include "controller/roomrequests.h"

#include "model/genericmodel.h"
#include "support/urlencode.h"

namespace {

// The part shared by both requests, from the path to the question number.
std::string CommonQuery(const RoomRequestValues& values, const char* path) {
    std::string url = ServerUrlBase(values.serverHost);
    url += path;
    url += "?bldgroom=" + UrlEncode(values.bldgRoom);
    url += "&key=" + UrlEncode(values.key4Server);
    url += "&tk=" + UrlEncode(values.tournamentKey);
    url += "&tn=" + UrlEncode(values.tournament);
    url += "&dn=" + UrlEncode(values.division);
    url += "&rm=" + UrlEncode(values.room);
    url += "&rd=" + UrlEncode(values.round);
    url += "&qn=" + std::to_string(values.question);
    return url;
}

std::string TimeStamp(int64_t now) {
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(now)));
}

}  // namespace

RoomRequestValues RoomRequestValuesOf(GenericModel& model) {
    RoomRequestValues values;
    values.serverHost = model.GetIpName();
    values.bldgRoom = model.GetBldgRoom();
    values.key4Server = model.GetKey4Server();
    values.tournamentKey = model.GetTournamentKey();
    values.tournament = model.GetTournament();
    values.division = model.GetDivision();
    values.room = model.GetRoom();
    values.round = model.GetRound();
    values.question = model.GetCurrentQuestion();
    return values;
}

std::string ServerUrlBase(const std::string& serverHost) {
    size_t colon = serverHost.find(':');
    if (colon == std::string::npos) return "http://" + UrlEncode(serverHost);
    return "http://" + UrlEncode(serverHost.substr(0, colon)) + ":" +
           UrlEncode(serverHost.substr(colon + 1));
}

std::string MakePingUrl(const RoomRequestValues& values, const std::string& version, int64_t now,
                        int pendingJobs, const std::string& myIp) {
    std::string url = CommonQuery(values, "/pingmsg");
    url += "&rhv=" + UrlEncode(version);
    url += "&ts=" + TimeStamp(now);
    url += "&jp=" + std::to_string(pendingJobs);
    if (!myIp.empty()) url += "&myip=" + myIp;
    return url;
}

std::string MakeHelpMessageUrl(const RoomRequestValues& values, const std::string& message,
                               int64_t now) {
    std::string url = CommonQuery(values, "/helpmsg");
    url += "&msg=" + UrlEncode(message);
    url += "&ts=" + TimeStamp(now);
    return url;
}
