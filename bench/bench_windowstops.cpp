// How long the tournament window's event loop stops during the office's heaviest work, on a
// generated tournament of 100 teams over 100 rounds (3,400 games of two or three teams, about
// 240,000 score events, a schedule file of 3,900 lines), with the window, its room window and
// the progress displays as the program makes them:
//  (a) File > Open of the tournament with the quizzes page on show (the file checked, the
//      schedule and the games loaded, the page drawn again), and the window's idle work (the
//      audit of the opened games) for a second and a half after it;
//  (a2) the same for the first File > Open of a copy of the tournament written before the
//      program's indexes, which the open makes;
//  (b) the individual standings of all 3,400 games computed from nothing and drawn (500 rows);
//  (c) those 500 rows printed in landscape to a PDF file through the window's Print command and
//      the desktop's print dialog, from the dialog's OK (before it, the dialog waits on the
//      person);
//  (d) Generate Now: the whole web site (the statistic's pages, every team's schedule page, the
//      3,400 score sheets, the ticker tape of sixty rooms heard from within the hour) written by
//      the window's idle work, as the general properties' button starts it;
//  (e) the automatic export of the quiz data of all 3,400 games, as the background tick requests
//      it, written by the window's idle work with the room window on show; the line also says
//      at how many beats either window took no input;
//  (f) Import Quizzes of a file of 650,000 event lines, cancelled at its first progress: the
//      stop before the progress shows.
// A timer of the window thread ticks every 5 ms; the longest time between two ticks is the
// longest stop. Each line gives it beside the work's total time (wall time) and
// ends "ok" when the stop is at most 0.2 s, else "OVER". Without a display the program starts
// itself again under a virtual one (xvfb-run).

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/gtk/print.h>
#include <wx/init.h>
#include <wx/print.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "benchfolder.h"
#include "controller/tournamentcontroller.h"
#include "controller/tournamentquizimport.h"
#include "controller/tournamenttiming.h"
#include "interfaces/seatinterface.h"
#include "model/tournamentmodel.h"
#include "support/database.h"
#include "support/databasecheck.h"
#include "support/defaultwebsite.h"
#include "support/roominfo.h"
#include "support/scheduleinfo.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "testlib/generatedtournament.h"
#include "utils/wxprogresssink.h"
#include "utils/wxusernotifier.h"
#include "views/genericview.h"
#include "views/tournamentview.h"
#include "views/tournamentviewprintout.h"
#include "weblib/config.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBoundSeconds = 0.2;
constexpr int kBeatMs = 5;
constexpr int kSettleMs = 1500;
// The event lines of the quiz file that (f) imports.
constexpr int kImportLines = 650000;

FILE* gFigures = stdout;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A timer of the window thread that ticks every few milliseconds: the longest time between two
// of its ticks is the longest stop of the event loop (the toolkit's timers, repaints and input
// are handled by the same loop).
class Heartbeat : public wxEvtHandler {
  public:
    Heartbeat() {
        timer_.SetOwner(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            const Clock::time_point now = Clock::now();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
            ++beats_;
            // A window disabled under a modal display takes no click.
            if ((gTournamentView != nullptr && !gTournamentView->IsEnabled()) ||
                (gMainView != nullptr && !gMainView->IsEnabled())) {
                ++held_;
            }
        });
        Reset();
        timer_.Start(kBeatMs);
    }
    ~Heartbeat() override { timer_.Stop(); }
    void Reset() {
        longest_ = Clock::duration::zero();
        last_ = Clock::now();
        beats_ = 0;
        held_ = 0;
    }
    // Including the time up to now, so that a stop still going on counts.
    Clock::duration Longest() const { return std::max(longest_, Clock::now() - last_); }
    // The beats since the reset, and those at which a window took no input.
    long Beats() const { return beats_; }
    long Held() const { return held_; }

  private:
    wxTimer timer_;
    Clock::duration longest_{};
    Clock::time_point last_;
    long beats_ = 0;
    long held_ = 0;
};

// One piece of work run from the window's event loop, then the loop left running for a while.
struct Step {
    std::string name;
    std::function<std::string()> work;  // returns what was done, for the line
    // For work that the window finishes at a later turn of its loop: whether it is done, and
    // then what was done (instead of work's text); the work's time runs until then.
    std::function<bool()> finished = nullptr;
    std::function<std::string()> describe = nullptr;
};

