/*
 * Drives the dialog that edits the parallel port address, from the stored setting to the running
 * seat interface. OK checks the typed text and then both saves it and passes it to the interface;
 * a refused text or Cancel must leave both alone. Most tests put a recording interface in place to
 * see what is passed on, and the last one uses the real parallel port interface on fake ports.
 */
#include "dialogs/lptoptiondialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "interfaces/lptinterface.h"
#include "interfaces/seatinterface.h"
#include "platform/portio.h"
#include "testlib/modalanswer.h"
#include "testlib/scopedsettings.h"
#include "utils/wxtext.h"

namespace {

using testenv::AnswerModal;

// A seat interface that keeps the parameters passed to it.
class ParameterInterface : public SeatInterface {
  public:
    void SetParameter(const std::string& name, const std::string& value) override {
        parameters.push_back(name + "=" + value);
    }
    std::vector<std::string> parameters;
};

class LptOptionDialogTest : public testing::Test {
  protected:
    // The interface is handed over as the current one, and the plain pointer is kept just to read
    // what it recorded.
    void SetUp() override { ReplaceSeatInterface(interface_ = new ParameterInterface); }
    void TearDown() override { StopSeatInterface(); }

    // The arrows as the operator clicks them.
    static void Spin(LptOptionDialog& dialog, wxEventType type) {
        // The event carries the address control's id and the spin button as its source, so it
        // reaches the dialog's handler as a real click would.
        wxSpinEvent event(type, LptOptionDialog::kAddressId);
        event.SetEventObject(dialog.GetSpinButton());
        dialog.GetSpinButton()->ProcessWindowEvent(event);
    }
    static void PressOk(LptOptionDialog& dialog) {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog.FindWindow(wxID_OK));
        dialog.FindWindow(wxID_OK)->ProcessWindowEvent(ok);
    }
    static std::string Shown(LptOptionDialog& dialog) {
        return FromWx(dialog.GetAddressText()->GetValue());
    }

    // Tests compare the whole settings text, so a stray extra key would show up too. The address
    // is stored in decimal: 956 is 0x3bc.
    testenv::ScopedConfig settings_{"[RallyHall]\n/LptIOAddress=956\n"};
    ParameterInterface* interface_ = nullptr;
};

TEST_F(LptOptionDialogTest, OpensWithTheStoredAddressAndStepsByEight) {
    LptOptionDialog dialog(nullptr, wxID_ANY, "LPT Options");
    EXPECT_EQ("dialog", dialog.GetName());
    EXPECT_EQ("0x3bc", Shown(dialog));
    EXPECT_TRUE(dialog.GetSpinButton()->HasFlag(wxSP_WRAP));
    Spin(dialog, wxEVT_SPIN_UP);
    // 0x3bc + 8 is 0x3c4; the two steps down that follow give 0x3bc and then 0x3b4.
    EXPECT_EQ("0x3c4", Shown(dialog));
    Spin(dialog, wxEVT_SPIN_DOWN);
    Spin(dialog, wxEVT_SPIN_DOWN);
    EXPECT_EQ("0x3b4", Shown(dialog));
    // ChangeValue sends no text event, so the arrow has to work from what the field holds at that
    // moment.
    dialog.GetAddressText()->ChangeValue("0xfff8");
    Spin(dialog, wxEVT_SPIN_UP);
    EXPECT_EQ("0x0", Shown(dialog));
    // Text that cannot be read steps to the default address instead of blocking the arrows.
    dialog.GetAddressText()->ChangeValue("not an address");
    Spin(dialog, wxEVT_SPIN_DOWN);
    EXPECT_EQ("0x378", Shown(dialog));
}

