/*
 * Drives the tournament office's settings dialog as an operator would and checks what reaches the
 * stored properties. ShowModal blocks, so a test that needs the modal loop first queues its clicks
 * with CallAfter; they run once the loop is turning and have to end with a press that closes the
 * dialog, or the test hangs there. Afterwards the test reads the property rows, the model or the
 * controller's web build state. The parent window and the tournament come from the office fixture,
 * while a scripted prompter and a local server stand in for the operator's message boxes and the
 * Selkin service.
 */
#include "dialogs/generalproperties.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "controller/rawreplypeer.h"
#include "dialogs/officetestsupport.h"
#include "model/genericmodel.h"
#include "support/database.h"
#include "support/exportimportutils.h"
#include "support/propitems.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "utils/wxtext.h"
#include "views/scriptedprompter.h"

namespace {

// A click on a check box as the operator makes it: its state changes, then its command goes
// to the dialog (several boxes share an id here, so the box is named, not its id).
void Tick(wxCheckBox* box) {
    // SetValue changes the box without sending an event, so the command has to be made by hand
    // below. The new state goes in first, because a handler may read it from the box as well as
    // from the event.
    box->SetValue(!box->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    // A real click carries the new state in the event's int, which is what IsChecked() reads.
    event.SetInt(box->GetValue() ? 1 : 0);
    box->ProcessWindowEvent(event);
}

// Hands the click straight to the window's handlers, so a greyed-out button receives it too. The
// pointer is used unchecked: a FindWindow that finds nothing must not be passed in.
void Press(wxWindow* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Shortcuts to the live model and its properties. Both return references, so a test sees what the
// dialog has just stored without loading anything again.
class GeneralPropertiesTest : public officetest::OfficeTest {
  protected:
    PropItems& Props() { return *tournament_.Model().GetProperties(); }
    TournamentModel& Model() { return tournament_.Model(); }
};

// Fills in every page in one visit and compares the complete list of rows, so a missing, extra or
// reordered row fails as surely as a wrong value.
TEST_F(GeneralPropertiesTest, OkWritesEveryPageInOrder) {
    AddStatistics({"District", "Finals", "Regional"});
    GeneralProperties dialog(parent_, wxID_ANY, "General Properties");
    // A fresh tournament: everything off and empty, the web root beside the program.
    EXPECT_EQ("", dialog.GetSmtpHostText()->GetValue());
    EXPECT_FALSE(dialog.GetAutoExportBox()->GetValue());
    EXPECT_EQ(0, dialog.GetExportPeriodSpin()->GetValue());
    EXPECT_EQ(Model().GetWebRoot(), std::string(dialog.GetWebRootText()->GetValue().utf8_str()));
    EXPECT_EQ(3u, dialog.GetExportStatsList()->GetCount());

    // Runs inside ShowModal below. Capturing the dialog by reference is sound because ShowModal
    // returns only after the closing press made here.
    wxTheApp->CallAfter([&] {
        // ChangeValue, unlike SetValue, sends no text event; the dialog has to pick the text up
        // from the control when OK is pressed.
        dialog.GetSmtpHostText()->ChangeValue("mail.example.org");
        Tick(dialog.GetAutoExportBox());
        // Clicked in reverse order; stored in list order.
        dialog.GetExportStatsList()->SetSelection(2);
        // The list takes several selections, so this adds row 0 to row 2 instead of replacing it.
        // The rows come out as ExportSize 2 with District, then Regional.
        dialog.GetExportStatsList()->SetSelection(0);
        Tick(dialog.GetExportQuizDataBox());
        dialog.GetExportDirText()->ChangeValue("/srv/exports");
        // A period of 0 is accepted together with automatic export and is stored as it stands.
        dialog.GetExportPeriodSpin()->SetValue(0);
        Tick(dialog.GetWebSiteBox());
        dialog.GetWebRootText()->ChangeValue("/srv/web");
        dialog.GetWebPeriodSpin()->SetValue(15);
        // Row 1 is Finals, the only web statistic, hence WebSize 1 and WebStat/0 below.
        dialog.GetWebStatsList()->SetSelection(1);
        Tick(dialog.GetSelkinImportBox());
        dialog.GetSelkinAddressText()->ChangeValue("selkin.example.org");
        Press(dialog.FindWindow(wxID_OK));
    });
    ASSERT_EQ(wxID_OK, dialog.ShowModal());
    // Each list is written as its size followed by numbered entries. The score sheets box was
    // never ticked and still gets a row, with the value false.
    EXPECT_EQ((std::vector<std::string>{
                  "/SMTPHOST|mail.example.org",
                  "/Tournament/AutoExport|true",
                  "/Tournament/ExportTimer|0",
                  "/Tournament/ExportQuizData|true",
                  "/Tournament/ExportScoreSheets|false",
                  "/Tournament/ExportDirectory|/srv/exports",
                  "/Tournament/ExportSize|2",
                  "/Tournament/ExportStat/0|District",
                  "/Tournament/ExportStat/1|Regional",
                  "/Tournament/AutoUpdateWeb|true",
                  "/Tournament/WebTimer|15",
                  "/Tournament/WebRoot|/srv/web",
                  "/Tournament/WebSize|1",
                  "/Tournament/WebStat/0|Finals",
                  "/Tournament/SelkinImport|true",
                  "/Tournament/SelkinDNS|selkin.example.org",
              }),
              PropertyRows());
}

// Checks which controls follow the three switches and which stay usable whatever the switches say.
TEST_F(GeneralPropertiesTest, EachSwitchEnablesItsPagesControls) {
    GeneralProperties dialog(parent_, wxID_ANY, "General Properties");
    // Takes a fresh reading at each call. The order matters to the vectors below: six export
    // controls, then four web controls, then the Selkin address and its test button.
    auto states = [&] {
        return std::vector<bool>{dialog.GetExportDirText()->IsEnabled(),
                                 dialog.GetExportBrowseButton()->IsEnabled(),
                                 dialog.GetExportPeriodSpin()->IsEnabled(),
                                 dialog.GetExportStatsList()->IsEnabled(),
                                 dialog.GetExportQuizDataBox()->IsEnabled(),
                                 dialog.GetExportScoreSheetsBox()->IsEnabled(),
                                 dialog.GetWebRootText()->IsEnabled(),
                                 dialog.GetWebBrowseButton()->IsEnabled(),
                                 dialog.GetWebPeriodSpin()->IsEnabled(),
                                 dialog.GetWebStatsList()->IsEnabled(),
                                 dialog.GetSelkinAddressText()->IsEnabled(),
                                 dialog.GetTestSelkinButton()->IsEnabled()};
    };
    // Even with the switches off, the two data boxes (positions 4 and 5) and the web statistics
    // list (position 9) are enabled, counting from 0.
    const std::vector<bool> allOff = {false, false, false, false, true,  true,
                                      false, false, false, true,  false, false};
    EXPECT_EQ(allOff, states());
    // The data boxes share the switch's id: ticking one only applies the switch again.
    Tick(dialog.GetExportQuizDataBox());
    EXPECT_EQ(allOff, states());
    Tick(dialog.GetAutoExportBox());
    Tick(dialog.GetWebSiteBox());
    Tick(dialog.GetSelkinImportBox());
    EXPECT_EQ(std::vector<bool>(12, true), states());
    // Turning the web switch off again greys positions 6 to 8 only. The web statistics list at 9
    // stays enabled, and the export and Selkin controls are untouched.
    Tick(dialog.GetWebSiteBox());
    EXPECT_EQ((std::vector<bool>{true, true, true, true, true, true, false, false, false, true,
                                 true, true}),
              states());
}

// Loads settings saved earlier, one of which names a statistic the tournament does not have, then
// presses OK without editing to see what is written back.
TEST_F(GeneralPropertiesTest, StoredSettingsShowAndAVanishedStatisticIsDropped) {
    AddStatistics({"District", "Finals"});
    // Only District and Finals were added, so "Gone" has no row in the list that could be
    // selected.
    Model().SetExportStats({"Finals", "Gone"});
    Model().SetWebStats({"District"});
    Model().SetAutoExport(true);
    Model().SetExportTimer(30);
    Model().SetSelkinDNS("10.0.0.9");
    Model().SaveExportSettings();
    Model().SaveWebSettings();
    Model().SaveSelkinSettings();
    // The mail host is put straight into the properties here, while the settings above go through
    // the model and its save calls.
    Props().Set("/SMTPHOST", "smtp.example.org", true);

    GeneralProperties dialog(parent_, wxID_ANY, "General Properties");
    EXPECT_EQ("smtp.example.org", dialog.GetSmtpHostText()->GetValue());
    EXPECT_EQ("10.0.0.9", dialog.GetSelkinAddressText()->GetValue());
    EXPECT_EQ(30, dialog.GetExportPeriodSpin()->GetValue());
    wxArrayInt selected;
    dialog.GetExportStatsList()->GetSelections(selected);
    ASSERT_EQ(1u, selected.size());
    // Finals is row 1 of the list, although it was entry 0 of the stored selection: the indexes
    // are list rows, not positions in the setting.
    EXPECT_EQ(1, selected[0]);
    dialog.GetWebStatsList()->GetSelections(selected);
    ASSERT_EQ(1u, selected.size());
    EXPECT_EQ(0, selected[0]);

    wxTheApp->CallAfter([&] { Press(dialog.FindWindow(wxID_OK)); });
    ASSERT_EQ(wxID_OK, dialog.ShowModal());
    // OK stores what the list shows, so the stored size drops from 2 to 1 and "Gone" leaves the
    // model as well as the view.
    EXPECT_EQ(std::vector<std::string>{"Finals"}, Model().GetExportStats());
    EXPECT_EQ("1", Props().Get("/Tournament/ExportSize"));
    EXPECT_EQ("Finals", Props().Get("/Tournament/ExportStat/0"));
}

// Makes edits and cancels, then makes one edit and presses Generate Now, comparing the properties
// and the web build state after each visit.
TEST_F(GeneralPropertiesTest, CancelStoresNothingAndGenerateNowStoresAndBuilds) {
    TournamentController& controller = tournament_.MakeController();
    controller.webBuildState = 0;
    // Taken after the controller is made, so a row its creation might add cannot be mistaken for
    // one stored by the dialog.
    const std::vector<std::string> before = PropertyRows();
    {
        // The inner block destroys this dialog before the second one is built, which therefore
        // starts from the stored settings and not from the cancelled edits.
        GeneralProperties dialog(parent_, wxID_ANY, "General Properties");
        wxTheApp->CallAfter([&] {
            dialog.GetSmtpHostText()->ChangeValue("mail.example.org");
            Tick(dialog.GetWebSiteBox());
            // Neither of these changes anything.
            Press(dialog.GetWebBrowseButton());
            Press(dialog.GetExportBrowseButton());
            // Nor does this one, which is greyed out and says why.
            wxWindow* createBlank = dialog.FindWindow(GeneralProperties::kCreateBlankWebDirId);
            EXPECT_FALSE(createBlank->IsEnabled());
            EXPECT_NE(std::string::npos,
                      FromWx(createBlank->GetToolTipText()).find("start-up copies the site"));
            // The press reaches the handlers although the button is disabled, so the check after
            // it shows that even a delivered click leaves the dialog open.
            Press(createBlank);
            EXPECT_TRUE(dialog.IsShown());
            Press(dialog.FindWindow(wxID_CANCEL));
        });
        ASSERT_EQ(wxID_CANCEL, dialog.ShowModal());
    }
    // The mail host and the web switch were both changed before Cancel; equal rows mean that
    // neither edit was stored.
    EXPECT_EQ(before, PropertyRows());
    EXPECT_EQ(0, controller.webBuildState.load());

    GeneralProperties dialog(parent_, wxID_ANY, "General Properties");
    wxTheApp->CallAfter([&] {
        dialog.GetSmtpHostText()->ChangeValue("mail.example.org");
        Press(dialog.FindWindow(GeneralProperties::kGenerateNowId));
    });
    // Generate Now closes the dialog with the same result as OK. It stores the edits and moves the
    // build state from 0 to 1.
    ASSERT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ("mail.example.org", Props().Get("/SMTPHOST"));
    EXPECT_EQ(1, controller.webBuildState.load());
}

// Tries the Selkin test button against a server that answers and an address that does not, and
// checks that neither try touches the tournament's own name list or settings.
TEST_F(GeneralPropertiesTest, TheSelkinTestFetchesIntoATemporaryFolderOnly) {
    const std::string served = "Eagles,Ann\n";
    // Content-Length is computed from the body, 11 bytes here, so the reply stays well formed if
    // the served text is changed.
    controllertest::RawReplyPeer server("HTTP/1.0 200 OK\r\nContent-Length: " +
                                        std::to_string(served.size()) + "\r\n\r\n" + served);
    // This is the name list in the data folder. Its text differs from the served one, so an
    // overwrite by the test button would show.
    const std::string list = GetDataFolder() + kNameListFileName;
    testenv::WriteFile(list, "Hawks,Hal\n");
    gModel->SetIpName("tournament.example.org");

    struct Case {
        std::string address;
        const char* message;
    };
    const Case cases[] = {
        {server.Host(), "Selkin Check In Successful"},
        {"127.0.0.1:1", "Something failed? Check Selkin's name/address"},
    };
    for (const Case& c : cases) {
        GeneralProperties dialog(parent_, wxID_ANY, "General Properties");
        // Made anew for each case, so its transcript holds just that case's message and parents[0]
        // is the window that message belonged to.
        viewtest::ScriptedPrompter operator_;
        wxTheApp->CallAfter([&] {
            Tick(dialog.GetSelkinImportBox());
            dialog.GetSelkinAddressText()->ChangeValue(c.address);
            Press(dialog.GetTestSelkinButton());
            Press(dialog.FindWindow(wxID_CANCEL));
        });
        ASSERT_EQ(wxID_CANCEL, dialog.ShowModal());
        EXPECT_EQ(
            std::vector<std::string>{std::string("message Check in with Selkin|") + c.message},
            operator_.transcript);
        // The message belongs to the dialog, not to the frame behind it, which is blocked while
        // the dialog is modal.
        EXPECT_EQ(&dialog, operator_.parents[0]);
        EXPECT_EQ("tournament.example.org", gModel->GetIpName()) << c.address;
        EXPECT_EQ("Hawks,Hal\n", testenv::ReadFile(list)) << c.address;
        EXPECT_EQ("", Props().Get("/Tournament/SelkinDNS"));
    }
    // Read after both cases: only the first one addresses this server. The request is a bare GET
    // line with plain newlines and no headers.
    EXPECT_EQ("GET /namelist HTTP/1.0\n\n", server.Request());
}

// An address that is no host is refused when entered: nothing is stored, its page is shown,
// and the dialog stays open until it is mended.
TEST_F(GeneralPropertiesTest, OkRefusesAnAddressThatIsNoHost) {
    // The controller is made only so that its build state can show that the refused Generate Now
    // started nothing.
    TournamentController& controller = tournament_.MakeController();
    controller.webBuildState = 0;
    GeneralProperties dialog(parent_, wxID_ANY, "General Properties");
    viewtest::ScriptedPrompter operator_;
    std::vector<int> pagesShown;
    wxTheApp->CallAfter([&] {
        // The line break makes this no host name. The Selkin address below is valid, port
        // included, so the first refusal can only be about the mail host.
        dialog.GetSmtpHostText()->ChangeValue("mail.example.org\r\nDATA");
        dialog.GetSelkinAddressText()->ChangeValue("selkin.example.org:8080");
        // Moves to the last page first; finding page 0 afterwards proves that the refusal switched
        // pages.
        dialog.GetBookCtrl()->SetSelection(3);
        Press(dialog.FindWindow(wxID_OK));
        pagesShown.push_back(dialog.GetBookCtrl()->GetSelection());
        EXPECT_FALSE(testenv::SaveScreenshot(&dialog, "generalproperties-refused-host").empty());
        dialog.GetSmtpHostText()->ChangeValue("mail.example.org");
        dialog.GetSelkinAddressText()->ChangeValue("selkin.example.org/x?y");
        // Generate Now makes the same check as OK. With the mail host mended, the path and query
        // in the Selkin address are refused, and page 1 comes up.
        Press(dialog.FindWindow(GeneralProperties::kGenerateNowId));
        pagesShown.push_back(dialog.GetBookCtrl()->GetSelection());
        // The test button checks the address too and reports under its own title, which makes the
        // third message.
        Press(dialog.GetTestSelkinButton());
        EXPECT_TRUE(Props().Get("/SMTPHOST").empty()) << "nothing stored while refused";
        dialog.GetSelkinAddressText()->ChangeValue("selkin.example.org:8080");
        Press(dialog.FindWindow(wxID_OK));
    });
    ASSERT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ((std::vector<int>{0, 1}), pagesShown);
    ASSERT_EQ(3u, operator_.transcript.size());
    // A position of 0 means the message starts with this text; what follows it is left open.
    EXPECT_EQ(0u, operator_.transcript[0].find("message General Properties|The SMTP host must be"))
        << operator_.transcript[0];
    EXPECT_EQ(0u,
              operator_.transcript[1].find("message General Properties|The Selkin address must be"))
        << operator_.transcript[1];
    EXPECT_EQ(0u,
              operator_.transcript[2].find("message Check in with Selkin|The Selkin address must"))
        << operator_.transcript[2];
    EXPECT_EQ(0, controller.webBuildState.load()) << "no build after a refusal";
    EXPECT_EQ("mail.example.org", Props().Get("/SMTPHOST"));
    EXPECT_EQ("selkin.example.org:8080", Props().Get("/Tournament/SelkinDNS"));
}

// One picture per page.
class GeneralPropertiesPicture : public GeneralPropertiesTest,
                                 public testing::WithParamInterface<int> {};

// Saves one picture for the page whose index is the test parameter.
TEST_P(GeneralPropertiesPicture, OfThePage) {
    AddStatistics({"District", "Finals", "Regional"});
    Model().SetExportStats({"Finals"});
    Model().SetAutoExport(true);
    Model().SetExportTimer(10);
    Model().SetWebStats({"District", "Regional"});
    // Indexed by page number without a check, so the order must match the dialog's pages and the
    // length must match the range below.
    const char* names[] = {"general", "selkin", "autoexport", "website"};
    GeneralProperties dialog(parent_, wxID_ANY, "General Properties");
    dialog.GetBookCtrl()->SetSelection(GetParam());
    EXPECT_FALSE(
        testenv::SaveScreenshot(&dialog, std::string("generalproperties-") + names[GetParam()])
            .empty());
}

// Range leaves out its end, so the pages are 0, 1, 2 and 3.
INSTANTIATE_TEST_SUITE_P(Pages, GeneralPropertiesPicture, testing::Range(0, 4));

}  // namespace
