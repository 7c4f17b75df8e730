/*
 * Shows message boxes over the window they belong to and translates the button pressed into the
 * flag callers expect.
 */
#include "utils/wxusernotifier.h"

#include <wx/msgdlg.h>

#include "utils/wxtext.h"
#include "views/genericview.h"
#include "views/tournamentview.h"

namespace {

int ShowBox(wxWindow* parent, const std::string& text, const std::string& title, int style) {
    wxMessageDialog dialog(parent, ToWx(text), ToWx(title), style | wxCENTRE);
    // ShowModal returns window ids such as wxID_YES, which differ from the style flags such as
    // wxYES, so they must be mapped. Ids not listed here count as OK.
    switch (dialog.ShowModal()) {
        case wxID_YES:
            return wxYES;
        case wxID_NO:
            return wxNO;
        case wxID_CANCEL:
            return wxCANCEL;
        default:
            return wxOK;
    }
}

}  // namespace

int WxUserNotifier::ShowMessage(const std::string& text, const std::string& title, int style) {
    return ShowBox(gMainView, text, title, style);
}

int WxUserNotifier::ShowOfficeMessage(const std::string& text, const std::string& title,
                                      int style) {
    return ShowBox(gTournamentView != nullptr ? static_cast<wxWindow*>(gTournamentView)
                                              : static_cast<wxWindow*>(gMainView),
                   text, title, style);
}
