/*
 * Builds the event for one bought ball, with its name, its negated price and the stock per type.
 */
#include "Analytics/Reports/BallPurchase.h"

#include "Analytics/Reports/ReportFields.h"
#include "Core/GameManager.h"
#include "Storage/AccountManager.h"

BallPurchase::BallPurchase(const GameManager& gm, int typeID) : GenericReport(VAEv::StoreBallBuy) {
    // at() throws for an ID out of range; a negative one turns into a huge index and throws too.
    const BallDefinition& ball = gm.ballTypes.at(static_cast<size_t>(typeID));
    ReportFields::AddHeader(data, gm, false);
    data.Add("DukatsDelta", -ball.Price);
    data.Add("BallName", ball.Name);
    ReportFields::AddBallStock(data, gm);
    data.Add("GameplayTime", gm.TotalGameplayTime());
}
