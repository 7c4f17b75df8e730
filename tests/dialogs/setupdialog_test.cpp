/*
 * Puts a room together from scratch settings, database, model, controller and window, then
 * operates the setup dialog on it page by page. Toggle and Pick imitate the operator, and Apply or
 * OK pushes the form's values out. The tests then compare the settings lines with the state of
 * gModel, the controller, the window and gSeatInterface. Seat interfaces come from a replaced
 * maker that counts constructions and destructions, so a switch of interface shows up as numbers.
 * Each test calls Start before Open, because the dialog works on those globals and has the room
 * window as its parent.
 */
#include "dialogs/setupdialog.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "controller/nazarenecontroller.h"
#include "controller/rawreplypeer.h"
#include "dialogs/dropseatdialog.h"
#include "dialogs/exportdialog.h"
#include "dialogs/roomtestsupport.h"
#include "dialogs/ruleoptionsdialog.h"
#include "interfaces/interfacetype.h"
#include "interfaces/seatinterface.h"
#include "model/genericmodel.h"
#include "support/scoreevent.h"
#include "testlib/modalanswer.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "utils/displayarea.h"
#include "utils/fontsizeforscreen.h"
#include "utils/wxtext.h"
#include "views/genericview.h"
#include "views/scriptedprompter.h"
#include "weblib/config.h"

namespace {

using roomtest::Click;
using testenv::AnswerModal;

// Stand-ins that Apply makes in place of the hardware interfaces.
int gMade = 0;
// Kept apart from the count of interfaces made, so that a test can tell "none replaced" from "one
// replaced by another". Start sets both back to zero.
int gGone = 0;

// Reports the type it was asked for, which lets a test see which combo entry reached the maker.
class FakeInterface : public SeatInterface {
  public:
    explicit FakeInterface(std::string type) : type_(std::move(type)) { ++gMade; }
    ~FakeInterface() override { ++gGone; }
    std::string GetInterfaceType() const override { return type_; }

  private:
    std::string type_;
};

// The interface is handed over as a raw pointer and the receiver has to delete it; gGone shows
// when that happens.
SeatInterface* MakeFake(const std::string& type) { return new FakeInterface(type); }

// The lines of a settings file.
std::set<std::string> Lines(const std::string& text) {
    // A set forgets order and repetition, so a count of 1 means that the line is present, not that
    // it was written once.
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
}

// The operator ticks or clears a box (the two boxes with id 6761 cannot be told apart by id).
void Toggle(wxCheckBox* box) {
    // SetValue changes the box without sending an event, so the dialog's handler would not notice.
    // The event is therefore built by hand.
    box->SetValue(!box->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    // A real click carries the new state in the event's integer; a handler that asks the event
    // instead of the box needs it.
    event.SetInt(box->GetValue() ? 1 : 0);
    box->ProcessWindowEvent(event);
}

// The operator picks an entry of a read-only list.
void Pick(wxComboBox* combo, const wxString& entry) {
    // The search respects case. An entry that is not in the list gives wxNOT_FOUND, which clears
    // the selection instead of choosing something. As with a check box, setting the selection
    // sends no event, so one is sent below.
    combo->SetSelection(combo->FindString(entry, true));
    wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
    event.SetEventObject(combo);
    event.SetInt(combo->GetSelection());
    event.SetString(entry);
    combo->ProcessWindowEvent(event);
}

// Gives an empty string when nothing is selected.
std::string Selected(wxComboBox* combo) { return FromWx(combo->GetStringSelection()); }

// The text of the first label inside window that begins with prefix.
std::string LabelBeginningWith(wxWindow* window, const std::string& prefix) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child)) {
            std::string text = FromWx(label->GetLabel());
            // Searching backwards from position 0 can match only at the start, which makes this a
            // test for the prefix.
            if (text.rfind(prefix, 0) == 0) return text;
        }
        // Goes down into the child before moving to its next sibling, which is how labels on the
        // notebook's pages are reached from the dialog. An empty result means that no label
        // matched.
        std::string found = LabelBeginningWith(child, prefix);
        if (!found.empty()) return found;
    }
    return std::string();
}

// Records "caption: message" of every message box and answers OK.
AnswerModal<wxMessageDialog> Record(std::vector<std::string>& shown) {
    // The lambda holds a reference to the caller's vector, so the vector must live until the
    // expected box has been answered. Several boxes can append to the same one.
    return AnswerModal<wxMessageDialog>([&shown](wxMessageDialog* box) {
        shown.push_back(FromWx(box->GetCaption()) + ": " + FromWx(box->GetMessage()));
        return wxID_OK;
    });
}

// A loopback port on which nothing listens.
int ClosedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialising leaves the port at 0, which makes bind pick a free one; getsockname then
    // reads back which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The socket was closed without ever listening, so a connection to this port is refused
    // instead of waiting for an answer. The number is converted back from network byte order.
    return ntohs(address.sin_port);
}

