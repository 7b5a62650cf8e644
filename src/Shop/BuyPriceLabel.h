#pragma once
// The caption of the shop's buy button: "BUY" and the price of the ball in the box looked at, so the
// player sees what a press costs before pressing.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/UI/Text.h"

#include <string>

class ShopContainer;

class BuyPriceLabel : public Component {
public:
    Handle<Text> caption;
    Handle<ShopContainer> shop; // unset: the scene's shop
    std::string word = "BUY";

    static void Fields(FieldList<BuyPriceLabel>& f);
    void Update() override;

private:
    int shownPrice = -1;
};
