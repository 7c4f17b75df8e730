#pragma once

// The tournament server's settings and its way into the tournament's property store.
//
// One instance exists, gTournamentModel, made at start-up after the database check and before
// the TournamentController. Its constructor, in order: makes the match model of the rule set
// that "MainView=" names (gModel, owned by this object) and marks it the server's own; loads
// the statistics and the buildings with their rooms from the database; creates the property
// store (GetProperties); reads the settings from it; and sets the web server's document root
// to the web root. The document root is set only there: a web root changed later is used by
// the page writers at once but by the web server only after the next start.
//
// Settings live in the property store as texts under the keys below. A flag is stored as
// "true"/"false" and reads as on when it equals "TRUE" in any case; a number is stored with
// "%d" and read with atol (letters read as 0). An absent key reads as "" and so gives the
// default: off, 0, empty, and for the web root DefaultWebRoot(), the data folder's "web". The
// settings are read when the model is made and again when another tournament database is
// opened (OpenDatabase); the savers write them; the countdowns are never stored.
//
// Threads: the main thread makes the model, runs LoadQuizzes, OpenDatabase and the settings
// dialogs; the background work reads the switches and periods and moves the countdowns; the
// HTTP server thread reads the web root. Every getter and setter takes the model's own lock,
// and texts and lists are returned as copies, so any thread may call them. GetProperties may
// be called from any thread; the store has its own lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class GenericModel;
class PropItems;

// Property keys of the settings.
inline constexpr char kPropAutoExport[] = "/Tournament/AutoExport";
inline constexpr char kPropExportTimer[] = "/Tournament/ExportTimer";
inline constexpr char kPropExportQuizData[] = "/Tournament/ExportQuizData";
inline constexpr char kPropExportScoreSheets[] = "/Tournament/ExportScoreSheets";
inline constexpr char kPropExportDirectory[] = "/Tournament/ExportDirectory";
inline constexpr char kPropExportSize[] = "/Tournament/ExportSize";
// Entry i of the list is the prefix followed by i.
inline constexpr char kPropExportStatPrefix[] = "/Tournament/ExportStat/";
inline constexpr char kPropSelkinImport[] = "/Tournament/SelkinImport";
inline constexpr char kPropSelkinDNS[] = "/Tournament/SelkinDNS";
inline constexpr char kPropAutoUpdateWeb[] = "/Tournament/AutoUpdateWeb";
inline constexpr char kPropWebRoot[] = "/Tournament/WebRoot";
inline constexpr char kPropWebTimer[] = "/Tournament/WebTimer";
inline constexpr char kPropWebSize[] = "/Tournament/WebSize";
inline constexpr char kPropWebStatPrefix[] = "/Tournament/WebStat/";
inline constexpr char kPropBldgNotify[] = "/Bldg/%s/notify";
inline constexpr char kPropBldgNotifyEmail[] = "/Bldg/%s/notifyemail";

class TournamentModel {
  public:
    // See above. Sets gTournamentModel to this object.
    TournamentModel();
    // Clears gModel and gTournamentModel when they are this object's (tests make several).
    ~TournamentModel();
    TournamentModel(const TournamentModel&) = delete;
    TournamentModel& operator=(const TournamentModel&) = delete;

    // The property store of the tournament database; made on the first call for
    // GetDatabasePath(). Never null; valid as long as the model.
    PropItems* GetProperties();

    // Fills the game registry from table games, games 2 up to the highest number, showing
    // "Loading Quiz (%d/%d)" in status field 3, or, with a progress function, reporting
    // (game number, highest number) through it instead. A game whose tournament, division,
    // room and round the registry already holds is logged CRITICAL and skipped. Main thread;
    // with a progress function any one thread (it touches no window, and the registry and the
    // database under their locks).
    void LoadQuizzes(const std::function<void(int done, int total)>& progress = {});
    // Called before every LoadQuizzes; does nothing.
    void Reset();

