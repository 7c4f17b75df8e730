/*
 * Renders live GTK widgets into off-screen cairo surfaces and writes them as PNG files. Both
 * picture functions go through DrawWidget and SaveImage, and a failure travels along as an invalid
 * wxImage that ends as an empty path. RealMessageBoxes hooks modal dialogs: Enter picks the
 * picture name and answer for a message box and starts a timer, OnTick photographs and answers the
 * box from inside its own modal loop, and Exit ends the watch. Everything here touches the
 * toolkit, so it belongs on the main thread.
 */
#include "testlib/screenshot.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

namespace testenv {

void LetWindowsPaint() {
    // The sleeps add up to at least 100 ms (20 rounds of 5 ms), which gives the display server
    // time to answer between the rounds.
    for (int round = 0; round < 20; ++round) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

namespace {

// The widget as it draws itself now, children included; not ok when it is not drawn.
wxImage DrawWidget(GtkWidget* widget) {
    // An unrealized widget has no window resources yet, and a size of zero would give no usable
    // picture.
    if (widget == nullptr || !gtk_widget_get_realized(widget)) return wxImage();
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    if (width <= 0 || height <= 0) return wxImage();

    // The widget draws itself and its children into the picture, as it would on the screen:
    // the toolkit's own controls directly, the windows painted by this program through their
    // paint handlers.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return wxImage();
    {
        // The inner scope destroys the drawing context before the surface is flushed and its
        // pixels are read.
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                              cairo_destroy);
        // White goes under everything, since a widget need not paint its whole area.
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
        gtk_widget_draw(widget, cr.get());
    }
    cairo_surface_flush(surface.get());

    // The pixels start uninitialized (false), as the loop below writes all three bytes of each
    // one.
    wxImage image(width, height, false);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Cairo may pad its rows, so a row starts at y * stride and not at y * width * 4.
    const int stride = cairo_image_surface_get_stride(surface.get());
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t pixel;  // 0x00RRGGBB in the machine's byte order
            // Copied as a whole number so that the shifts work in either byte order: 0x00123456
            // gives red 0x12, green 0x34, blue 0x56.
            std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
            *out++ = static_cast<unsigned char>(pixel >> 16);
            *out++ = static_cast<unsigned char>(pixel >> 8);
            *out++ = static_cast<unsigned char>(pixel);
        }
    }
    return image;
}

// <build>/screenshots/<name>.png; its path, or "" when it could not be written.
std::string SaveImage(const wxImage& image, const std::string& name) {
    if (!image.IsOk()) return std::string();
    // The handler is registered once per process; wxImage takes ownership of it.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    wxFileName::Mkdir(RH_BINARY_DIR "/screenshots", 0755, wxPATH_MKDIR_FULL);
    std::string path = std::string(RH_BINARY_DIR) + "/screenshots/" + name + ".png";
    return image.SaveFile(path, wxBITMAP_TYPE_PNG) ? path : std::string();
}

std::string SaveWidget(GtkWidget* widget, const std::string& name) {
    return SaveImage(DrawWidget(widget), name);
}

// Translates a wx answer into the response that the native dialog understands; wxID_OK and any
// unlisted value become OK.
int GtkResponse(int answer) {
    switch (answer) {
        case wxID_YES:
            return GTK_RESPONSE_YES;
        case wxID_NO:
            return GTK_RESPONSE_NO;
        case wxID_CANCEL:
            return GTK_RESPONSE_CANCEL;
        default:
            return GTK_RESPONSE_OK;
    }
}

}  // namespace

std::string SaveScreenshot(wxWindow* window, const std::string& name) {
    if (window == nullptr) return std::string();
    window->Show();
    window->Raise();
    LetWindowsPaint();
    return SaveWidget(static_cast<GtkWidget*>(window->GetHandle()), name);
}

// Neither window is shown or given time to paint here: both must already be realized, or the
// result is "".
std::string SaveBoxOverWindow(wxWindow* box, wxWindow* window, const std::string& name) {
    if (box == nullptr || window == nullptr) return std::string();
    auto* boxWidget = static_cast<GtkWidget*>(box->GetHandle());
    auto* windowWidget = static_cast<GtkWidget*>(window->GetHandle());
    wxImage picture = DrawWidget(windowWidget);
    const wxImage boxPicture = DrawWidget(boxWidget);
    if (!picture.IsOk() || !boxPicture.IsOk()) return std::string();
    // Where the box stands on the screen, from the window's corner.
    int windowX = 0, windowY = 0, boxX = 0, boxY = 0;
    gdk_window_get_origin(gtk_widget_get_window(windowWidget), &windowX, &windowY);
    gdk_window_get_origin(gtk_widget_get_window(boxWidget), &boxX, &boxY);
    // A box at (150, 120) over a window at (100, 80) is pasted at (50, 40). Parts beyond the
    // window's edges are cut off.
    picture.Paste(boxPicture, boxX - windowX, boxY - windowY);
    return SaveImage(picture, name);
}

RealMessageBoxes::RealMessageBoxes(std::vector<std::string> pictures, std::vector<int> answers)
    : pictures_(std::move(pictures)), answers_(std::move(answers)) {
    // The box runs the toolkit's own loop; the timer runs inside it.
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
    Register();
}

RealMessageBoxes::~RealMessageBoxes() {
    timer_.Stop();
    Unregister();
}

int RealMessageBoxes::Enter(wxDialog* dialog) {
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    if (box == nullptr) return wxID_NONE;
    // The number of messages so far is the index into both lists, so other dialogs use up no
    // entry. With two pictures and three answers, the third box gets no picture but still its own
    // answer.
    const size_t index = messages.size();
    messages.push_back(box->GetMessage().utf8_string());
    box_ = box;
    picture_ = index < pictures_.size() ? pictures_[index] : std::string();
    answer_ = index < answers_.size() ? answers_[index] : wxID_OK;
    // Restarted for each box, so that each gets its full time to paint.
    ticks_ = 0;
    timer_.Start(20);
    return wxID_NONE;  // shown for real
}

void RealMessageBoxes::Exit(wxDialog*) {
    timer_.Stop();
    // Dropped here because the dialog may be destroyed once its modal loop has ended.
    box_ = nullptr;
}

void RealMessageBoxes::OnTick() {
    if (box_ == nullptr) return;
    auto* widget = static_cast<GtkWidget*>(box_->GetHandle());
    // Ticks before the box is mapped are not counted: the picture is taken on the fifth tick that
    // finds it on the screen.
    if (widget == nullptr || !gtk_widget_get_mapped(widget)) return;
    // A few rounds for the box to lay itself out and paint.
    if (++ticks_ < 5) return;
    // Stopped before the answer, so that a box is saved and answered once.
    timer_.Stop();
    // A failed save still adds "" here, while a box without a picture name adds nothing.
    if (!picture_.empty()) saved.push_back(SaveWidget(widget, picture_));
    // Ends the dialog's modal loop as a click on that button would.
    gtk_dialog_response(GTK_DIALOG(widget), GtkResponse(answer_));
}

}  // namespace testenv
