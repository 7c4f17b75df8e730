// Fuzz target: the parameters of the score-event request. The input makes a room's identity
// and one score event; the request's URL is built as a room sends it and parsed as the
// server reads it.
//
// Every text must come back exactly, every number as written, and the check value computed
// from what the server read must equal the one sent, so that the server accepts the event.
// Texts are made without NUL bytes and shorter than the parameter limit: such texts never
// reach a request (names and codes come from the quiz set-up).

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzzsupport.h"
#include "model/scoreeventrequest.h"
#include "support/scoreevent.h"
#include "weblib/httpservletrequest.h"

namespace {

constexpr size_t kLongestText = 300;

std::string Text(FuzzedDataProvider& input) {
    std::string text = input.ConsumeRandomLengthString(kLongestText);
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

// count characters out of set.
std::string Chars(FuzzedDataProvider& input, const char* set, size_t setSize, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += set[input.ConsumeIntegralInRange<size_t>(0, setSize - 1)];
    }
    return text;
}

void Expect(const HttpServletRequest& request, const char* name, const std::string& value) {
    if (request.getParameter(name) != value) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::KeepLogSmall();
    FuzzedDataProvider input(data, size);
    ScoreEventIdentity identity;
    identity.host = Text(input);
    identity.bldgRoom = Text(input);
    identity.key4Server = Text(input);
    identity.tournamentKey = Text(input);
    identity.tournament = Text(input);
    identity.division = Text(input);
    identity.room = Text(input);
    identity.round = Text(input);
    int question = input.ConsumeIntegral<int>();
    int eventNumber = input.ConsumeIntegral<int>();
    std::string name = Text(input);
    int team = input.ConsumeIntegral<int>();
    int quizzer = input.ConsumeIntegral<int>();
    std::string code = Text(input);
    std::string parm1 = Text(input);
    std::string parm2 = Text(input);
    int64_t timestamp = input.ConsumeIntegral<int64_t>();
    ScoreEvent event(question, eventNumber, name, team, quizzer, code, parm1, parm2, timestamp, "");
    static const char kHex[] = "0123456789abcdef";
    static const char kDigits[] = "0123456789";
    std::string digest = Chars(input, kHex, 16, 32);
    std::string nonce = Chars(input, kDigits, 10, input.ConsumeIntegralInRange<size_t>(1, 20));
    std::string myIp;
    if (input.ConsumeBool()) {
        for (int i = 0; i < 4; ++i) {
            myIp += (i ? "." : "") + std::to_string(input.ConsumeIntegral<uint8_t>());
        }
    }
    std::string key = input.ConsumeRemainingBytesAsString();

    std::string url = ScoreEventRequest::BuildUrl(identity, event, digest, myIp, nonce, key);
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) std::abort();
    size_t pathStart = url.find('/', scheme.size());
    if (pathStart == std::string::npos) std::abort();
    HttpServletRequest request("GET " + url.substr(pathStart) + " HTTP/1.0\n\n", "127.0.0.1");
    if (request.getPath() != "/scoreevent") std::abort();

    Expect(request, "bldgroom", identity.bldgRoom);
    Expect(request, "key", identity.key4Server);
    Expect(request, "tk", identity.tournamentKey);
    Expect(request, "tn", identity.tournament);
    Expect(request, "dn", identity.division);
    Expect(request, "rm", identity.room);
    Expect(request, "rd", identity.round);
    Expect(request, "qn", std::to_string(question));
    Expect(request, "e", std::to_string(eventNumber));
    Expect(request, "n", name);
    Expect(request, "t", std::to_string(team));
    Expect(request, "q", std::to_string(quizzer));
    Expect(request, "ec", code);
    Expect(request, "p1", parm1);
    Expect(request, "p2", parm2);
    Expect(request, "ts", std::to_string(static_cast<int32_t>(static_cast<uint32_t>(timestamp))));
    Expect(request, "md5", digest);
    Expect(request, "myip", myIp);
    Expect(request, "nonce", nonce);

    // The server's view of the event gives the same check value.
    ScoreEventIdentity read = identity;
    read.bldgRoom = request.getParameter("bldgroom");
    read.key4Server = request.getParameter("key");
    read.tournamentKey = request.getParameter("tk");
    read.tournament = request.getParameter("tn");
    read.division = request.getParameter("dn");
    read.room = request.getParameter("rm");
    read.round = request.getParameter("rd");
    ScoreEvent readEvent(question, eventNumber, request.getParameter("n"), team, quizzer,
                         request.getParameter("ec"), request.getParameter("p1"),
                         request.getParameter("p2"), timestamp, "");
    Expect(request, "s1s",
           ScoreEventRequest::CheckValue(request.getParameter("nonce"), key, read, readEvent));
    return 0;
}
