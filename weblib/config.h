#pragma once

// The machine's settings file: lines of the form key=value, held in memory as one
// process-wide table of its lines.
//
// Every Config object works on the same table; loading a file replaces the table. A save
// writes back every line the file had, in its order (comments, blank lines and unknown keys
// included), with changed values in place and new keys behind them. Lines of any length are
// kept whole.
//
// The file may be edited while the program runs (a director adds a key with an editor). So
// a save to the loaded file reads that file again and makes only the program's own changes
// to it: the lines the program set to a new text since the file was loaded or last saved,
// each in place of the key's first line or behind the others. Every other line is written
// as the file now has it, and the table takes the saved file's lines. A Set that gives a
// line its present text is no change.
//
// Key matching: a setting is the first line that begins with the key directly followed by
// "=", compared without regard to letter case, from the line's first character. Later lines
// with the same key are kept but never read or changed.
//
// Threads: every operation may be called from any thread. One lock guards the table, so a
// reader never sees a line that another thread is replacing, and a save writes a consistent
// table. Values are returned as copies.
//
// Failures are logged and reported by return values; only the constructor that loads a file
// ends the process when the file cannot be opened (the program cannot run without it).

#include <optional>
#include <string>

// The settings file's name in the data folder.
inline constexpr char kConfigFileName[] = "RallyHall.ini";

// Keys of the settings file. The two line prefixes are read with GetConfigLine.
inline constexpr char kConfigLineMainView[] = "MainView=";
inline constexpr char kConfigLineNoJobs[] = "NOJOBS=";
inline constexpr char kConfigMainView[] = "MainView";
inline constexpr char kConfigNoJobs[] = "NOJOBS";
inline constexpr char kConfigSeatType[] = "/SeatType";
inline constexpr char kConfigInterfaceType[] = "/InterfaceType";
inline constexpr char kConfigLptIOAddress[] = "/LptIOAddress";
inline constexpr char kConfigLptType[] = "/LptType";
inline constexpr char kConfigClockDelay[] = "/ClockDelay";
inline constexpr char kConfigBonusClockDelay[] = "/BonusClockDelay";
inline constexpr char kConfigPracticeBonusType[] = "/PracticeBonusType";
inline constexpr char kConfigRuleMethod[] = "/RuleMethod";
inline constexpr char kConfigTournamentIpName[] = "/Tournament/IpName";
inline constexpr char kConfigTournamentKey[] = "/Tournament/Key";
inline constexpr char kConfigTournamentBldgRoom[] = "/Tournament/BldgRoom";
inline constexpr char kConfigTournamentKey4Server[] = "/Tournament/Key4Server";
inline constexpr char kConfigTournamentUseServer[] = "/Tournament/UseServer";
inline constexpr char kConfigUseImportedNames[] = "/UseImportedNames";
inline constexpr char kConfigDemoMode[] = "/DemoMode";
inline constexpr char kConfigUseSystemSpeakerBeep[] = "/UseSystemSpeakerBeep";
inline constexpr char kConfigDefaultDir[] = "/DefaultDir";
inline constexpr char kConfigRHServerPos[] = "/RHServerPos";
inline constexpr char kConfigPaperSize[] = "/PaperSize";
inline constexpr char kConfigPrintoutOrientation[] = "/PrintoutOrientation";
inline constexpr char kConfigHttpDebug[] = "/Http/Debug";
inline constexpr char kConfigJobsPortOverride[] = "/Jobs/PortOverride";
// These two keys contain their "=", so their lines read key, "=", "=", value.
inline constexpr char kConfigLastUpdateCheck[] = "/LastUpdateCheck=";
inline constexpr char kConfigNextUpdateCheck[] = "/NextUpdateCheck=";
// Prefix of the font-size lines "font/<font>/<width>/<height>".
inline constexpr char kConfigFontPrefix[] = "font/";

// "/DropSeat/<seat set>/<seat>": "1" when that seat is dropped.
std::string DropSeatKey(int seatSet, int seat);

class Config {
  public:
    // A Config that loads nothing; its Save has no file to write.
    Config();
    // Loads path into the table (loadcfg). When the file cannot be opened the process ends
    // with exit code -1 after the log line "Unable to open initialization info.".
    explicit Config(const std::string& path);

    const std::string& Path() const { return path_; }

    // The key's value: the rest of its line with leading blanks, then "=" characters, then
    // blanks skipped and trailing blanks removed (blank = code 32 only). The key is trimmed
    // of blanks and "=" is appended unless it ends with one. "" when the key is absent, the
    // key is empty or nothing is loaded.
    std::string Get(const std::string& key) const;
    // Get(key), or Get(secondKey) when that gives "".
    std::string GetWithFallback(const std::string& key, const std::string& secondKey) const;
    // As above, or fallback when both give "".
    std::string GetWithFallback(const std::string& key, const std::string& secondKey,
                                const std::string& fallback) const;

    // Sets key=value in memory: replaces the key's first line in place (written in the
    // caller's letter case) or fills the first free slot. The key is not trimmed; a key that
    // ends with "=" is stored with two. Logs and changes nothing when nothing is loaded or no
    // slot is free.
    void Set(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value);

    // SaveTo(Path()).
    bool Save();
    // Writes a new file (mode 0600) in the target's folder and renames it over the target, so
    // the target is either the old file or the complete new one: for the loaded file, that
    // file as it is now with the program's changes made to it (see above); for any other
    // target, or when the loaded file cannot be read, the whole table. Returns true on
    // success; on failure the target is untouched and the new file is removed.
    bool SaveTo(const std::string& path);

  private:
    std::string path_;
};

// The application's settings; set by start-up, never destroyed. Tests may point it at a
// Config of their own.
extern Config* gConfig;

// Fills the process-wide table from path: every line as read, minus trailing carriage
// returns and line feeds, then the free slots for new keys. Returns false, leaving the
// previous table, when the file cannot be opened ("Unable to open initialization info.") or
// the memory cannot be had; a read error keeps the lines read so far.
bool loadcfg(const std::string& path);

// The rest of the first line that begins with prefix (without regard to case), unchanged;
// nothing when no line matches or nothing is loaded.
std::optional<std::string> GetConfigLine(const std::string& prefix);

// The same search from slot index on; on a match index becomes the slot after it, so
// repeated calls walk through every matching line. An index outside the table logs
// "Illegal config index %d" and gives nothing.
std::optional<std::string> GetConfigLineFrom(const std::string& prefix, int& index);

// Called by SaveTo after the new file is complete and before it replaces the target, with
// the new file's path. Lets a test stand in for a crash at that point; null by default.
using ConfigSaveHook = void (*)(const std::string& newFilePath);
void SetConfigSaveHook(ConfigSaveHook hook);