// Runs the steps one after the other inside a running event loop and prints a line for each.
class Scenario : public wxEvtHandler {
  public:
    Scenario(std::vector<Step> steps, Heartbeat& beat, wxEventLoopBase& loop)
        : steps_(std::move(steps)), beat_(beat), loop_(loop) {
        timer_.SetOwner(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (starting_) {
                starting_ = false;
                RunNext();
            } else if (waiting_) {
                AwaitWork();
            } else {
                Finish();
            }
        });
    }
    // Every step starts from a timer, as a person's command comes from the toolkit's own
    // dispatch and not from the loop's pending calls: what a command leaves for the loop's
    // next turn (CallAfter) then comes after the loop's other sources, as in the program.
    void Start() {
        starting_ = true;
        timer_.StartOnce(1);
    }

    // The step's measuring starts again from now (window thread).
    void Restart() {
        beat_.Reset();
        start_ = Clock::now();
    }

  private:
    void RunNext() {
        if (next_ >= steps_.size()) {
            loop_.Exit();
            return;
        }
        Restart();
        done_ = steps_[next_].work();
        waiting_ = static_cast<bool>(steps_[next_].finished);
        if (waiting_) {
            AwaitWork();
            return;
        }
        total_ = Clock::now() - start_;
        timer_.StartOnce(kSettleMs);
    }
    // Looks every beat whether the window has finished the step's work.
    void AwaitWork() {
        const Step& step = steps_[next_];
        if (!step.finished()) {
            timer_.StartOnce(kBeatMs);
            return;
        }
        waiting_ = false;
        total_ = Clock::now() - start_;
        if (step.describe) done_ = step.describe();
        timer_.StartOnce(kSettleMs);
    }
    void Finish() {
        const double stop = Seconds(beat_.Longest());
        const bool ok = stop <= kBoundSeconds;
        std::fprintf(gFigures,
                     "%s (%s): longest stop of the event loop %.3f s, the work %.3f s "
                     "(at most %.1f s): %s\n",
                     steps_[next_].name.c_str(), done_.c_str(), stop, Seconds(total_),
                     kBoundSeconds, ok ? "ok" : "OVER");
        ++next_;
        RunNext();
    }

    std::vector<Step> steps_;
    Heartbeat& beat_;
    wxEventLoopBase& loop_;
    wxTimer timer_;
    bool starting_ = false;
    bool waiting_ = false;
    size_t next_ = 0;
    std::string done_;
    Clock::time_point start_;
    Clock::duration total_{};
};

void SendCommand(wxWindow* window, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(window);
    window->ProcessWindowEvent(command);
}

// Opens the file as File's first recent item with the quizzes page on show, emptied first so
// that its rows tell when the page has been drawn again.
void OpenAsRecentFile(TournamentView* view, const std::string& path) {
    TournamentTreeCtrl* tree = view->GetTree();
    tree->SelectItem(tree->GetFixedNode(TournamentTreeCtrl::kQuizzes));
    view->RecentFile(0).Assign(wxString::FromUTF8(path));
    if (view->GetGrid()->GetNumberRows() > 0) {
        view->GetGrid()->DeleteRows(0, view->GetGrid()->GetNumberRows());
    }
    SendCommand(view, TournamentView::kFirstRecentFileId);
}

// What the tournament is opened with: its scheduled quizzes, games and the page's rows.
std::string DescribeOpened(TournamentView* view) {
    int scheduled = 0;
    while (ScheduleInfo::GetAt(scheduled) != nullptr) ++scheduled;
    int games = 0;
    while (TDRRInfo::GetAt(games) != nullptr) ++games;
    return std::to_string(scheduled) + " scheduled quizzes, " + std::to_string(games) + " games, " +
           std::to_string(view->GetGrid()->GetNumberRows()) + " rows on page " +
           std::to_string(view->GetPage());
}

// ---- (a2) a file written before the program's indexes ----

// The indexes that the check of a file makes when it lacks them.
const char* const kProgramIndexes[] = {"quizprim", "gamestdrri", "gamesnames"};