// The room as the setup dialog finds it: settings, database, model with a plain seat
// interface, Nazarene controller, the quiz-room window.
class SetupDialogTest : public testing::Test {
  protected:
    // Called by the tests rather than from SetUp because the settings text differs between them.
    // Settings, model, controller and window are built in this order, and TearDown takes them away
    // in the reverse order.
    void Start(const std::string& settings) {
        settings_ = std::make_unique<testenv::ScopedConfig>(settings);
        model_ = std::make_unique<roomtest::RoomModel>();
        controller_ = std::make_unique<NazareneController>();
        gController = controller_.get();
        view_ = new GenericView(6700, "RallyHall", wxPoint(10, 10), wxSize(600, 400));
        gMainView = view_;
        // The counters are globals shared by the whole test program, so they start over with every
        // room.
        gMade = gGone = 0;
        // Installed once the room stands. The plain interface that the room starts with is
        // therefore not counted, and gMade stays 0 until the dialog makes one.
        SetSeatInterfaceMaker(&MakeFake);
    }
    void TearDown() override {
        // The maker and the running interface are global and would otherwise carry over into the
        // next test. The interface is stopped while the window, the controller and the model still
        // exist.
        SetSeatInterfaceMaker(nullptr);
        StopSeatInterface();
        delete view_;
        gController = nullptr;
        controller_.reset();
        model_.reset();
        settings_.reset();
    }
    // The dialog is a child of view_, and a wx window deletes its children. The returned pointer
    // must therefore be gone before TearDown deletes the window, which holds as long as the tests
    // keep it in a local variable.
    std::unique_ptr<SetupDialog> Open(const wxString& page = wxString()) {
        return std::make_unique<SetupDialog>(page, view_, wxID_ANY, "RallyHall Properties",
                                             wxDefaultPosition, wxSize(450, 450));
    }
    std::set<std::string> SettingLines() const { return Lines(settings_->Text()); }
    // "RM <method>" for every rules-method event of the quiz, in the quiz's order.
    std::vector<std::string> MethodEvents() const {
        std::vector<std::string> found;
        for (int slot = 0; slot < gModel->GetEventCount(); ++slot) {
            const ScoreEvent* event = gModel->GetEvent(slot);
            if (event != nullptr && event->getEventCode() == kEventRulesMethod) {
                found.push_back("RM " + event->getName());
            }
        }
        return found;
    }

    testenv::ScopedDatabase database_;
    std::unique_ptr<testenv::ScopedConfig> settings_;
    std::unique_ptr<roomtest::RoomModel> model_;
    std::unique_ptr<NazareneController> controller_;
    GenericView* view_ = nullptr;
};

