/*
 * Makes this machine's key once and keeps it. MakeKey4ServerIfMissing returns a key found in the
 * settings unchanged; otherwise it gathers addresses, host name, time and random digits, has
 * MakeKey4Server hash them, and saves the result. GenerateKey4Server wraps it to hand a newly made
 * key to the model. The clock and the randomness are passed into MakeKey4Server, so equal
 * arguments give equal keys.
 */
#include "controller/roomidentity.h"

#include <cstdio>
#include <ctime>
#include <random>

#include "model/genericmodel.h"
#include "platform/osrandom.h"
#include "support/networkidentity.h"
#include "weblib/config.h"
#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/sexception.h"

namespace {

constexpr int kMostRandomNumbers = 61;

std::mt19937 SeededGenerator() {
    std::mt19937::result_type seed = 0;
    // Without random bytes from the system the clock supplies the seed, so a generator comes back
    // either way.
    if (!OsRandomBytes(&seed, sizeof seed))
        seed = static_cast<std::mt19937::result_type>(time(nullptr));
    return std::mt19937(seed);
}

}  // namespace

std::string MakeKey4Server(const std::vector<std::string>& hardwareAddresses,
                           const std::vector<std::string>& ipAddresses, const std::string& hostName,
                           int64_t now, const std::string& randomDigits) {
    // Sixteen hex digits and the terminating zero; a now of 255 gives "00000000000000ff".
    char stamp[17];
    std::snprintf(stamp, sizeof stamp, "00000000%08x",
                  static_cast<unsigned>(static_cast<uint32_t>(now)));
    std::string mixed = kKey4ServerConstant;
    for (const std::string& address : hardwareAddresses) mixed += address;
    for (const std::string& address : ipAddresses) mixed += address;
    mixed += hostName;
    mixed += stamp;
    mixed += randomDigits;
    return std::string(stamp) + MD5Hex(mixed);
}

std::string Key4ServerRandomDigits() {
    std::mt19937 generator = SeededGenerator();
    std::uniform_int_distribution<int> number(0, 2147483647);
    // The remainder is 0 to 60, so at least one number is drawn.
    int count = number(generator) % kMostRandomNumbers + 1;
    std::string digits;
    for (int i = 0; i < count; ++i) digits += std::to_string(number(generator));
    return digits;
}

void GenerateKey4Server(GenericModel& model) {
    // With a key already stored the model is left untouched.
    if (!gConfig->Get(kConfigTournamentKey4Server).empty()) return;
    model.SetKey4Server(MakeKey4ServerIfMissing());
}

std::string MakeKey4ServerIfMissing() {
    std::string stored = gConfig->Get(kConfigTournamentKey4Server);
    if (!stored.empty()) return stored;
    std::vector<std::string> hardwareAddresses;
    std::vector<std::string> ipAddresses;
    try {
        // If the second call throws, the hardware addresses stay; if this one throws, both lists
        // stay empty.
        hardwareAddresses = GetMacAddresses();
        ipAddresses = GetIpAddresses();
    } catch (const SException& e) {
        LogError("GenKey4Server Handler Exception:\n%s", e.GetText().c_str());
    }
    std::string key = MakeKey4Server(hardwareAddresses, ipAddresses, GetNetworkHostName(),
                                     static_cast<int64_t>(time(nullptr)), Key4ServerRandomDigits());
    gConfig->Set(kConfigTournamentKey4Server, key);
    gConfig->Save();
    return key;
}
