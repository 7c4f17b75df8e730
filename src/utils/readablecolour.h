#pragma once

// Text colours that stay legible on their background, for names drawn in a team's colour on
// the black of the quiz room's dialogs.
//
// Contrast is the ratio of the two colours' relative luminances (sRGB, each plus 0.05, the
// lighter over the darker): 1 for equal colours, 21 for black on white. kReadableContrast is
// the least ratio at which body text reads well.
//
// Pure functions; any thread.

class wxColour;

constexpr double kReadableContrast = 4.5;

double ContrastRatio(const wxColour& first, const wxColour& second);

// The colour itself when it reads well on the background; otherwise the colour mixed with white
// (on a dark background) or black (on a light one) by the least tenth that makes it read well,
// so that a team's names keep their hue. An unset colour counts as the background's opposite
// extreme (white on a dark background, black on a light one); an unset background counts as
// black.
wxColour ReadableOn(const wxColour& colour, const wxColour& background);
