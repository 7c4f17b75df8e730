#include "servlets/roomcheckin.h"

#include <cctype>
#include <ctime>
#include <mutex>

#include "model/tournamentmodel.h"
#include "support/propitems.h"
#include "support/roominfo.h"
#include "support/textcompare.h"
#include "weblib/httpservletrequest.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

constexpr char kStatusSharedKey[] = "Two rooms using same unique key ";
// The office hears of dropped room records at most this often.
constexpr int64_t kDroppedRoomsReportSeconds = 60;

}  // namespace

namespace {

// The number at the start of text: its low 32 bits, its sign and magnitude, and whether the
// magnitude ran past 64 bits.
struct LeadingNumber {
    uint32_t low = 0;
    bool negative = false;
    uint64_t magnitude = 0;
    bool pastRange = false;

    bool FitsSigned(uint64_t highest) const {
        return !pastRange && magnitude <= (negative ? highest + 1 : highest);
    }
};

LeadingNumber ReadLeadingNumber(const std::string& text) {
    size_t i = 0;
    LeadingNumber number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        number.negative = text[i] == '-';
        ++i;
    }
    // Unsigned arithmetic wraps instead of overflowing on absurdly long digit runs; the
    // magnitude stops counting once it is past any 64-bit value.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const uint32_t digit = static_cast<uint32_t>(text[i] - '0');
        number.low = number.low * 10u + digit;
        if (number.pastRange) continue;
        if (number.magnitude > (UINT64_MAX - digit) / 10u) {
            number.pastRange = true;
        } else {
            number.magnitude = number.magnitude * 10u + digit;
        }
    }
    if (number.negative) number.low = 0u - number.low;
    return number;
}

}  // namespace

int32_t ParseRequestNumber(const std::string& text) {
    return static_cast<int32_t>(ReadLeadingNumber(text).low);
}

bool RequestNumberFits(const std::string& text) {
    return ReadLeadingNumber(text).FitsSigned(INT32_MAX);
}

bool ParseRequestTime(const std::string& text, int64_t& seconds) {
    const LeadingNumber number = ReadLeadingNumber(text);
    seconds = 0;
    if (!number.FitsSigned(INT64_MAX)) return false;
    // The negative edge, -2^63, has no positive counterpart to negate.
    seconds = number.negative ? static_cast<int64_t>(uint64_t{0} - number.magnitude)
                              : static_cast<int64_t>(number.magnitude);
    return true;
}

bool IsDottedIPv4(const std::string& text) {
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t digits = 0;
        int value = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
        if (i == text.size()) return parts == 4;
        if (text[i] != '.' || parts == 4) return false;
        ++i;
    }
}

RoomReport RoomReport::Read(const HttpServletRequest& request) {
    RoomReport report;
    report.bldgRoom = request.getParameter("bldgroom");
    report.key = request.getParameter("key");
    report.tournamentKey = request.getParameter("tk");
    report.tournament = request.getParameter("tn");
    report.division = request.getParameter("dn");
    report.room = request.getParameter("rm");
    report.round = request.getParameter("rd");
    report.questionText = request.getParameter("qn");
    report.timeText = request.getParameter("ts");
    report.question = ParseRequestNumber(report.questionText);
    report.timeFits = ParseRequestTime(report.timeText, report.checkInTime);
    return report;
}

namespace {

// Tells the office, at most once a minute, that machines' records were dropped for the bound.
void ReportDroppedRooms() {
    static std::mutex lock;
    static int64_t reported = 0;
    static int64_t lastLine = 0;
    std::lock_guard<std::mutex> hold(lock);
    const int64_t dropped = RoomInfo::GetDroppedCount();
    // A new count since Init starts again from zero.
    if (dropped < reported) reported = 0;
    const int64_t now = ServerNow();
    if (dropped == reported || (lastLine != 0 && now - lastLine < kDroppedRoomsReportSeconds)) {
        return;
    }
    LogWarning(
        "Room records full (%d kept): %lld rooms not heard from the longest were dropped, %lld "
        "since start",
        RoomInfo::kMaxReportingRooms, static_cast<long long>(dropped - reported),
        static_cast<long long>(dropped));
    reported = dropped;
    lastLine = now;
}

}  // namespace

RoomInfo* FindOrAddRoom(const RoomReport& report, const std::string& host,
                        RoomInfo::Origin origin) {
    bool added = false;
    RoomInfo* room = RoomInfo::FindOrAdd(RoomInfo(report.key, report.bldgRoom, report.tournament,
                                                  report.division, report.room, report.round, host),
                                         origin, &added);
    if (added) {
        LogInfo("Added a room to RoomInfo");
        ReportDroppedRooms();
    }
    return room;
}

void CheckInRoom(RoomInfo& room, const RoomReport& report, int64_t now) {
    room.SetTournament(report.tournament);
    room.SetDivision(report.division);
    room.SetRoom(report.room);
    room.SetRound(report.round);
    room.SetCheckInTime(report.checkInTime);
    room.SetLastContact(now);
    room.SetQuestion(report.question);
}

void TakeBldgRoom(RoomInfo& room, const RoomReport& report, bool warnOnChange) {
    if (warnOnChange && !EqualsNoCase(room.GetBldgRoom(), report.bldgRoom)) {
        room.SetStatus(kStatusSharedKey);
    }
    room.SetBldgRoom(report.bldgRoom);
}

int64_t ServerNow() { return static_cast<int64_t>(std::time(nullptr)); }

namespace {

// The property that keeps a room machine's proven address; keys compare without regard to
// case, so the name holds the key in lower case.
std::string VerifiedHostProperty(const std::string& key) {
    return kPropRoomHostPrefix + ToLowerCopy(key);
}

PropItems* TournamentProperties() {
    TournamentModel* model = gTournamentModel;
    return model != nullptr ? model->GetProperties() : nullptr;
}

}  // namespace

std::string VerifiedHostOf(RoomInfo& room) {
    std::string address = room.GetVerifiedHost();
    if (!address.empty()) return address;
    if (PropItems* properties = TournamentProperties()) {
        address = properties->Get(VerifiedHostProperty(room.GetKey()));
        if (!address.empty()) room.SetVerifiedHost(address);
    }
    return address;
}

void RememberVerifiedHost(RoomInfo& room, const std::string& address) {
    room.SetVerifiedHost(address);
    // The store writes the row only when the address changed.
    if (PropItems* properties = TournamentProperties()) {
        properties->Set(VerifiedHostProperty(room.GetKey()), address, true);
    }
}
