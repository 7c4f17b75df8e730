#include "utils/wxusernotifier.h"

#include <wx/msgdlg.h>

#include "utils/wxtext.h"
#include "views/genericview.h"

int WxUserNotifier::ShowMessage(const std::string& text, const std::string& title, int style) {
    wxMessageDialog dialog(gMainView, ToWx(text), ToWx(title), style | wxCENTRE);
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