int CountProgramIndexes(const std::string& path) {
    SqlConnection db(path);
    SqlStatement names(db, "select name from sqlite_master where type = 'index'");
    int found = 0;
    while (names.Next()) {
        for (const char* index : kProgramIndexes) found += names.GetText("name") == index;
    }
    return found;
}

// A copy of the tournament at to without the program's indexes; false when it could not be made.
bool CopyWithoutIndexes(const std::string& from, const std::string& to) {
    std::error_code failed;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, failed);
    if (failed) return false;
    SqlConnection db(to);
    for (const char* drop :
         {"drop index quizprim", "drop index gamestdrri", "drop index gamesnames"}) {
        if (!SqlStatement(db, drop).Run()) return false;
    }
    return CountProgramIndexes(to) == 0;
}

Step FirstOpenWithoutIndexes(TournamentView* view, const std::string& path) {
    return {"(a2) first File > Open of a file without the indexes",
            [view, path] {
                OpenAsRecentFile(view, path);
                return std::string();
            },
            [view] { return view->GetGrid()->GetNumberRows() > 0; },
            [view, path] {
                return std::to_string(CountProgramIndexes(path)) + " of " +
                       std::to_string(std::size(kProgramIndexes)) + " indexes made, " +
                       DescribeOpened(view);
            }};
}

// Answers the desktop's print dialog with OK once it shows the "Print to File" printer, and
// notes when.
class PrintDialogAnswer {
  public:
    explicit PrintDialogAnswer(std::function<void()> onOk) : onOk_(std::move(onOk)) {
        source_ = g_timeout_add(20, &PrintDialogAnswer::Poke, this);
    }
    ~PrintDialogAnswer() {
        if (source_ != 0) g_source_remove(source_);
    }

  private:
    static gboolean Poke(gpointer data) {
        auto* self = static_cast<PrintDialogAnswer*>(data);
        GList* windows = gtk_window_list_toplevels();
        GtkPrintUnixDialog* dialog = nullptr;
        for (GList* window = windows; window != nullptr; window = window->next) {
            if (GTK_IS_PRINT_UNIX_DIALOG(window->data))
                dialog = GTK_PRINT_UNIX_DIALOG(window->data);
        }
        g_list_free(windows);
        if (dialog == nullptr || gtk_print_unix_dialog_get_selected_printer(dialog) == nullptr) {
            return TRUE;
        }
        self->source_ = 0;
        self->onOk_();
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        return FALSE;
    }

    std::function<void()> onOk_;
    guint source_ = 0;
};

// Prints the standings page on show through the window's Print command to a PDF file, the
// desktop's print dialog answered with OK on its "Print to File" printer; the number of pages.
// onOk is called as the dialog is answered.
int PrintToPdf(TournamentView& view, const std::string& pdf, std::function<void()> onOk) {
    wxPrintData& data = view.GetPrintData();
    data.SetPrinterName("Print to File");
    data.ConvertToNative();
    if (auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData())) {
        gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
        gtk_print_settings_set(native->GetPrintConfig(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
        g_free(uri);
    }
    int pages = 0;
    TournamentViewPrintOut::SetPageObserver(
        [&pages](const TournamentViewPrintOut::DrawnPage& page) { pages = page.pages; });
    {
        PrintDialogAnswer answer(std::move(onOk));
        SendCommand(&view, wxID_PRINT);
    }
    TournamentViewPrintOut::SetPageObserver(nullptr);
    return pages;
}

// (d): sixty rooms playing the first sixty games, heard from a minute ago, then Generate Now; the
// step ends when the build is done.
Step GenerateNowStep() {
    auto start = [] {
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        for (int i = 0; i < 60; ++i) {
            const TDRRInfo* game = TDRRInfo::GetAt(i);
            if (game == nullptr) break;
            auto* room = new RoomInfo("room-" + std::to_string(i), "Hall/" + game->GetRoom(),
                                      game->GetTournament(), game->GetDivision(), game->GetRoom(),
                                      game->GetRound(), "10.0.0." + std::to_string(i + 1));
            room->SetLastContact(now - 60);
            room->SetQuestion(12);
            RoomInfo::Add(room);
        }
        gTournamentModel->SetWebStats({"Prelims"});
        gTournamentController->StartWebBuild();
        return std::string();
    };
    auto done = [] { return gTournamentController->webBuildState.load() == 0; };
    auto describe = [] {
        int schedules = 0;
        int sheets = 0;
        int pages = 0;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(CurrentWebRoot(), ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.size() < 5 || name.substr(name.size() - 5) != ".html") continue;
            ++pages;
            if (name.find("_schedule.html") != std::string::npos) ++schedules;
            if (name.rfind("scoresheet", 0) == 0) ++sheets;
        }
        return std::to_string(pages) + " pages: " + std::to_string(schedules) +
               " team schedules, " + std::to_string(sheets) + " score sheets";
    };
    return {"(d) Generate Now", start, done, describe};
}

