#pragma once

// Window tests keep a picture of what they built: the window's area of the (virtual) screen as
// a PNG under <build>/screenshots/<name>.png. Header only; for the binaries with a live
// toolkit application.

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <chrono>
#include <string>
#include <thread>

namespace testenv {

// Lets the toolkit map and paint what is shown (a few rounds of the event loop).
inline void LetWindowsPaint() {
    for (int round = 0; round < 20; ++round) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

// Shows the window, lets it paint, and saves its screen area. Returns the file's path ("" on
// failure).
inline std::string SaveScreenshot(wxWindow* window, const std::string& name) {
    window->Show();
    window->Raise();
    // A window shown for a while is painted again, so that the picture is not what an earlier
    // window left on the screen.
    window->Refresh();
    window->Update();
    LetWindowsPaint();
    wxRect area = window->GetScreenRect();
    if (area.width <= 0 || area.height <= 0) return std::string();
    wxBitmap bitmap(area.width, area.height, 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    wxFileName::Mkdir(RH_BINARY_DIR "/screenshots", 0755, wxPATH_MKDIR_FULL);
    std::string path = std::string(RH_BINARY_DIR) + "/screenshots/" + name + ".png";
    return bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG) ? path : std::string();
}

}  // namespace testenv
