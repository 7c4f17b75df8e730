#pragma once

// The window id that the seat events carry: the quiz-room window's id. Its event table routes
// (wxEVT_JUMP_REPORT, kSeatEventId) and (wxEVT_HARDWARE_REPORT, kSeatEventId) to its handlers.
inline constexpr int kSeatEventId = 6700;
