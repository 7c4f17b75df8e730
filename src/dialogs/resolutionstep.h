#pragma once

// The set-up dialog's "Change Resolution" button steps the quiz-room window through a fixed
// row of sizes, chosen by the width of the window's client area. Pure; any thread.

struct ResolutionStep {
    int width = 0;
    int height = 0;
    // The size is the client area's (only the smallest step), else the window's outer size.
    bool clientSize = false;
    // Full-screen mode after the step.
    bool fullScreen = false;
};

// Up to 640: 800 × 600 client size; up to 800: 1024 × 768; up to 1024: 1280 × 1024; up to
// 1280: 1600 × 1200 full screen; up to 1920: 1920 × 1080 full screen; wider: 640 × 480.
ResolutionStep NextResolution(int clientWidth);
