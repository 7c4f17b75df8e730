#include "rhserver/rhserverapp.h"

#include <sys/stat.h>
#include <unistd.h>
#include <wx/bitmap.h>
#include <wx/msgdlg.h>
#include <wx/splash.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

#include "controller/genericcontroller.h"
#include "controller/roomidentity.h"
#include "controller/tournamentserver.h"
#include "dialogs/lptoptiondialog.h"
#include "interfaces/lptinterface.h"
#include "interfaces/seatinterface.h"
#include "model/eventspool.h"
#include "model/tournamentmodel.h"
#include "platform/datafolder.h"
#include "platform/instancelock.h"
#include "platform/processexit.h"
#include "servlets/coordinatorcredentials.h"
#include "support/bldginfo.h"
#include "support/database.h"
#include "support/defaultwebsite.h"
#include "support/helpinfo.h"
#include "support/jobhandler.h"
#include "support/roominfo.h"
#include "support/scheduleinfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "support/teaminfo.h"
#include "utils/displayarea.h"
#include "utils/hidewindowsforexit.h"
#include "utils/startupsettings.h"
#include "utils/wxprogresssink.h"
#include "utils/wxusernotifier.h"
#include "views/genericview.h"
#include "views/serverwindowposition.h"
#include "views/tournamentview.h"
#include "weblib/config.h"
#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/programglobals.h"

wxIMPLEMENT_WX_THEME_SUPPORT wxIMPLEMENT_APP_NO_MAIN(RHServerApp);

// "rhserver --add-coordinator <name>" stores a coordinator's login with the password read from
// standard input, then ends; it needs no display and starts nothing else.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kAddCoordinatorSwitch) == 0) {
        return AddCoordinatorFromStream(argv[2], std::cin, std::cout, CoordinatorCredentialsPath());
    }
    return wxEntry(argc, argv);
}

namespace {

const char kProgramName[] = "RHServer ";
constexpr int kSessionIdTag = 5;
const char kSplashBitmap[] = "images/autr7.bmp";
constexpr int kSplashMs = 6000;
const char kDatabaseFile[] = "RHServer2.sdb";
const char kShippedWebFolder[] = "web";
// Held for the life of the process; the kernel lets it go when the process ends.
InstanceLock gInstanceLock;
// Runs until the process ends; its threads are never joined.
TournamentServer* gServer = nullptr;

// A confirmed quit from either window: the windows go at once, and the process ends under the
// running threads once the tournament file holds everything the database took (a copy of the
// file alone is then whole) and no thread can write it any more. That may wait up to the
// database's busy time-out while another program reads the file; the windows do not.
void EndProgram(int code) {
    LogInfo("Exiting %d", code);
    HideWindowsForExit();
    CloseDatabaseForExit();
    EndProcess(code);
}

}  // namespace

void CheckSingleInstance(const std::string& dataFolder) {
    const std::string lockPath = dataFolder + "/" + kInstanceLockFile;
    int error = gInstanceLock.Acquire(lockPath);
    if (error == 0) return;
    // The logger echoes the line on standard output, so the terminal shows it once.
    LogError("Mutex creation failed %d Exiting (another instance exist?)", error);
    const char* virtualDisplay = std::getenv(kVirtualDisplayVariable);
    if (virtualDisplay == nullptr || *virtualDisplay == '\0') {
        const std::string text =
            error == EWOULDBLOCK
                ? "RallyHall is already running for this user: only one copy runs at a time. "
                  "Use the windows of the copy that is running.\n\nThis copy ends now."
                : "RallyHall cannot take its lock file " + lockPath + ": " + std::strerror(error) +
                      ".\n\nThis copy ends now.";
        wxMessageDialog box(nullptr, wxString::FromUTF8(text), kSecondCopyCaption,
                            wxOK | wxICON_INFORMATION | wxCENTRE);
        box.ShowModal();
    }
    EndProcess(-1);
}

