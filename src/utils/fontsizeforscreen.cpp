/*
 * Picks the configured font whose recorded window size is nearest to the main view's.
 * GetConfigLineFrom delivers what follows the prefix in each matching line, ReadNumber walks a
 * cursor through its fields in order, and Measure reduces both window sizes to one number for
 * comparison. The default font stays the result until a line comes closer than the far-away
 * starting value.
 */
#include "utils/fontsizeforscreen.h"

#include <cstdlib>
#include <cstring>

#include "utils/wxtext.h"
#include "views/genericview.h"
#include "weblib/config.h"

namespace {

constexpr int kNoScreenWidth = 800;
constexpr int kNoScreenHeight = 600;
constexpr long long kFarAway = 1LL << 30;

// Reads a number at the cursor, then skips its digits and one separator.
int ReadNumber(const char*& cursor, char separator) {
    // std::atoi does not report where it stopped, so the sign and digits are stepped over by hand.
    // From "800/600=24" with '/', this returns 800 and leaves the cursor at "600=24". A field
    // without digits reads as 0.
    int value = std::atoi(cursor);
    if (*cursor == '-' || *cursor == '+') ++cursor;
    while (*cursor >= '0' && *cursor <= '9') ++cursor;
    if (*cursor == separator) ++cursor;
    return value;
}

// The shape of the window does not count: 800 by 600 and 600 by 800 both give 1,000,000.
long long Measure(long long width, long long height) { return width * width + height * height; }

}  // namespace

wxFont FontSizeForScreen(const std::string& name, const wxFont& defaultFont) {
    wxFont result = defaultFont;
    int screenWidth = kNoScreenWidth;
    int screenHeight = kNoScreenHeight;
    if (gMainView != nullptr) gMainView->GetSize(&screenWidth, &screenHeight);
    const long long screen = Measure(screenWidth, screenHeight);
    long long best = kFarAway;

    const std::string prefix = std::string(kConfigFontPrefix) + name;
    int index = 0;
    while (std::optional<std::string> rest = GetConfigLineFrom(prefix, index)) {
        const char* cursor = rest->c_str();
        // The prefix also matches longer names that begin with this one; only a slash right after
        // it marks the name asked for.
        if (*cursor != '/') continue;
        ++cursor;
        int width = ReadNumber(cursor, '/');
        int height = ReadNumber(cursor, '=');
        int size = ReadNumber(cursor, '/');
        int family = ReadNumber(cursor, '/');
        int style = ReadNumber(cursor, '/');
        int weight = ReadNumber(cursor, '/');
        int underline = ReadNumber(cursor, '/');
        const char* faceEnd = std::strchr(cursor, '/');
        std::string face = faceEnd ? std::string(cursor, faceEnd) : std::string(cursor);
        // Without a slash after the face the cursor moves to the terminating null, and the
        // encoding reads as 0, which is wxFONTENCODING_DEFAULT.
        cursor = faceEnd ? faceEnd + 1 : cursor + face.size();
        int encoding = std::atoi(cursor);

        long long entry = Measure(width, height);
        if (std::llabs(screen - entry) < std::llabs(screen - best)) {
            best = entry;
            result = wxFont(size, static_cast<wxFontFamily>(family),
                            static_cast<wxFontStyle>(style), static_cast<wxFontWeight>(weight),
                            underline != 0, ToWx(face), static_cast<wxFontEncoding>(encoding));
        }
    }
    return result;
}
