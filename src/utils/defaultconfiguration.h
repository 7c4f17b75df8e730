#pragma once

// Fills the settings file with the machine's default values and saves it.

// The tournament server's address that a fresh room machine starts with.
inline constexpr char kDefaultTournamentIpName[] = "localhost";

// Writes, in this order: "/DropSeat/<set>/<seat>" = "0" for the 3 × 5 seats, "/LptType",
// "/LptIOAddress" and "/InterfaceType" empty, "/UseImportedNames" and "/Tournament/UseServer"
// "FALSE", "/Tournament/Key" empty, "/Tournament/IpName" kDefaultTournamentIpName,
// "/Tournament/Key4Server" empty, "/RuleMethod" "Tournament"; then saves gConfig. Nothing when
// gConfig is null. Main thread.
void WriteDefaultConfiguration();
