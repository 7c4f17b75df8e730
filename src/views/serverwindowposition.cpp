#include "views/serverwindowposition.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kSmallest = 100;
constexpr int kDefaultWidth = 600;
constexpr int kDefaultHeight = 400;
constexpr int kSmallestSplitter = 20;
// Between the tournament window and the quiz-room window beside it.
constexpr int kWindowGap = 10;
// The smallest quiz-room window worth narrowing or shortening to.
constexpr int kSmallestRoomWidth = 320;
constexpr int kSmallestRoomHeight = 240;

}  // namespace

ServerWindowPosition ParseServerWindowPosition(const std::string& text) {
    std::string rest = text;
    int fields[5];
    for (int& field : fields) {
        field = static_cast<int>(std::atol(rest.c_str()));
        size_t comma = rest.find(',');
        if (comma != std::string::npos) rest = rest.substr(comma + 1);
    }
    ServerWindowPosition position{fields[0], fields[1], fields[2], fields[3], fields[4]};
    if (position.width < kSmallest) position.width = kDefaultWidth;
    if (position.height < kSmallest) position.height = kDefaultHeight;
    if (position.x < 0) position.x = 0;
    if (position.y < 0) position.y = 0;
    if (position.splitter <= kSmallestSplitter) position.splitter = position.width * 4 / 5;
    return position;
}

std::string FormatServerWindowPosition(const ServerWindowPosition& position) {
    return std::to_string(position.x) + "," + std::to_string(position.y) + "," +
           std::to_string(position.width) + "," + std::to_string(position.height) + "," +
           std::to_string(position.splitter);
}

LayoutRect RoomWindowBeside(const LayoutRect& tournament, int roomWidth, int roomHeight,
                            const LayoutRect& display, const RoomWindowSmallest& smallest) {
    const int right = display.x + display.width;
    const int bottom = display.y + display.height;
    const int top = std::max(display.y, std::min(tournament.y, bottom - roomHeight));
    const int left = std::max(display.x, std::min(tournament.x, right - roomWidth));
    const int besideX = tournament.x + tournament.width + kWindowGap;
    if (besideX + roomWidth <= right) return {besideX, top, roomWidth, roomHeight};
    const int belowY = tournament.y + tournament.height + kWindowGap;
    if (belowY + roomHeight <= bottom) return {left, belowY, roomWidth, roomHeight};
    // The far corner would cover the tournament window's status bar, whose last field says
    // whether the rooms' events are taken: a room window narrowed to the room beside or
    // shortened to the room below covers nothing, when that leaves it usable.
    const LayoutRect beside{besideX, top, right - besideX, std::min(roomHeight, display.height)};
    const LayoutRect below{left, belowY, std::min(roomWidth, display.width), bottom - belowY};
    // Narrower or shorter than the window's smallest size would cut its captions.
    const int smallestWidth = std::max(kSmallestRoomWidth, smallest.width);
    const int smallestHeight = std::max(kSmallestRoomHeight, smallest.height);
    auto usable = [&](const LayoutRect& place) {
        return place.width >= smallestWidth && place.height >= smallestHeight;
    };
    auto area = [](const LayoutRect& place) {
        return static_cast<long long>(place.width) * place.height;
    };
    if (usable(beside) && (!usable(below) || area(beside) > area(below))) return beside;
    if (usable(below)) return below;
    return {std::max(display.x, right - roomWidth), std::max(display.y, bottom - roomHeight),
            roomWidth, roomHeight};
}

LayoutRect RoomWindowPlace(const LayoutRect& tournament, const LayoutRect& room,
                           const LayoutRect& display, const RoomWindowSmallest& smallest) {
    const bool apart =
        room.x >= tournament.x + tournament.width || tournament.x >= room.x + room.width ||
        room.y >= tournament.y + tournament.height || tournament.y >= room.y + room.height;
    if (apart) return room;
    return RoomWindowBeside(tournament, room.width, room.height, display, smallest);
}
