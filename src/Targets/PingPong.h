#pragma once
// Swings its object back and forth along the world x axis.
#include "Platform/Component.h"
#include "Platform/Fields.h"

class PingPong : public Component {
public:
    float pozicija = 1; // swing length
    float ofset = 0;    // x offset
    float speed = 1;
    bool reverse = false;
    float xPos = 0; // the last swing value

    static void Fields(FieldList<PingPong>& f) {
        f.Add("pozicija", &PingPong::pozicija)
            .Add("ofset", &PingPong::ofset)
            .Add("speed", &PingPong::speed)
            .Add("reverse", &PingPong::reverse);
    }

    void Update() override;
};
