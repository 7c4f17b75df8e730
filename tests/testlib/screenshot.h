#pragma once

// Window tests keep a picture of what they built: the window drawn by the toolkit into a
// picture of its own (not read back from the screen) and saved as a PNG under
// <build>/screenshots/<name>.png. Reading the screen would catch whatever lies on top: the
// test binaries run side by side on one virtual display, and their windows overlap. For the
// binaries with a live toolkit application (testlib/screenshot.cpp, in rh_wxtestmain).

#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <string>
#include <vector>

namespace testenv {

// Lets the toolkit map, lay out and paint what is shown: the event loop is run until it is
// idle, a few rounds.
void LetWindowsPaint();

// Shows the window, lets it lay out and paint, and saves a picture of it as the toolkit draws
// it now, children included. Returns the file's path ("" on failure).
std::string SaveScreenshot(wxWindow* window, const std::string& name);

// The window and, over it where it stands on the screen, a box (a dialog) shown over it, both as
// the toolkit draws them now, saved as one picture. Returns the file's path ("" on failure).
std::string SaveBoxOverWindow(wxWindow* box, wxWindow* window, const std::string& name);

// While it lives, the toolkit's own message boxes (wxMessageDialog) are shown for real: each,
// once it is on the screen and painted, is saved as a picture under the next name of the list
// ("" for none) and then answered with the next answer (wxID_OK, wxID_YES, wxID_NO,
// wxID_CANCEL); boxes beyond the list are answered wxID_OK without a picture. Other dialogs
// are shown as usual.
class RealMessageBoxes : public wxModalDialogHook {
  public:
    RealMessageBoxes(std::vector<std::string> pictures, std::vector<int> answers);
    ~RealMessageBoxes() override;

    // The texts of the boxes shown, and the pictures saved, in order.
    std::vector<std::string> messages;
    std::vector<std::string> saved;

  protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

  private:
    void OnTick();

    std::vector<std::string> pictures_;
    std::vector<int> answers_;
    wxTimer timer_;
    wxDialog* box_ = nullptr;
    std::string picture_;
    int answer_ = 0;
    int ticks_ = 0;
};

}  // namespace testenv
