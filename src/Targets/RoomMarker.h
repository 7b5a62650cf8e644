#pragma once
// Marks a room's default shooting spot.
#include "Platform/Component.h"

class RoomMarker : public Component {};