bool RHServerApp::OnInit() {
    // 1.
    wxHandleFatalExceptions(true);
    gAppInitialised = false;
    // The installed files are found beside the program, wherever it was started from.
    std::string installFolder = GetInstallFolder();
    if (!installFolder.empty() && ::chdir(installFolder.c_str()) != 0) {
        LogError("Unable to use the program's folder %s (errno %d)", installFolder.c_str(), errno);
    }
    // 2.
    gProgramName = kProgramName;
    gSessionIdTag = kSessionIdTag;
    gStartTime = std::time(nullptr);
    gNetworkOff = true;
    // 3.
    const std::string dataFolder = GetAppDataFolder();
    // 4.
    const std::string configPath = dataFolder + "/" + kConfigFileName;
    struct stat info;
    if (::stat(configPath.c_str(), &info) != 0) {
        CopyFileContents(GetWorkingFolder() + "/" + kConfigFileName, configPath, 0);
    }
    gConfig = new Config(configPath);
    // 5.
    CheckSingleInstance(dataFolder);
    // 6.
    gLogger.Rotate();
    // 7.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // 8.
    gDeveloperHost = IsDeveloperHost(GetLocalHostName());
    // 9.
    wxSplashScreen* splash = gDeveloperHost ? nullptr : ShowSplash();
    // The lower layers' messages and progress bars from here on.
    static WxUserNotifier notifier;
    static WxProgressSink progress;
    SetUserNotifier(&notifier);
    SetProgressSink(&progress);
    GenericController::SetProcessExit(&EndProgram);
    SetLptOptionsDialogHook(&ShowLptOptionDialog);
    TournamentView::SetProcessExit(&EndProgram);
    // 10. to 12.
    InitDatabaseLock();
    gSeatInterface = new SeatInterface();
    InitHelpInfo();
    BldgInfo::Init();
    RoomInfo::Init();
    StatInfo::Init();
    TDRRInfo::Init();
    TeamInfo::Init();
    ScheduleInfo::Init();
    // The site is served from the data folder, where a rebuild or a new install leaves the
    // user's changes and the generated results alone; the site shipped beside the program is
    // only its first content.
    CopyDefaultWebSite(GetWorkingFolder() + "/" + kShippedWebFolder, DefaultWebRoot());
    // The room window's own games are those of this machine's key.
    MakeKey4ServerIfMissing();
    // 13. to 21. The server as it is wired everywhere; it lives until the process ends.
    TournamentServerSetup setup;
    setup.databasePath = GetDataFolder() + kDatabaseFile;
    setup.port = WebServerPort(gConfig->Get(kConfigHttpPort));
    setup.keptEventsFile = GetDataFolder() + kKeptEventsFileName;
    setup.openWindows = [this, splash] {
        // 15.
        gTournamentView = CreateMainWindow();
        gTournamentView->Show();
        // 16.
        if (gMainView != nullptr) {
            PlaceRoomWindowBeside();
            gMainView->Show();
            SetTopWindow(gMainView);
            roomPlacement_.Bind(wxEVT_TIMER, &RHServerApp::OnRoomPlacementTick, this);
            roomPlacement_.Start(kRoomPlacementTickMs);
        }
        if (splash != nullptr) splash->Destroy();
        // 17.
        gAppInitialised = true;
    };
    gServer = new TournamentServer(setup);
    EventSpool::TellRestored(gServer->KeptEvents());
    return true;
}

int RHServerApp::OnExit() {
    StopJobHandler();
    return wxApp::OnExit();
}

wxSplashScreen* RHServerApp::ShowSplash() {
    wxBitmap bitmap;
    if (!wxFileExists(kSplashBitmap) || !bitmap.LoadFile(kSplashBitmap, wxBITMAP_TYPE_BMP)) {
        wxSafeYield();
        return nullptr;
    }
    return new wxSplashScreen(bitmap, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, kSplashMs,
                              nullptr, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxSIMPLE_BORDER | wxSTAY_ON_TOP);
}

void RHServerApp::PlaceRoomWindowBeside() {
    // Each window at least at the size the program gave it, not at one it may have for a moment
    // while the window manager maps it on a busy machine: the room window placed at that would
    // stay that small, or beside a tournament window that then takes its full size.
    auto atLeast = [](wxRect rect, wxSize& given) {
        if (given == wxDefaultSize) given = rect.GetSize();
        rect.SetSize(wxSize(std::max(rect.width, given.x), std::max(rect.height, given.y)));
        return rect;
    };
    const wxRect tournament = atLeast(gTournamentView->GetRect(), tournamentSize_);
    const wxRect area = DisplayArea::Of(gTournamentView);
    const wxRect room = atLeast(gMainView->GetRect(), roomSize_);
    const wxSize smallest = gMainView->GetMinSize();
    const LayoutRect place =
        RoomWindowPlace({tournament.x, tournament.y, tournament.width, tournament.height},
                        {room.x, room.y, room.width, room.height},
                        {area.x, area.y, area.width, area.height}, {smallest.x, smallest.y});
    const wxRect placed(place.x, place.y, place.width, place.height);
    roomSize_ = placed.GetSize();
    if (placed != gMainView->GetRect()) gMainView->SetSize(placed);
}

void RHServerApp::OnRoomPlacementTick(wxTimerEvent& /*event*/) {
    if (gTournamentView == nullptr || gMainView == nullptr ||
        ++roomPlacementTicks_ > kRoomPlacementTicks) {
        roomPlacement_.Stop();
        return;
    }
    PlaceRoomWindowBeside();
}

TournamentView* RHServerApp::CreateMainWindow() {
    return TournamentView::CreateAtSavedPosition(gConfig->Get(kConfigRHServerPos));
}
