/*
 * Searches a fixed range of font sizes for the one whose text extent comes nearest to the window's
 * client area. Each size is measured with a cached font, dropped if the text is too wide or too
 * high, and otherwise ranked by its squared distance from the client size. The search does not
 * stop early.
 */
#include "utils/fitfontsize.h"

#include <wx/font.h>
#include <wx/window.h>

#include <memory>

namespace {

constexpr int kSmallestCachedSize = 6;
constexpr int kLargestCachedSize = 199;
constexpr int kNoFitSize = 4;
constexpr long long kFarAway = 1LL << 30;

// Made on first use so that no font is created per layout.
const wxFont& CachedFont(int pointSize) {
    // Indexed by point size directly, hence the extra slot; sizes that were never asked for stay
    // null.
    static std::unique_ptr<wxFont> fonts[kLargestCachedSize + 1];
    std::unique_ptr<wxFont>& font = fonts[pointSize];
    if (!font) {
        font =
            std::make_unique<wxFont>(pointSize, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL,
                                     wxFONTWEIGHT_BOLD, false, wxString(), wxFONTENCODING_DEFAULT);
    }
    return *font;
}

}  // namespace

int FitFontSize(const wxFont& /*font*/, const wxString& text, wxWindow* window, bool singleLine,
                int lines) {
    int clientWidth = 0;
    int clientHeight = 0;
    window->GetClientSize(&clientWidth, &clientHeight);
    int best = kNoFitSize;
    long long bestDistance = kFarAway;
    for (int size = kSmallestCachedSize; size < kLargestCachedSize; size += 2) {
        int width = 0;
        int height = 0;
        int descent = 0;
        int leading = 0;
        const wxFont& font = CachedFont(size);
        window->GetTextExtent(text, &width, &height, &descent, &leading, &font);
        // Widened before the multiplication so that a large line count cannot overflow int.
        long long textHeight = singleLine ? static_cast<long long>(height) * lines
                                          : static_cast<long long>(height + descent) * lines;
        if (width + leading > clientWidth || textHeight > clientHeight) continue;
        long long dx = width + leading - clientWidth;
        long long dy = textHeight + descent - clientHeight;
        long long distance = dx * dx + dy * dy;
        // The strict comparison keeps the smaller size on a tie.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = size;
        }
    }
    return best;
}