TEST_F(LptOptionDialogTest, OkStoresAUsableAddressAndMovesTheInterface) {
    struct Case {
        const char* typed;
        // "" when the address is refused.
        const char* stored;
    };
    const Case cases[] = {
        {"888", ""}, {"0x0", ""},       {"0xffff", ""},   {"0xfffe", ""},
        {"", ""},    {" 0x3BC", "956"}, {"0x378", "888"}, {"0xfffd", "65533"},
    };
    for (const Case& c : cases) {
        interface_->parameters.clear();
        // Accepted cases change the settings for the ones after them, so a refusal is compared
        // with the text just before it and not with the fixture's.
        const std::string before = settings_.Text();
        LptOptionDialog dialog(nullptr, wxID_ANY, "LPT Options");
        std::vector<std::string> messages;
        // Queued before ShowModal, which blocks, and run from inside its event loop.
        wxTheApp->CallAfter([&] {
            dialog.GetAddressText()->ChangeValue(c.typed);
            if (*c.stored == '\0') {
                wxTEST_DIALOG(PressOk(dialog),
                              AnswerModal<wxMessageDialog>([&](wxMessageDialog* box) {
                                  messages.push_back(FromWx(box->GetCaption()) + ": " +
                                                     FromWx(box->GetMessage()));
                                  return wxID_OK;
                              }));
                // The dialog stays open for another try.
                EXPECT_TRUE(dialog.IsModal()) << c.typed;
                // A refused address does not close the dialog, so the test ends it; otherwise
                // ShowModal would never return.
                dialog.EndModal(wxID_CANCEL);
            } else {
                PressOk(dialog);
            }
        });
        int result = dialog.ShowModal();
        if (*c.stored == '\0') {
            EXPECT_EQ(wxID_CANCEL, result) << c.typed;
            // Both limits are themselves excluded: 0x0 and 0xfffe are refused, while 0xfffd is
            // stored as 65533.
            EXPECT_EQ(std::vector<std::string>{"Interface: Illegal IO Address. ( 0x0 < ioAddress "
                                               "< 0xfffe)"},
                      messages)
                << c.typed;
            EXPECT_EQ(before, settings_.Text()) << c.typed;
            EXPECT_TRUE(interface_->parameters.empty()) << c.typed;
        } else {
            EXPECT_EQ(wxID_OK, result) << c.typed;
            EXPECT_EQ(std::string("[RallyHall]\n/LptIOAddress=") + c.stored + "\n",
                      settings_.Text());
            // The interface gets the same decimal text as the settings, not the typed hexadecimal:
            // " 0x3BC" arrives as "956". Comparing the whole list also shows that it is told
            // exactly once.
            EXPECT_EQ(std::vector<std::string>{std::string("LptIOAddress=") + c.stored},
                      interface_->parameters);
        }
    }
}

TEST_F(LptOptionDialogTest, CancelStoresNothing) {
    LptOptionDialog dialog(nullptr, wxID_ANY, "LPT Options");
    wxTheApp->CallAfter([&] {
        // A usable address other than the stored one, so Cancel is the only reason that nothing
        // changes.
        dialog.GetAddressText()->ChangeValue("0x278");
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        dialog.FindWindow(wxID_CANCEL)->ProcessWindowEvent(cancel);
    });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    EXPECT_EQ("[RallyHall]\n/LptIOAddress=956\n", settings_.Text());
    EXPECT_TRUE(interface_->parameters.empty());
}

// Ports that every thread may use; reads find no pad pressed.
class IdlePorts : public PortIo {
  public:
    int Grant(uint16_t, int) override { return 0; }
    void Write(uint16_t, uint8_t) override {}
    uint8_t Read(uint16_t) override { return 0; }
};

TEST_F(LptOptionDialogTest, TheParallelPortInterfaceOpensItAndMovesToTheNewAddress) {
    IdlePorts ports;
    auto* lpt = new LptInterface(&ports);
    ReplaceSeatInterface(lpt);
    // The interface took its address from the settings as it was created.
    ASSERT_EQ(956, lpt->GetDataPort());
    // The interface opens its options through this hook, so the dialog has to be registered before
    // ShowOptionsDialog is called. It is reset afterwards because it would outlast this test.
    SetLptOptionsDialogHook(&ShowLptOptionDialog);
    std::string title;
    wxWindow* parent = nullptr;
    wxTEST_DIALOG(lpt->ShowOptionsDialog(),
                  AnswerModal<LptOptionDialog>([&](LptOptionDialog* dialog) {
                      title = FromWx(dialog->GetTitle());
                      // Title and parent are copied while the dialog is still open; the answer
                      // then cancels it, so the stored address stays 956 for the next step.
                      parent = dialog->GetParent();
                      return wxID_CANCEL;
                  }));
    SetLptOptionsDialogHook(nullptr);
    EXPECT_EQ("LPT Options", title);
    EXPECT_EQ(nullptr, parent);

    LptOptionDialog dialog(nullptr, wxID_ANY, "LPT Options");
    wxTheApp->CallAfter([&] {
        dialog.GetAddressText()->ChangeValue("0x378");
        PressOk(dialog);
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ("[RallyHall]\n/LptIOAddress=888\n", settings_.Text());
    // OK moves the running interface at once, without a new one being made. Status and control
    // follow the data port: 888, 889 and 890.
    EXPECT_EQ(888, lpt->GetDataPort());
    EXPECT_EQ(889, lpt->GetStatusPort());
    EXPECT_EQ(890, lpt->GetControlPort());
}

}  // namespace
