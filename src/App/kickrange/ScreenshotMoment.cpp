/*
 * Decides after a frame whether a picture is to be taken and under which file name. Check asks
 * Holds whether the moment is on screen, counts the consecutive frames it has lasted on one stage,
 * and gives out a name when the count is reached. It expects one call per frame, since the flight
 * time is measured in calls.
 */
#include "ScreenshotMoment.h"

#include "Core/GameManager.h"
#include "GameUI/DynamicUI.h"
#include "Platform/Scene.h"
#include "Shooting/BallProjectile.h"
#include "Shop/ShopContainer.h"

#include <fmt/format.h>

#include <vector>

std::optional<ScreenshotMoment::Kind> ScreenshotMoment::Parse(std::string_view name) {
    if (name == "ball-flying") return Kind::BallFlying;
    if (name == "shop") return Kind::Shop;
    if (name == "shop-item") return Kind::ShopItem;
    return std::nullopt;
}

std::string_view ScreenshotMoment::Describe(Kind kind) {
    switch (kind) {
    case Kind::BallFlying:
        return "a ball in flight";
    case Kind::Shop:
        return "the shop";
    case Kind::ShopItem:
        return "a shop item's details";
    }
    return {};
}

// perStage reads this->file because the parameter of the same name has been moved from; it relies
// on file being declared before perStage.
ScreenshotMoment::ScreenshotMoment(Kind kind, std::string file)
    : kind(kind), file(std::move(file)), perStage(this->file.find(StagePlaceholder) != std::string::npos) {}

bool ScreenshotMoment::Holds(Scene& scene, int& stage) const {
    GameManager* game = GameManager::Existing();
    if (!game) return false;
    stage = game->StageID();
    switch (kind) {
    case Kind::BallFlying: {
        if (!game->StageActive() || game->ShoppingMode()) return false;
        std::vector<BallProjectile*> balls;
        scene.FindAll(balls);
        for (BallProjectile* ball : balls)
            if (ball->IsFlying()) return true;
        return false;
    }
    case Kind::Shop:
        return game->ShoppingMode() && game->CameraAttached();
    case Kind::ShopItem: {
        if (!game->ShoppingMode() || !game->shop) return false;
        DynamicUI* details = game->shop->itemDetails.Get();
        return details && details->IsShown() && !details->IsAnimating();
    }
    }
    return false;
}

std::string ScreenshotMoment::FileFor(int stage) const {
    if (!perStage) return file;
    std::string name = file;
    // Replaces each placeholder: for stage 3, shot-{stage}.png becomes shot-03.png. The digits
    // hold no placeholder, so the search ends.
    for (size_t at; (at = name.find(StagePlaceholder)) != std::string::npos;)
        name.replace(at, StagePlaceholder.size(), fmt::format("{:02}", stage));
    return name;
}

std::string ScreenshotMoment::Check(Scene& scene) {
    if (complete) return {};
    int stage = -1;
    if (!Holds(scene, stage)) {
        framesHeld = 0;
        return {};
    }
    if (stage != heldStage) {
        heldStage = stage;
        framesHeld = 0;
    }
    // A flight is counted from its first frame; the shop moments are taken as soon as they hold.
    const int needed = kind == Kind::BallFlying ? FlightFrames : 1;
    // The count runs on past the needed frames: on a stage already taken, a ball still flying at
    // frame 16 gets this far and is stopped by the insert below.
    if (++framesHeld < needed) return {};
    if (!perStage) {
        complete = true;
        ++saved;
        return file;
    }
    if (!taken.insert(stage).second) return {};
    ++saved;
    if (GameManager* game = GameManager::Existing(); game && taken.size() >= game->Rooms().size())
        complete = true;
    return FileFor(stage);
}
