/*
 * Keeps the buy button's caption in step with the selected box by polling the shop every frame and
 * rewriting the text only when the price changes.
 */
#include "Shop/BuyPriceLabel.h"

#include "Core/BallDefinition.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Scene.h"
#include "Shop/ShopBox.h"
#include "Shop/ShopContainer.h"

#include <fmt/format.h>

KR_COMPONENT(BuyPriceLabel);

void BuyPriceLabel::Fields(FieldList<BuyPriceLabel>& f) {
    f.Add("caption", &BuyPriceLabel::caption)
        .Add("shop", &BuyPriceLabel::shop)
        .Add("word", &BuyPriceLabel::word);
}

void BuyPriceLabel::Update() {
    if (!shop) shop.Reset(GetScene()->FindFirst<ShopContainer>(true));
    const ShopBox* box = shop ? shop->SelectedBox() : nullptr;
    const BallDefinition* ball = box ? box->CurrentBall() : nullptr;
    // No ball counts as -1, which keeps it apart from a free one: a price of 0 still gets its
    // number.
    const int price = ball ? ball->Price : -1;
    if (price == shownPrice || !caption) return;
    shownPrice = price;
    caption->SetText(price >= 0 ? fmt::format("{}  {}", word, price) : word);
}
