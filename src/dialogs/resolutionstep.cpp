/*
 * Looks up the next window size by client width, starting over at 640 × 480 beyond the last row.
 */
#include "dialogs/resolutionstep.h"

ResolutionStep NextResolution(int clientWidth) {
    struct Row {
        int upToWidth;
        ResolutionStep step;
    };
    static const Row kRows[] = {
        {640, {800, 600, true, false}},     {800, {1024, 768, false, false}},
        {1024, {1280, 1024, false, false}}, {1280, {1600, 1200, false, true}},
        {1920, {1920, 1080, false, true}},
    };
    // The first match wins, so rows must stay in ascending width: 900 gives 1280 × 1024.
    for (const Row& row : kRows) {
        if (clientWidth <= row.upToWidth) return row.step;
    }
    return {640, 480, false, false};
}
