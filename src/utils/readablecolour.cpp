/*
 * Computes colour contrast and shifts a colour in small steps until it is legible on a background.
 * Channels are made linear, weighted into a luminance and compared as a ratio, which both the
 * choice of direction and the test of each step use.
 */
#include "utils/readablecolour.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <cmath>

namespace {

constexpr int kMixSteps = 10;

double Linear(unsigned char channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const wxColour& colour) {
    return 0.2126 * Linear(colour.Red()) + 0.7152 * Linear(colour.Green()) +
           0.0722 * Linear(colour.Blue());
}

unsigned char Mix(unsigned char from, unsigned char to, int step) {
    // Integer division drops the fraction, so a mix never overshoots: 100 towards 255 at step 3
    // gives 100 + 465 / 10 = 146. Step 10 gives the target exactly.
    return static_cast<unsigned char>(from + (to - from) * step / kMixSteps);
}

}  // namespace

double ContrastRatio(const wxColour& first, const wxColour& second) {
    const double a = Luminance(first) + 0.05;
    const double b = Luminance(second) + 0.05;
    return a > b ? a / b : b / a;
}

wxColour ReadableOn(const wxColour& colour, const wxColour& given) {
    const wxColour background = given.IsOk() ? given : *wxBLACK;
    // A dark background takes light text: the mix goes towards white, else towards black.
    const bool dark = ContrastRatio(background, *wxWHITE) >= ContrastRatio(background, *wxBLACK);
    const unsigned char target = dark ? 255 : 0;
    if (!colour.IsOk()) return dark ? *wxWHITE : *wxBLACK;
    // Step 0 tests the colour unmixed. The background's ratios to white and to black multiply to
    // 21, so the larger is at least 4.58 and step 10 meets 4.5.
    for (int step = 0; step <= kMixSteps; ++step) {
        const wxColour mixed(Mix(colour.Red(), target, step), Mix(colour.Green(), target, step),
                             Mix(colour.Blue(), target, step));
        if (ContrastRatio(mixed, background) >= kReadableContrast) return mixed;
    }
    return dark ? *wxWHITE : *wxBLACK;
}