// The clock of the office during (e): an hour after the generated quizzes' events, so that the
// export's five days hold them all.
int64_t AfterTheQuizzes() { return 1149148800 + 3600; }

// (e): the automatic export of every game as the background tick requests it; the step ends
// when the export is done.
Step AutomaticExportStep(const std::string& folder, int games, Heartbeat& beat) {
    auto start = [folder] {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        SetTournamentClock(&AfterTheQuizzes);
        gTournamentModel->SetExportDirectory(folder);
        gTournamentController->StartAutoExport();
        return std::string();
    };
    auto done = [] { return gTournamentController->autoExportState.load() == 0; };
    auto describe = [folder, games, &beat] {
        SetTournamentClock(nullptr);
        // The file's size, not its lines: this runs on the window thread, inside the step.
        uintmax_t bytes = 0;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
            bytes += entry.file_size(ignored);
        }
        char text[200];
        std::snprintf(text, sizeof text,
                      "%.1f MB of event lines of %d games; the windows took no input at %ld of "
                      "%ld beats",
                      static_cast<double>(bytes) / 1e6, games, beat.Held(), beat.Beats());
        return std::string(text);
    };
    return {"(e) automatic export", start, done, describe};
}

// The program's progress display that cancels at its first update, noting when it opened.
class CancelAtFirstProgress : public ProgressSink {
  public:
    explicit CancelAtFirstProgress(ProgressSink& shown) : shown_(shown) {}
    void Begin(const std::string& title, const std::string& message, int maximum) override {
        begun = Clock::now();
        shown_.Begin(title, message, maximum);
    }
    bool Update(int value, const std::string& message) override {
        shown_.Update(value, message);
        return false;
    }
    void End() override { shown_.End(); }
    Clock::time_point begun{};

  private:
    ProgressSink& shown_;
};

// Writes a quiz file of lines event lines (quizzes of 100 events); false when it failed.
bool WriteQuizFile(const std::string& path, int lines) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    for (int i = 0; i < lines; ++i) {
        std::fprintf(file,
                     "'key','Imported','Open','Room %d','1','%d','%d','Quizzer %d',%d,%d,'TC','',"
                     "'','2006-06-01-08.00.00.000000'\n",
                     i / 100, 1 + (i % 100) / 5, i % 5, i % 5, i % 3, i % 5);
    }
    return std::fclose(file) == 0;
}

// (f): Import Quizzes of the file, through the program's progress display, cancelled at its
// first progress.
Step ImportStep(const std::string& path, int lines, ProgressSink& shown) {
    auto cancelling = std::make_shared<CancelAtFirstProgress>(shown);
    auto started = std::make_shared<Clock::time_point>();
    auto counts = std::make_shared<QuizImportCounts>();
    auto work = [=, &shown]() {
        SetProgressSink(cancelling.get());
        *started = Clock::now();
        gTournamentController->ImportQuizzesCsv(path, counts.get());
        SetProgressSink(&shown);
        char text[200];
        std::snprintf(text, sizeof text,
                      "%d lines in the file; the progress shown %.3f s after the command, %d "
                      "lines stored when it was cancelled",
                      lines, Seconds(cancelling->begun - *started), counts->linesRead);
        return std::string(text);
    };
    return {"(f) Import Quizzes", work};
}

