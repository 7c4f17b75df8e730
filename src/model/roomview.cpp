/*
 * Provides the single storage for the pointer roomview.h declares.
 */
#include "model/roomview.h"

std::atomic<RoomView*> gRoomView{nullptr};
