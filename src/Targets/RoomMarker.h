#pragma once
// Marks a room's default shooting spot; visible only while editing.
#include "Platform/Component.h"

class RoomMarker : public Component {
public:
    void Awake() override;
};