    // Another tournament database has been opened (SetDatabasePath): empties the games,
    // statistics, buildings and schedule registries (each under its own lock), binds the
    // property store to the new file, reads the settings from it and loads the statistics
    // and buildings of the new file. The document root stays. Main thread, while no database
    // bracket is open; the caller holds the statistics lock.
    void OpenDatabase();

    // ---- settings ----
    bool GetAutoExport();
    void SetAutoExport(bool on);
    int GetExportTimer();
    // Sets the period and restarts the export countdown with it.
    void SetExportTimer(int minutes);
    int GetExportCountdown();
    void SetExportCountdown(int minutes);
    bool GetExportQuizData();
    void SetExportQuizData(bool on);
    bool GetExportScoreSheets();
    void SetExportScoreSheets(bool on);
    std::string GetExportDirectory();
    void SetExportDirectory(const std::string& folder);
    std::vector<std::string> GetExportStats();
    void SetExportStats(const std::vector<std::string>& names);

    bool GetSelkinImport();
    void SetSelkinImport(bool on);
    std::string GetSelkinDNS();
    void SetSelkinDNS(const std::string& host);

    bool GetAutoUpdateWeb();
    void SetAutoUpdateWeb(bool on);
    int GetWebTimer();
    // Sets the period; the countdown is left alone (the next timed tick clamps it).
    void SetWebTimer(int minutes);
    int GetWebCountdown();
    void SetWebCountdown(int minutes);
    std::string GetWebRoot();
    // Does not move the web server's document root.
    void SetWebRoot(const std::string& folder);
    std::vector<std::string> GetWebStats();
    void SetWebStats(const std::vector<std::string>& names);

    // The savers write their keys in the store's order (see the .cpp); entries of a longer
    // earlier list stay stored, the new size leaves them unread.
    void SaveExportSettings();
    void SaveSelkinSettings();
    void SaveWebSettings();

    // A building's help-request notification, straight from the store.
    bool GetBldgNotify(const std::string& building);
    void SetBldgNotify(const std::string& building, bool on);
    std::string GetBldgNotifyEmail(const std::string& building);
    void SetBldgNotifyEmail(const std::string& building, const std::string& address);

  private:
    struct Settings {
        bool selkinImport = false;
        std::string selkinDNS;
        bool autoExport = false;
        int exportTimer = 0;
        int exportCountdown = 0;
        bool exportQuizData = false;
        bool exportScoreSheets = false;
        std::string exportDirectory;
        std::vector<std::string> exportStats;
        bool autoUpdateWeb = false;
        int webTimer = 0;
        int webCountdown = 0;
        std::string webRoot;
        std::vector<std::string> webStats;
    };

    // Reads every setting from the store, in the store's order, and returns them.
    Settings ReadSettings();
    // One setting, read or stored under the lock.
    template <typename T>
    T Read(T Settings::*field) {
        std::lock_guard<std::mutex> guard(lock_);
        return settings_.*field;
    }
    template <typename T>
    void Write(T Settings::*field, const T& value) {
        std::lock_guard<std::mutex> guard(lock_);
        settings_.*field = value;
    }
    Settings Copy() {
        std::lock_guard<std::mutex> guard(lock_);
        return settings_;
    }
    void Replace(const Settings& settings) {
        std::lock_guard<std::mutex> guard(lock_);
        settings_ = settings;
    }
    void SetFlag(const std::string& key, bool on);
    void SetNumber(const std::string& key, int value);
    void SetText(const std::string& key, const std::string& value);

    std::unique_ptr<GenericModel> matchModel_;
    std::mutex propsLock_;  // guards the making of props_
    std::unique_ptr<PropItems> props_;
    std::mutex lock_;  // guards settings_
    Settings settings_;
};

// The process's tournament model; null before start-up made it.
extern TournamentModel* gTournamentModel;

// The web root of gTournamentModel; "" while there is none. Any thread.
std::string CurrentWebRoot();

// The web root used while "/Tournament/WebRoot" is empty: the folder "web" in the data folder
// (GetDataFolder), which start-up fills from the site shipped beside the program when it is
// absent (CopyDefaultWebSite). No trailing "/". Any thread.
std::string DefaultWebRoot();
