#include "utils/openmodaldialogs.h"

#include <wx/defs.h>
#include <wx/modalhook.h>

namespace {

class ModalDialogCount : public wxModalDialogHook {
  public:
    ModalDialogCount() { Register(); }
    int open = 0;

  protected:
    int Enter(wxDialog*) override {
        ++open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {
        if (open > 0) --open;
    }
};

// The toolkit calls the hook registered first last: only once every later hook has let the
// dialog be shown, and then its Exit is called too.
ModalDialogCount gModalDialogs;

}  // namespace

bool OpenModalDialogs::Any() { return gModalDialogs.open > 0; }