int Run(const std::string& folder) {
    gFigures = fdopen(dup(1), "w");
    if (gFigures == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    setvbuf(gFigures, nullptr, _IOLBF, 0);
    const std::string blank = bench::PrepareBlankFolder(folder);
    if (blank.empty()) return 1;
    wxFileName::Mkdir(GetDataFolder(), 0700, wxPATH_MKDIR_FULL);
    const std::string ini = folder + "/RallyHall.ini";
    bench::WriteWhole(ini, "MainView=Nazarene\n");
    gConfig = new Config(ini);

    // The program's own database, and the generated tournament in a file of its own.
    InitDatabaseLock();
    const std::string own = GetDataFolder() + "RHServer2.sdb";
    bench::MakeCheckedDatabase(own, blank);
    const std::string big = folder + "/Generated.sdb";
    bench::MakeCheckedDatabase(big, blank);
    testenv::GeneratedTournament made;
    if (!testenv::GenerateTournament(big, GetDataFolder() + "namesched.src", {}, &made)) {
        std::fprintf(stderr, "generating the tournament failed\n");
        return 1;
    }
    std::fprintf(gFigures, "tournament: %d games, %ld score events, %d schedule and name lines\n",
                 made.games, made.events, made.scheduleLines);
    const std::string unindexed = folder + "/Before Indexes.sdb";
    if (!CopyWithoutIndexes(big, unindexed)) {
        std::fprintf(stderr, "copying the tournament without its indexes failed\n");
        return 1;
    }
    SetDatabasePath(own);
    KeepDatabaseConnection(true);
    // The site the web build writes into, as start-up makes it.
    CopyDefaultWebSite(bench::ProgramFolder() + "/../src/rhserver/web", DefaultWebRoot());

    int argc = 1;
    char name[] = "bench_windowstops";
    char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 1;
    static WxUserNotifier notifier;
    static WxProgressSink progress;
    SetUserNotifier(&notifier);
    SetProgressSink(&progress);
    gSeatInterface = new SeatInterface();
    new TournamentModel();
    new TournamentController();
    auto* view = new TournamentView(nullptr, wxID_ANY, "RallyHall Server : (default)",
                                    wxPoint(0, 0), wxSize(1000, 700), 250);
    view->Show();
    if (gMainView != nullptr) gMainView->Show();
    gTournamentController->LoadTournament();

    const std::string pdf = folder + "/standings.pdf";
    Scenario* scenario = nullptr;
    std::vector<Step> steps = {
        {"(a) File > Open",
         [&] {
             OpenAsRecentFile(view, big);
             return std::string();
         },
         // The page is drawn again at the loop's next turn.
         [&] { return view->GetGrid()->GetNumberRows() > 0; },
         [&] { return DescribeOpened(view); }},
        FirstOpenWithoutIndexes(view, unindexed),
        {"(b) standings from nothing",
         [&] {
             gTournamentController->InvalidateStatistic("Prelims");
             view->SetPage(kPageIndividualStandings, "Prelims");
             view->ShowIndividualStats("Prelims");
             return std::to_string(view->GetGrid()->GetNumberRows()) + " quizzers over " +
                    std::to_string(made.games) + " games";
         }},
        {"(c) print of the individual standings",
         [&] {
             // From the dialog's OK: the dialog itself waits on the person.
             const int pages = PrintToPdf(*view, pdf, [&] { scenario->Restart(); });
             return std::to_string(view->GetGrid()->GetNumberRows()) + " rows, " +
                    std::to_string(pages) + " pages in landscape";
         }},
        GenerateNowStep(),
    };
    const std::string quizFile = folder + "/Quizzes.csv";
    if (!WriteQuizFile(quizFile, kImportLines)) {
        std::fprintf(stderr, "writing the quiz file failed\n");
        return 1;
    }

    {
        Heartbeat beat;
        steps.push_back(AutomaticExportStep(folder + "/exports", made.games, beat));
        steps.push_back(ImportStep(quizFile, kImportLines, progress));
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        Scenario run(std::move(steps), beat, loop);
        scenario = &run;
        run.Start();
        loop.Run();
    }
    std::fflush(gFigures);
    // The office's objects live until the process ends, as in the program.
    std::_Exit(0);
}

}  // namespace

int main(int, char** argv) {
    bench::RunUnderVirtualDisplay(argv);
    return bench::RunInScratchFolder(argv, "RH_BENCH_WINDOWSTOPS", "rhwindowstops", Run);
}