TEST_F(SetupDialogTest, OpensWithTheMachinesSettingsAndFillingItChangesNothing) {
    Start(
        "[RallyHall]\nMainView=wesleyan\n/RuleMethod=practice\n/InterfaceType=USB Corvane\n"
        "/SeatType=2\n/Tournament/IpName=quiz.example:8080\n/Tournament/Key=529kdwe\n"
        "/Tournament/BldgRoom=North/101\n/Tournament/UseServer=TRUE\n/UseImportedNames=true\n"
        "/DemoMode=TRUE\n/UseSystemSpeakerBeep=true\n");
    auto dialog = Open("Hardware");
    EXPECT_EQ("dialog", dialog->GetName());
    EXPECT_EQ("System NoteBook", dialog->GetNotebook()->GetName());
    ASSERT_EQ(6u, dialog->GetNotebook()->GetPageCount());
    const char* captions[] = {"General",  "Rules/Scoring", "Server/Sneakernet",
                              "Hardware", "Database",      "Updates"};
    // Listed in page order, not in numeric order: the Database page carries 6771 between 6743 and
    // 6744.
    const int ids[] = {6741, 6742, 6746, 6743, 6771, 6744};
    for (size_t page = 0; page < 6; ++page) {
        EXPECT_EQ(captions[page], FromWx(dialog->GetNotebook()->GetPageText(page)));
        EXPECT_EQ(ids[page], dialog->GetNotebook()->GetPage(page)->GetId());
        EXPECT_EQ(captions[page], FromWx(dialog->GetNotebook()->GetPage(page)->GetName()));
    }
    // "Hardware", the name given to Open, is the fourth page and so has index 3.
    EXPECT_EQ(3, dialog->GetNotebook()->GetSelection());

    EXPECT_EQ("Wesleyan", Selected(dialog->GetOrganizationCombo()));
    EXPECT_EQ(10u, dialog->GetOrganizationCombo()->GetCount());
    EXPECT_EQ("Practice", Selected(dialog->GetMethodCombo()));
    EXPECT_EQ(2u, dialog->GetMethodCombo()->GetCount());
    // "USB Corvane" is not offered, so nothing is selected.
    EXPECT_EQ(wxNOT_FOUND, dialog->GetInterfaceCombo()->GetSelection());
    EXPECT_EQ("Type 2 Seats", Selected(dialog->GetSeatTypeCombo()));
    EXPECT_EQ("quiz.example:8080", FromWx(dialog->GetServerAddressText()->GetValue()));
    EXPECT_EQ("North/101", FromWx(dialog->GetBldgRoomText()->GetValue()));
    // The key is typed into a field that never shows it.
    EXPECT_EQ("529kdwe", FromWx(dialog->GetTournamentKeyText()->GetValue()));
    EXPECT_TRUE(dialog->GetTournamentKeyText()->HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(dialog->GetUseServerCheck()->GetValue());
    EXPECT_TRUE(dialog->GetImportedNamesCheck()->GetValue());
    EXPECT_TRUE(dialog->GetDemoCheck()->GetValue());
    EXPECT_TRUE(dialog->GetSpeakerCheck()->GetValue());
    EXPECT_FALSE(dialog->GetTestSeatsCheck()->GetValue());
    for (wxComboBox* combo : {dialog->GetOrganizationCombo(), dialog->GetMethodCombo(),
                              dialog->GetInterfaceCombo(), dialog->GetSeatTypeCombo()}) {
        EXPECT_TRUE(combo->HasFlag(wxCB_READONLY));
    }
    EXPECT_EQ("Last updated: Never", LabelBeginningWith(dialog.get(), "Last updated: "));
    EXPECT_EQ("BogoLoops: 0", LabelBeginningWith(dialog.get(), "BogoLoops: "));
    EXPECT_NE("", LabelBeginningWith(dialog.get(), "Next update check scheduled: "));
    // Filling the form fired none of the change handlers.
    EXPECT_FALSE(dialog->GetApplyButton()->IsEnabled());

    // The title bar's close box leaves the dialog open.
    dialog->Show();
    // Close asks the dialog and can be refused, unlike deleting it.
    dialog->Close();
    EXPECT_TRUE(dialog->IsShown());
    dialog->Hide();

    // An unknown page name leaves the first page shown; no method setting shows none.
    settings_.reset();
    // The old settings are dropped before the new ones are built. A plain assignment would
    // construct the new object first and run the old one's destructor afterwards, over the new
    // settings.
    settings_ = std::make_unique<testenv::ScopedConfig>("[RallyHall]\n");
    // The lower-case "h" is the point: page names are matched with their case, so this one counts
    // as unknown.
    auto plain = Open("hardware");
    EXPECT_EQ(0, plain->GetNotebook()->GetSelection());
    EXPECT_EQ(wxNOT_FOUND, plain->GetMethodCombo()->GetSelection());
    EXPECT_EQ("Nazarene", Selected(plain->GetOrganizationCombo()));
    // With no interface setting the combo falls back to this entry, whereas the unlisted "USB
    // Corvane" above left it empty.
    EXPECT_EQ("Benchwick USB Kivo", Selected(plain->GetInterfaceCombo()));
}

// One picture per page.
TEST_F(SetupDialogTest, PictureOfTheHardwarePage) {
    Start("[RallyHall]\n/RuleMethod=Tournament\n/SeatType=2\n/InterfaceType=Lpt Interface\n");
    auto dialog = Open("Hardware");
    // Requires just that a picture was produced; what it shows is not compared with anything.
    EXPECT_FALSE(testenv::SaveScreenshot(dialog.get(), "setupdialog-hardware").empty());
}

TEST_F(SetupDialogTest, PictureOfTheServerPage) {
    Start(
        "[RallyHall]\n/Tournament/IpName=192.168.2.1\n/Tournament/Key=529kdwe\n"
        "/Tournament/BldgRoom=North/101\n/Tournament/UseServer=TRUE\n");
    auto dialog = Open("Server/Sneakernet");
    EXPECT_FALSE(testenv::SaveScreenshot(dialog.get(), "setupdialog-server").empty());
}

// In the tournament server's program every copy is the server: its console never sends, and
// the page says so while "Use the Server: " is ticked.
TEST_F(SetupDialogTest, TheServersOwnConsoleSaysItRecordsHereWhileUseTheServerIsTicked) {
    Start(
        "[RallyHall]\n/Tournament/IpName=localhost:8080\n/Tournament/BldgRoom=North/101\n"
        "/Tournament/UseServer=FALSE\n");
    // Must come after Start, which creates the model, and before the dialog is opened.
    gModel->SetServerSide(true);
    auto dialog = Open("Server/Sneakernet");
    wxStaticText* notice = dialog->GetOwnConsoleNotice();
    ASSERT_NE(nullptr, notice);
    EXPECT_FALSE(notice->IsShown());
    dialog->Show();

    // Ticked, the notice takes a place of its own below the box: nothing overlaps it.
    Toggle(dialog->GetUseServerCheck());
    EXPECT_TRUE(notice->IsShown());
    EXPECT_TRUE(dialog->GetApplyButton()->IsEnabled());
    const std::string text = FromWx(notice->GetLabelText());
    EXPECT_NE(std::string::npos, text.find("This console is the tournament server's own")) << text;
    EXPECT_NE(std::string::npos, text.find("recorded here")) << text;
    EXPECT_NE(std::string::npos, text.find("sent nowhere")) << text;
    // Screen coordinates make the rectangles comparable, since the controls and the notebook do
    // not share one parent. From top to bottom the order must be box, notice, button.
    const wxRect box = dialog->GetUseServerCheck()->GetScreenRect();
    const wxRect said = notice->GetScreenRect();
    const wxRect button = dialog->FindWindow(SetupDialog::kServerCheckInId)->GetScreenRect();
    EXPECT_GE(said.GetTop(), box.GetBottom()) << said.GetTop() << " " << box.GetBottom();
    EXPECT_GE(button.GetTop(), said.GetBottom()) << button.GetTop() << " " << said.GetBottom();
    EXPECT_TRUE(dialog->GetNotebook()->GetScreenRect().Contains(button))
        << "the notebook grew to hold the button";
    EXPECT_FALSE(testenv::SaveScreenshot(dialog.get(), "setupdialog-server-own-console").empty());

    Toggle(dialog->GetUseServerCheck());
    EXPECT_FALSE(notice->IsShown());
    dialog->Hide();

    // A room machine's model (not the server side) sends its events: no notice.
    gModel->SetServerSide(false);
    // The dialog is the same one as before and only the model's flag has changed. The notice must
    // stay hidden now, so the flag has to be consulted when the box is ticked, not just once when
    // the dialog is built.
    Toggle(dialog->GetUseServerCheck());
    EXPECT_TRUE(dialog->GetUseServerCheck()->GetValue());
    EXPECT_FALSE(notice->IsShown());
}

// A dialog that grows stays on the screen: opened over a room window low on the screen, with
// "Use the Server: " ticked (the notice makes it taller), the dialog and its OK, Cancel, Apply
// and "Check in with the Server" lie on the screen.
TEST_F(SetupDialogTest, TickingUseTheServerKeepsTheDialogAndItsButtonsOnTheScreen) {
    Start("[RallyHall]\n/Tournament/IpName=localhost:8080\n/Tournament/UseServer=FALSE\n");
    gModel->SetServerSide(true);
    const struct {
        const char* what;
        wxRect screen;  // empty: the test's own display
        wxPoint room;
        const char* picture;
    } cases[] = {
        {"1024x768, the room window low on it", wxRect(0, 0, 1024, 768), wxPoint(10, 500),
         "setupdialog-server-ticked-1024x768"},
        {"the test's display, the room window at its bottom", wxRect(), wxPoint(10, 900), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the display the code believes it is on, so the small-screen row behaves the
        // same on a display of any size. An empty rectangle selects the real one.
        DisplayArea::SetForTests(c.screen);
        view_->Move(c.room);
        // Asked for after the override and the move, so the expected area belongs to the window as
        // it now stands.
        const wxRect screen = DisplayArea::Of(view_);
        auto dialog = Open("Server/Sneakernet");
        dialog->Show();
        testenv::LetWindowsPaint();
        auto onScreen = [&](const char* when) {
            const wxRect outer = dialog->GetScreenRect();
            EXPECT_TRUE(screen.Contains(outer))
                << when << ": " << outer.y << "+" << outer.height << " on " << screen.height;
            // The casts give the braced list a single element type; with ids of different types
            // the loop would not compile.
            for (int id : {int(wxID_OK), int(wxID_CANCEL), int(wxID_APPLY),
                           int(SetupDialog::kServerCheckInId)}) {
                EXPECT_TRUE(screen.Contains(dialog->FindWindow(id)->GetScreenRect()))
                    << when << ": button " << id;
            }
        };
        onScreen("opened");
        // Taken before the tick to prove that the dialog really grew. If it kept its height,
        // staying on the screen would show nothing.
        const int height = dialog->GetSize().y;
        Toggle(dialog->GetUseServerCheck());
        testenv::LetWindowsPaint();
        ASSERT_TRUE(dialog->GetOwnConsoleNotice()->IsShown());
        EXPECT_GT(dialog->GetSize().y, height) << "the notice made it taller";
        onScreen("ticked");
        if (c.picture != nullptr) {
            EXPECT_FALSE(testenv::SaveScreenshot(dialog.get(), c.picture).empty());
        }
        dialog->Hide();
    }
    // Leaves the real display in force for later tests, whatever the last row of the table used.
    DisplayArea::SetForTests(wxRect());
}

// The check-in goes to the address as typed, before Apply, and stores nothing.
TEST_F(SetupDialogTest, CheckInUsesTheTypedAddressAndStoresNothing) {
    // The stored address leads to a port where nothing answers, so a check-in that used the
    // setting instead of the typed text could not succeed.
    Start("[RallyHall]\n/Tournament/IpName=127.0.0.1:" + std::to_string(ClosedLoopbackPort()) +
          "\n");
    const std::string before = gModel->GetIpName();
    // Both the model's address and the settings file are remembered, because a stored address
    // could show up in either.
    const std::set<std::string> settingsBefore = SettingLines();
    const std::string served = "Eagles,Ann Lee\n";
    // The peer sends this fixed reply. The length is computed from the body, 15 bytes here, so
    // that changing the text cannot leave a wrong header behind.
    controllertest::RawReplyPeer server("HTTP/1.0 200 OK\r\nContent-Length: " +
                                        std::to_string(served.size()) + "\r\n\r\n" + served);
    auto dialog = Open("Server/Sneakernet");
    std::vector<std::string> shown;
    // The path after the host makes this an unusable address. It has to be refused before anything
    // is sent, which is why the peer's request is still empty below.
    dialog->GetServerAddressText()->SetValue("quiz.example/path");
    wxTEST_DIALOG(Click(dialog.get(), SetupDialog::kServerCheckInId), Record(shown));
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(0u, shown[0].find("Check in with the Server: The tournament server's address must"))
        << shown[0];
    EXPECT_EQ("", server.Request()) << "nothing fetched from an address that is no host";

    dialog->GetServerAddressText()->SetValue(server.Host());
    wxTEST_DIALOG(Click(dialog.get(), SetupDialog::kServerCheckInId), Record(shown));
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(
        "Check in with the Server: Server Check In Successful\nNamelist & Schedules Downloaded.",
        shown[1]);
    // The blank after the path is part of the check: it excludes longer paths that begin with
    // /namelist.
    EXPECT_EQ(0u, server.Request().find("GET /namelist ")) << server.Request();
    EXPECT_EQ(served, testenv::ReadFile(testenv::AppDataFolder() + "/namelist.0"));
    EXPECT_EQ(before, gModel->GetIpName());
    EXPECT_EQ(settingsBefore, SettingLines());
}

TEST_F(SetupDialogTest, PictureOfTheRulesPage) {
    Start("[RallyHall]\n/RuleMethod=Practice\n");
    auto dialog = Open("Rules/Scoring");
    EXPECT_FALSE(testenv::SaveScreenshot(dialog.get(), "setupdialog-rules").empty());
}

TEST_F(SetupDialogTest, ApplyStoresEverySettingAndSwitchesTheInterfaceOnlyWhenItsTypeChanges) {
    Start(
        "[RallyHall]\nMainView=Nazarene\n/RuleMethod=Tournament\n/SeatType=1\n"
        "/Tournament/IpName=localhost\n");
    auto dialog = Open();
    // For a text field SetValue does send the change event, so no hand-made event is needed, and
    // Apply becomes enabled right away.
    dialog->GetServerAddressText()->SetValue("192.168.2.1:8080");
    EXPECT_TRUE(dialog->GetApplyButton()->IsEnabled());
    dialog->GetTournamentKeyText()->SetValue("k3y-secret");
    dialog->GetBldgRoomText()->SetValue("North/101");
    Toggle(dialog->GetDemoCheck());
    Toggle(dialog->GetTestSeatsCheck());
    Toggle(dialog->GetUseServerCheck());
    Toggle(dialog->GetImportedNamesCheck());
    Toggle(dialog->GetSpeakerCheck());
    Pick(dialog->GetSeatTypeCombo(), "Type 2 Seats");
    Click(dialog.get(), wxID_APPLY);

    const std::set<std::string> lines = SettingLines();
    // The settings held no interface type, so the expected "Benchwick USB Kivo" is the combo's
    // default being written out. The spelling of the values matters to the comparison: the speaker
    // setting is written as "true", the other switches as "TRUE".
    for (const char* line : {"/DemoMode=TRUE", "/RuleMethod=Tournament", "/UseImportedNames=TRUE",
                             "/Tournament/IpName=192.168.2.1:8080", "/Tournament/Key=k3y-secret",
                             "/Tournament/BldgRoom=North/101", "/Tournament/UseServer=TRUE",
                             "/UseSystemSpeakerBeep=true", "/InterfaceType=Benchwick USB Kivo",
                             "/SeatType=2", "MainView=Nazarene"}) {
        EXPECT_EQ(1u, lines.count(line)) << line << "\n" << settings_->Text();
    }
    struct stat info;
    ASSERT_EQ(0, ::stat(settings_->Path().c_str(), &info));
    // The file now holds the tournament key, so its owner alone may read and write it. The mask
    // drops the file-type bits that stat reports along with the permissions.
    EXPECT_EQ(0600u, info.st_mode & 0777u);

    // Kept so that a later Apply can be checked for leaving this very object in place, not just
    // one of the same type.
    SeatInterface* switched = gSeatInterface;
    ASSERT_NE(nullptr, dynamic_cast<FakeInterface*>(switched));
    EXPECT_EQ("Benchwick USB Kivo", switched->GetInterfaceType());
    EXPECT_TRUE(switched->GetAnnounceSeats());
    EXPECT_EQ(2, switched->GetSeatType());
    EXPECT_EQ(1, gMade);
    EXPECT_TRUE(view_->GetDemoMode());
    EXPECT_TRUE(view_->CheckSpeakerBeepDefault());
    EXPECT_TRUE(controller_->IsUseServer());
    EXPECT_TRUE(controller_->IsUseImportedNames());
    EXPECT_EQ("192.168.2.1:8080", gModel->GetIpName());
    EXPECT_EQ("k3y-secret", gModel->GetTournamentKey());
    EXPECT_EQ("North/101", gModel->GetBldgRoom());
    EXPECT_FALSE(dialog->GetApplyButton()->IsEnabled());
    // The method was not touched, so the quiz recorded none.
    EXPECT_TRUE(MethodEvents().empty());

    // Nothing changed: the running interface stays.
    Click(dialog.get(), wxID_APPLY);
    // The same pointer, one made and none gone: the second Apply did not rebuild the interface.
    // The plain interface replaced earlier does not appear in gGone because it was not a
    // FakeInterface.
    EXPECT_EQ(switched, gSeatInterface);
    EXPECT_EQ(1, gMade);
    EXPECT_EQ(0, gGone);

    // Another type: the old interface is gone before the new one exists.
    Pick(dialog->GetInterfaceCombo(), "Lpt Interface");
    Click(dialog.get(), wxID_APPLY);
    // Two made and one gone leave a single interface alive, the Lpt one.
    EXPECT_EQ(2, gMade);
    EXPECT_EQ(1, gGone);
    EXPECT_EQ("Lpt Interface", gSeatInterface->GetInterfaceType());
    EXPECT_TRUE(gSeatInterface->GetAnnounceSeats());
    EXPECT_EQ(1u, SettingLines().count("/InterfaceType=Lpt Interface"));

    // Cancel after Apply keeps what was applied.
    wxTheApp->CallAfter([&] { Click(dialog.get(), wxID_CANCEL); });
    EXPECT_EQ(wxID_CANCEL, dialog->ShowModal());
    EXPECT_EQ("Lpt Interface", gSeatInterface->GetInterfaceType());
    EXPECT_EQ(1u, SettingLines().count("/Tournament/Key=k3y-secret"));
}

TEST_F(SetupDialogTest, TheRulesMethodChangesOnlyWhenChosenAndNeverAfterQuestionTwenty) {
    Start("[RallyHall]\n/RuleMethod=Tournament\n/Tournament/IpName=localhost\n");
    struct Case {
        int question;
        const char* chosen;  // null: the operator leaves the method alone
        bool recorded;
        const char* message;
        const char* stored;
        const char* shownAfter;
    };
    // The match moves on from row to row.
    const Case cases[] = {
        {3, "Practice", true, nullptr, "Practice", "Practice"},
        {5, nullptr, false, nullptr, "Practice", "Practice"},
        {5, "Practice", false, nullptr, "Practice", "Practice"},
        {20, "Tournament", true, nullptr, "Tournament", "Tournament"},
        {21, "Practice", false,
         "Rules/Method: The rules method can not be changed after question 20.", "Tournament",
         "Tournament"},
    };
    // Each row starts from what the last one stored. The method goes from Tournament to Practice
    // at question 3, stays there through both rows at 5, returns to Tournament at 20, which is
    // still allowed, and is refused at 21. Reordering the rows would break the expected values.
    for (const Case& c : cases) {
        gModel->SetCurrentQuestion(c.question);
        const int eventsBefore = gModel->GetEventCount();
        const size_t methodsBefore = MethodEvents().size();
        // A new dialog for every row, so that its combo is filled from the stored method again.
        auto dialog = Open();
        if (c.chosen != nullptr) Pick(dialog->GetMethodCombo(), c.chosen);
        std::vector<std::string> shown;
        if (c.message != nullptr) {
            wxTEST_DIALOG(Click(dialog.get(), wxID_APPLY), Record(shown));
            EXPECT_EQ(std::vector<std::string>{c.message}, shown) << c.question;
        } else {
            Click(dialog.get(), wxID_APPLY);
        }
        if (c.recorded) {
            // The quiz holds more "RM" events, and every one names the new method.
            std::vector<std::string> methods = MethodEvents();
            EXPECT_LT(methodsBefore, methods.size()) << c.question;
            // A vector of equal length filled with the new method is compared with the whole list,
            // so a single event still naming the old method fails the test.
            EXPECT_EQ(std::vector<std::string>(methods.size(), std::string("RM ") + c.chosen),
                      methods)
                << c.question;
            EXPECT_EQ(c.chosen, gModel->GetRulesMethod());
        } else {
            // Covers three different reasons for recording nothing: the method was left alone, the
            // method already in force was chosen again, or question 20 had passed.
            EXPECT_EQ(eventsBefore, gModel->GetEventCount()) << c.question;
        }
        EXPECT_EQ(1u, SettingLines().count(std::string("/RuleMethod=") + c.stored)) << c.question;
        // After the refusal at question 21 the combo must go back to Tournament instead of keeping
        // the rejected choice.
        EXPECT_EQ(c.shownAfter, Selected(dialog->GetMethodCombo())) << c.question;
    }
}

TEST_F(SetupDialogTest, OnlyAHostOrAddressWithAnOptionalPortIsTakenAsTheServer) {
    Start("[RallyHall]\n/RuleMethod=Tournament\n/SeatType=1\n/Tournament/IpName=localhost\n");
    struct Case {
        const char* address;
        bool taken;
    };
    // The refused rows differ in what is wrong: a scheme and a path, nothing at all, a blank, a
    // port above 65535, a character that no host name has, and a colon without a port.
    const Case cases[] = {
        {"http://quiz.example/", false}, {"", false},
        {"quiz server", false},          {"quiz.example:99999", false},
        {"quiz.example;rm", false},      {"quiz.example:", false},
        {"quiz.example", true},          {"10.0.0.5:8080", true},
    };
    for (const Case& c : cases) {
        const std::string before = settings_->Text();
        auto dialog = Open();
        dialog->GetServerAddressText()->SetValue(c.address);
        // A second, perfectly valid change rides along. It shows whether a refused address also
        // holds back the other settings.
        Toggle(dialog->GetDemoCheck());
        std::vector<std::string> shown;
        if (c.taken) {
            Click(dialog.get(), wxID_APPLY);
            EXPECT_EQ(1u, SettingLines().count(std::string("/Tournament/IpName=") + c.address));
            EXPECT_EQ(c.address, gModel->GetIpName());
            EXPECT_TRUE(view_->GetDemoMode());
            // Switched off again so that the next row's toggle turns demo mode on rather than off.
            view_->SetDemoMode(false);
            continue;
        }
        wxTEST_DIALOG(Click(dialog.get(), wxID_APPLY), Record(shown));
        ASSERT_EQ(1u, shown.size()) << c.address;
        // Compares just the beginning of the message, so the wording after it may change freely.
        EXPECT_EQ(0u, shown[0].rfind("Tournament Server: The tournament server's address must be "
                                     "a host name or an IP address",
                                     0))
            << shown[0];
        // Nothing at all was applied.
        EXPECT_EQ(before, settings_->Text()) << c.address;
        EXPECT_FALSE(view_->GetDemoMode()) << c.address;
        EXPECT_EQ("localhost", gModel->GetIpName());
        EXPECT_TRUE(dialog->GetApplyButton()->IsEnabled());
        // The dialog opened on page 0, so index 2, the server page, shows that the refusal led the
        // operator to the field in question.
        EXPECT_EQ(2, dialog->GetNotebook()->GetSelection());
    }
}

TEST_F(SetupDialogTest, UnbuiltOrganizationsAndInterfacesAreRefused) {
    Start(
        "[RallyHall]\nMainView=Wesleyan\n/RuleMethod=Tournament\n/SeatType=1\n"
        "/InterfaceType=USB Corvane\n/Tournament/IpName=localhost\n");
    SeatInterface* plain = gSeatInterface;
    auto dialog = Open();
    std::vector<std::string> shown;
    // Two boxes are expected from one click, the organization's first and the interface's second;
    // both append to the same list.
    wxTEST_DIALOG(Click(dialog.get(), wxID_APPLY), Record(shown), Record(shown));
    EXPECT_EQ((std::vector<std::string>{
                  "Organization: Only the Nazarene Organization is implemented. Sorry!",
                  "Interface: That interface is not implemented. Sorry!"}),
              shown);
    EXPECT_EQ("Nazarene", Selected(dialog->GetOrganizationCombo()));
    // "USB Corvane" is not in the list, so this combo had no selection before. The refusal puts an
    // offered entry there but applies nothing yet, as the unchanged pointer and settings show.
    EXPECT_EQ("Lpt Interface", Selected(dialog->GetInterfaceCombo()));
    EXPECT_EQ(plain, gSeatInterface);
    EXPECT_EQ(0, gMade);
    EXPECT_EQ(1u, SettingLines().count("/InterfaceType=USB Corvane"));
    EXPECT_EQ(1u, SettingLines().count("MainView=Wesleyan"));

    // The next Apply takes the parallel port the combo now shows.
    Click(dialog.get(), wxID_APPLY);
    // Of the two values corrected by the refused Apply, this checks the interface: it is made now
    // and replaces the old setting in the file.
    EXPECT_EQ("Lpt Interface", gSeatInterface->GetInterfaceType());
    EXPECT_EQ(1u, SettingLines().count("/InterfaceType=Lpt Interface"));

    // Choosing another organization is answered at once and marks nothing to apply.
    shown.clear();
    // The message comes from the combo's own handler, without a click on Apply. The list was
    // emptied first, so the count of 1 below belongs to this box alone.
    wxTEST_DIALOG(Pick(dialog->GetOrganizationCombo(), "WBQA"), Record(shown));
    EXPECT_EQ(1u, shown.size());
    EXPECT_EQ("Nazarene", Selected(dialog->GetOrganizationCombo()));
    EXPECT_FALSE(dialog->GetApplyButton()->IsEnabled());
}

TEST_F(SetupDialogTest, PageButtonsActOnTheRunningInterfaceAndWindow) {
    // The port has no listener, so the check-in further down fails at once and gives its error
    // message.
    Start("[RallyHall]\n/RuleMethod=Tournament\n/SeatType=1\n/Tournament/IpName=127.0.0.1:" +
          std::to_string(ClosedLoopbackPort()) + "\n");
    auto dialog = Open();
    std::vector<std::string> shown;
    // The plain start-up interface cannot be diagnosed, whatever the combo shows.
    Pick(dialog->GetInterfaceCombo(), "Benchwick USB Kivo");
    wxTEST_DIALOG(Click(dialog.get(), SetupDialog::kDiagnoseId), Record(shown));
    // Its options show nothing.
    Click(dialog.get(), SetupDialog::kInterfaceOptionsId);
    wxTEST_DIALOG(Click(dialog.get(), SetupDialog::kServerCheckInId), Record(shown));
    EXPECT_EQ((std::vector<std::string>{
                  "Interface: This interface box can not be diagnosed or tested. Sorry!",
                  "Check in with the Server: Something failed? Check the server name/address"}),
              shown);

    std::string title;
    wxTEST_DIALOG(Click(dialog.get(), SetupDialog::kDropAddSeatsId),
                  AnswerModal<DropSeatDialog>([&](DropSeatDialog* drop) {
                      title = FromWx(drop->GetTitle());
                      // Checked inside the answer because the seat dialog exists only while it is
                      // being answered.
                      EXPECT_EQ(dialog.get(), drop->GetParent());
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ("Drop/Add a Quiz Seat", title);
    // The interface picked in the combo was not applied, so none of these buttons may have made
    // one.
    EXPECT_EQ(0, gMade);

    wxTEST_DIALOG(Click(dialog.get(), SetupDialog::kRuleOptionsId),
                  AnswerModal<RuleOptionsDialog>([&](RuleOptionsDialog* options) {
                      title = FromWx(options->GetTitle());
                      EXPECT_EQ(dialog.get(), options->GetParent());
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ("RallyHall -- Change Quiz Options", title);
    EXPECT_TRUE(dialog->GetApplyButton()->IsEnabled());

    wxTEST_DIALOG(Click(dialog.get(), SetupDialog::kExportWizardId),
                  AnswerModal<ExportDialog>([&](ExportDialog* wizard) {
                      title = FromWx(wizard->GetTitle());
                      EXPECT_EQ(dialog.get(), wizard->GetParent());
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ("RallyHall Export", title);

    // The update is offered at once, whenever the last check was; the operator declines.
    viewtest::ScriptedPrompter operatorAnswers;
    // The prompter replays this answer in place of a real question and keeps the text that was
    // asked in its transcript.
    operatorAnswers.buttons.push_back(wxID_NO);
    Click(dialog.get(), SetupDialog::kCheckForUpdatesId);
    ASSERT_EQ(1u, operatorAnswers.transcript.size());
    EXPECT_NE(std::string::npos,
              operatorAnswers.transcript[0].find("Would you like to check for an update?"));

    // A client width of 700 lies between 641 and 800, which leads to 1024x768 as an outer size
    // without full screen. The width is confirmed first, because a window that did not take it
    // could land in another step.
    view_->SetClientSize(700, 500);
    ASSERT_EQ(700, view_->GetClientSize().x);
    Click(dialog.get(), SetupDialog::kChangeResolutionId);
    EXPECT_EQ(wxSize(1024, 768), view_->GetSize());
    EXPECT_FALSE(view_->IsFullScreen());
}

TEST_F(SetupDialogTest, OkAppliesAndEndsOnlyWithAUsableServerAddress) {
    Start("[RallyHall]\n/RuleMethod=Tournament\n/SeatType=1\n/Tournament/IpName=localhost\n");
    auto dialog = Open();
    std::vector<std::string> shown;
    // Both attempts run inside one modal loop. The first OK is refused with a message and must
    // leave the loop running, and the second ends it; had the first one ended it, the checks after
    // ShowModal would see the old address.
    wxTheApp->CallAfter([&] {
        dialog->GetServerAddressText()->SetValue("quiz.example/path");
        wxTEST_DIALOG(Click(dialog.get(), wxID_OK), Record(shown));
        EXPECT_TRUE(dialog->IsModal());
        dialog->GetServerAddressText()->SetValue("quiz.example");
        Click(dialog.get(), wxID_OK);
    });
    EXPECT_EQ(wxID_OK, dialog->ShowModal());
    EXPECT_EQ(1u, shown.size());
    EXPECT_EQ(1u, SettingLines().count("/Tournament/IpName=quiz.example"));
    // OK has to do the work of Apply as well: the default interface of the combo is running,
    // although Apply was not pressed.
    EXPECT_EQ("Benchwick USB Kivo", gSeatInterface->GetInterfaceType());
}

TEST_F(SetupDialogTest, SavedFontsAreTheOnesTheRoomWindowFinds) {
    Start("[RallyHall]\n");
    view_->SetSize(800, 600);
    auto dialog = Open();
    wxFont font(21, wxFONTFAMILY_SWISS, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD, false, "Sans");
    dialog->SaveFont("Team", font);
    // The font is stored under the window's size. The key is built from the size the window really
    // has, since the window manager need not grant the 800x600 asked for.
    const std::string key = "font/Team/" + std::to_string(view_->GetSize().x) + "/" +
                            std::to_string(view_->GetSize().y) + "=";
    EXPECT_NE(std::string::npos, settings_->Text().find(key)) << settings_->Text();
    // The normal font is passed as the fallback. Size 21, italic and bold set the saved font apart
    // from it, so a lookup that missed the key would be noticed.
    wxFont found = FontSizeForScreen("Team", *wxNORMAL_FONT);
    EXPECT_EQ(21, found.GetPointSize());
    EXPECT_EQ(wxFONTSTYLE_ITALIC, found.GetStyle());
    EXPECT_EQ(wxFONTWEIGHT_BOLD, found.GetWeight());
}

}  // namespace
