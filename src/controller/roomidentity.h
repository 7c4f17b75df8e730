#pragma once

// The room machine's identity key, Key4Server: how the tournament server tells the room
// machines apart. It is sent as key= with every request, stored with every game, and kept in
// the settings file under "/Tournament/Key4Server". It is never written to the log.
//
// Main thread.

#include <cstdint>
#include <string>
#include <vector>

class GenericModel;

// Mixed into every key; 40 printable characters.
inline constexpr char kKey4ServerConstant[] = "RallyHall room machine identity 4.2 L56!";

// A key from the machine's identity: T followed by the MD5 (32 lower-case hex digits) of the
// constant, every hardware address, every IP address, the host name, T and the random
// digits, joined without separators; T is "00000000" and the low 32 bits of now as eight
// lower-case hex digits. 48 characters.
std::string MakeKey4Server(const std::vector<std::string>& hardwareAddresses,
                           const std::vector<std::string>& ipAddresses, const std::string& hostName,
                           int64_t now, const std::string& randomDigits);

// From 1 to 61 random numbers of 0..2147483647, each in decimal, joined without separators.
std::string Key4ServerRandomDigits();

// When the settings hold no "/Tournament/Key4Server", makes a key from this machine's
// network identity, the time and random digits, stores it there, saves the settings file and
// gives it to the model. A fault while the identity is collected is logged as ERROR
// "GenKey4Server Handler Exception:\n%s" and the key is made from what was collected.
void GenerateKey4Server(GenericModel& model);

// The key in the settings, made and stored as above when they hold none. Start-up calls it
// before the match model is made: the room's games carry a key of their own from its first
// quiz on, and an empty key, which every room that never made one shares, identifies no
// room's games.
std::string MakeKey4ServerIfMissing();
