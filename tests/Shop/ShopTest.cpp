// The shop as the player meets it: the shipped shop room placed in a small game scene, entered
// through the manager, played with pointer taps on the boxes (picked by the shop's ray) and on the
// details panel's and the bar's buttons.
#include "Core/GameTestScene.h"

#include "GameUI/Announcer.h"
#include "GameUI/BackToMapButton.h"
#include "GameUI/ComboDisplay.h"
#include "GameUI/DynamicUI.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Log.h"
#include "Platform/Render/TextMesh.h"
#include "Platform/SaveWriter.h"
#include "Platform/SceneLoader.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Shop/ShopBox.h"
#include "Shop/ShopContainer.h"
#include "Shop/ShopTaskbar.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
class Shop : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // The shipped templates and sounds beside the test's own stage scripts.
        const fs::path data = fs::path(KICKRANGE_SOURCE_DIR) / "data";
        for (const char* folder : {"templates", "sounds", "textures", "models"})
            fs::create_directory_symlink(data / folder, dir / folder);
    }

    // The scene with the shipped shop room, a stage running and `dukats` in the account.
    void Start(GameMode mode, int dukats) {
        // Stored ahead of Build, so an account loaded from then on already finds this count for
        // ball type 1.
        UserData::SetInt("account.balls_1", storedBombs);
        // The hook runs inside Build, which is why shop can be checked straight after it. Model,
        // price and description are filled in before the room is loaded, so the boxes never meet
        // half-described ball types.
        afterManager = [this](Scene& s) {
            const char* models[3] = {"ball-model-regular", "ball-model-bomb", "ball-model-electro"};
            const int prices[3] = {10, 50, 80};
            for (size_t t = 0; t < 3; ++t) {
                gm->ballTypes[t].Model = Assets::Template(models[t]);
                gm->ballTypes[t].Price = prices[t];
                gm->ballTypes[t].Description = gm->ballTypes[t].Name + " description";
            }
            Json doc = {{"name", "test"},
                        {"objects", Json::array({{{"template", "shop-room"}, {"position", {-200, 0, 0}}}})}};
            SceneLoader::LoadJson(s, doc, "shop test");
            shop = s.FindFirst<ShopContainer>(true);
            gm->shop = shop;
        };
        Build(mode, {mode == GameMode::Survival ? Scripts::Survival : Scripts::TwoTargets,
                     mode == GameMode::Survival ? Scripts::Survival : Scripts::TwoTargets});
        // A failed ASSERT returns from Start alone, not from the calling test, and bar then stays
        // null.
        ASSERT_NE(shop, nullptr);
        ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }), 0);
        // A delay far longer than any test runs keeps further spawns out of the way.
        gm->SetSpawnDelay(1e9f);
        // (A campaign scene started without the map's launch empties the account first.)
        AccountManager::SetDukats(dukats);
        bar = gm->GetGameComponent<ShopTaskbar>();
    }
    // Waiting out the flight matters to the callers: OnScreen projects through the camera as it
    // stands, so a point taken during the movement would miss its box.
    void Enter() {
        gm->GoToShop();
        Frames(6); // the camera's 0.6 s flight, the bar's slide
    }

    // The cast turns a negative index into a huge one, so at() throws for it just as it does for
    // an index past the end.
    ShopBox* Box(int i) const { return shop->Boxes().at(static_cast<size_t>(i)); }
    Vec2 OnScreen(Vec3 world) const {
        const Vec3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    void Tap(Vec2 at) {
        engine->GetInput().ScriptTap(0, at);
        Frames(4); // the camera's 0.3 s move and the panel's show
    }
    void TapBox(int i) { Tap(OnScreen(Box(i)->ballAttachmentPoint->transform().Position())); }
    // Taps the middle of the button's screen rectangle: with X 100 and width 40 the tap lands at
    // 120. Going through the input means that a disabled button can be seen to do nothing, which
    // calling its handler would not show.
    void Press(Button* button) {
        ASSERT_NE(button, nullptr);
        const ScreenRect r = button->GetComponent<RectTransform>()->GetScreenRect();
        Tap({r.X + r.Width / 2, r.Y + r.Height / 2});
    }
    Vec2 Background() const {
        return {engine->GetInput().ScreenWidth() * 0.5f, engine->GetInput().ScreenHeight() * 0.85f};
    }
    bool DetailsShown() const { return shop->itemDetails->IsShown(); }
    bool LockShown(int i) const { return Box(i)->lockModel->ActiveSelf(); }
    // The pointers lead into `sent` itself, in recorded order, so fetch the list again after any
    // step that may add events.
    std::vector<const RecordingBackend::Sent*> Sent(VAEv type) const {
        std::vector<const RecordingBackend::Sent*> out;
        for (auto& e : sent)
            if (e.Type == type) out.push_back(&e);
        return out;
    }
    // Reads the file and not the store in memory, so a match proves that the value was saved. A
    // missing file gives empty text, and parsing that throws.
    static Json StoredData(const fs::path& folder) {
        std::ifstream in(folder / "player-data.json");
        std::stringstream s;
        s << in.rdbuf();
        return Json::parse(s.str());
    }

    ShopContainer* shop = nullptr;
    ShopTaskbar* bar = nullptr;
    int storedBombs = 0;
};
} // namespace

// There are three ball types but four boxes, so box 3 is the one left without a ball.
TEST_F(Shop, ExtraBoxesShowTheDummyUnderAPadlockWithoutPriceAndKeepTheDetailsHidden) {
    LogCapture log;
    Start(GameMode::Survival, 500);
    EXPECT_TRUE(log.Contains("Shop container found 4 item box(es)."));
    ASSERT_EQ(shop->Boxes().size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Box(i)->ID, i);
    const char* prices[3] = {"10", "50", "80"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Compares addresses: the box must refer to the manager's own entry, not to a copy of it.
        EXPECT_EQ(Box(i)->CurrentBall(), &gm->ballTypes[static_cast<size_t>(i)]);
        EXPECT_TRUE(Box(i)->priceText->gameObject()->ActiveSelf());
        EXPECT_EQ(Box(i)->priceText->GetText(), prices[i]);
        EXPECT_FALSE(LockShown(i));
    }
    EXPECT_FALSE(Box(3)->HasBall());
    EXPECT_FALSE(Box(3)->CanBeBought());
    EXPECT_TRUE(LockShown(3));
    EXPECT_FALSE(Box(3)->priceText->gameObject()->ActiveSelf());
    ASSERT_NE(Box(3)->CurrentDisplayModel(), nullptr);
    EXPECT_EQ(Box(3)->CurrentDisplayModel()->transform().Parent(), &Box(3)->ballAttachmentPoint->transform());
    EXPECT_EQ(Box(3)->CurrentDisplayModel()->Name(), Box(3)->dummyBall->Name());

    Enter();
    TapBox(3);
    EXPECT_EQ(shop->SelectedBox(), Box(3));
    Frames(2);
    EXPECT_LT(glm::length(camera->transform()->Position() - Box(3)->cameraMount->transform().Position()),
              1e-3f);
    EXPECT_FALSE(shop->itemDetails->IsVisible());
    // With the details hidden a tap on the background (the wall above the stand) goes back.
    Tap(Background());
    EXPECT_EQ(shop->SelectedBox(), nullptr);
    Frames(2);
    EXPECT_LT(glm::length(camera->transform()->Position() - shop->cameraMount->transform().Position()),
              1e-3f);
}

TEST_F(Shop, TheRegularBallIsLockedInTheCampaignAndForSaleInSurvival) {
    struct Case {
        GameMode Mode;
        bool Locked;
    };
    for (Case c : {Case{GameMode::ScriptedLevels, true}, Case{GameMode::Survival, false}}) {
        SCOPED_TRACE(c.Locked ? "campaign" : "survival");
        // The fixture is already set up when the body begins, so each round tears it down and
        // builds a new one. The framework's own TearDown then closes the last round.
        TearDown();
        SetUp();
        Start(c.Mode, 500);
        Enter();
        EXPECT_EQ(Box(0)->ForceLocked(), c.Locked);
        EXPECT_EQ(LockShown(0), c.Locked);
        TapBox(0);
        ASSERT_EQ(shop->SelectedBox(), Box(0));
        EXPECT_TRUE(DetailsShown());
        EXPECT_EQ(shop->itemName->GetText(), "Ball");
        EXPECT_EQ(shop->itemDescription->GetText(), "Ball description");
        EXPECT_EQ(shop->buyButton->Interactable, !c.Locked);
        const int before = gm->GetBallCount(0);
        shop->OnBuyCurrentItem(); // a locked box sells nothing even when asked directly
        // One regular ball costs 10, so the survival round goes from 500 to 490, while the locked
        // campaign box leaves the balance alone.
        EXPECT_EQ(AccountManager::Dukats(), c.Locked ? 500 : 490);
        EXPECT_EQ(gm->GetBallCount(0), c.Locked ? before : before + 1);
    }
}

TEST_F(Shop, BuyingUntilTheLastAffordableBallDisablesTheButtonRightAfterIt) {
    // 130 dukats at 50 a ball: the first purchase leaves 80, enough for another, and the second
    // leaves 30, which must disable the button.
    Start(GameMode::Survival, 2 * 50 + 30);
    Enter();
    TapBox(1);
    ASSERT_TRUE(DetailsShown());
    Button* buy = shop->buyButton.Get();
    Press(buy);
    EXPECT_TRUE(buy->Interactable);
    Press(buy);
    EXPECT_FALSE(buy->Interactable);
    Press(buy); // a disabled button does nothing
    EXPECT_EQ(AccountManager::Dukats(), 30);
    EXPECT_EQ(gm->GetBallCount(1), 2);
    EXPECT_EQ(shop->BallsPurchased()[1], 2);
    // Paid and added are both on disk at once.
    const Json stored = StoredData(dir);
    EXPECT_EQ(stored["account.dukats"], 30);
    EXPECT_EQ(stored["account.balls_1"], 2);
}

TEST_F(Shop, TapsBehindTheDetailsPanelAreIgnoredAndTheBarsBackButtonReturns) {
    Start(GameMode::Survival, 500);
    Enter();
    // Taken while the camera shows the whole stand. Once a box is selected the camera has moved,
    // and the same ball would project to another point.
    const Vec2 electro = OnScreen(Box(2)->ballAttachmentPoint->transform().Position());
    TapBox(1);
    ASSERT_EQ(shop->SelectedBox(), Box(1));
    ASSERT_TRUE(DetailsShown());
    // With the details shown, neither another box's spot nor the background may change the
    // selection. The background tap does go back when the details are hidden, as for the box
    // without a ball.
    Tap(electro);
    Tap(Background());
    EXPECT_EQ(shop->SelectedBox(), Box(1));
    EXPECT_TRUE(DetailsShown());
    Press(bar->backButton.Get());
    EXPECT_EQ(shop->SelectedBox(), nullptr);
    EXPECT_FALSE(shop->itemDetails->IsVisible());
    // Back in the overview the same spot picks the electro box.
    Tap(electro);
    EXPECT_EQ(shop->SelectedBox(), Box(2));
}

TEST_F(Shop, LeavingAfterTwoPurchasesReportsTheDukatsSpentAndTheCount) {
    Start(GameMode::Survival, 500);
    Enter();
    EXPECT_EQ(Sent(VAEv::StoreEnter).size(), 1u);
    EXPECT_TRUE(bar->Panel()->IsShown());
    TapBox(1);
    Press(shop->buyButton.Get());
    Press(shop->buyButton.Get());
    ASSERT_EQ(AccountManager::Dukats(), 400);

    auto bought = Sent(VAEv::StoreBallBuy);
    ASSERT_EQ(bought.size(), 2u);
    for (auto* e : bought) {
        EXPECT_EQ(*e->Data.Find("DukatsDelta"), AnalyticsValue(-50));
        EXPECT_EQ(*e->Data.Find("BallName"), AnalyticsValue("Bomb"));
    }
    // The first check carries the whole balance (nothing was reported before), the second one price.
    auto resources = GameAnalyticsSdk::Calls().Named("AddResourceEvent");
    ASSERT_EQ(resources.size(), 2u);
    // The balance after the first purchase: 500 - 50 = 450.
    EXPECT_EQ(resources[0].Args["amount"], 450);
    EXPECT_EQ(resources[1].Args["flowType"], "Sink");
    EXPECT_EQ(resources[1].Args["amount"], 50);
    EXPECT_EQ(resources[1].Args["itemType"], "Balls");
    EXPECT_EQ(resources[1].Args["itemId"], "Bomb");

    Press(bar->nextButton.Get());
    EXPECT_FALSE(gm->ShoppingMode());
    auto left = Sent(VAEv::StoreLeave);
    ASSERT_EQ(left.size(), 1u);
    // The sign is the reverse of the purchase events: each of those carries -50, while leaving
    // reports the amount spent as a positive 100.
    EXPECT_EQ(*left[0]->Data.Find("DukatsDelta"), AnalyticsValue(100));
    EXPECT_EQ(*left[0]->Data.Find("BallsPurchased_Type0"), AnalyticsValue(0));
    EXPECT_EQ(*left[0]->Data.Find("BallsPurchased_Type1"), AnalyticsValue(2));
    EXPECT_EQ(*left[0]->Data.Find("BallsPurchased_Type2"), AnalyticsValue(0));
    EXPECT_EQ(shop->SelectedBox(), nullptr);
    Frames(3);
    EXPECT_FALSE(bar->Panel()->IsVisible());
    // The next visit starts its statistics afresh.
    Enter();
    EXPECT_EQ(shop->BallsPurchased()[1], 0);
    // The baseline is taken anew on entry, so the 100 spent on the last visit is not counted
    // again.
    EXPECT_EQ(shop->StartDukats(), 400);
}

TEST_F(Shop, TheShopDrawsAboveTheHUDWhoseComboMeterStepsAsideWhileShopping) {
    Start(GameMode::Survival, 100);
    Json doc = {{"name", "hud"},
                {"objects", Json::array({{{"template", "ui/hud"}}, {{"template", "ui/back-to-map"}}})}};
    SceneLoader::LoadJson(engine->ActiveScene(), doc, "hud test");
    Canvas* hud = engine->ActiveScene().Find("HUD")->GetComponent<Canvas>();
    Canvas* shopUI = shop->GetComponentInChildren<Canvas>(true);
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(shopUI, nullptr);
    EXPECT_GT(shopUI->SortOrder, hud->SortOrder);

    ComboDisplay* meter = engine->ActiveScene().FindFirst<ComboDisplay>();
    ASSERT_NE(meter, nullptr);
    // The mode is set and applied by hand to bring the meter up. Without the visibility check
    // before Enter, a meter that never showed would pass as hidden by the shop.
    gm->ComboMode = ComboMode::On; // a stage that counts combos shows the meter
    meter->ApplyComboMode(gm->ComboMode);
    Frames(3);
    EXPECT_TRUE(meter->Panel()->IsVisible());
    Enter();
    Frames(4);
    EXPECT_TRUE(meter->Panel()->IsHidden()) << "no meter over the boxes and prices";
    CanvasGroup* mapButton = engine->ActiveScene().FindFirst<BackToMapButton>()->GetComponent<CanvasGroup>();
    ASSERT_NE(mapButton, nullptr);
    EXPECT_EQ(mapButton->EffectiveAlpha(), 0.0f) << "the MAP button steps aside for the shop's bar";
    EXPECT_FALSE(mapButton->BlocksTouches);
    Press(bar->nextButton.Get());
    ASSERT_FALSE(gm->ShoppingMode());
    Frames(4);
    EXPECT_TRUE(meter->Panel()->IsVisible()) << "back after the shop";
    EXPECT_EQ(mapButton->EffectiveAlpha(), 1.0f);
    EXPECT_TRUE(mapButton->BlocksTouches);
}

// The stage's last words (its grade, which waited behind the end panel; what was still queued) do not
// follow the player into the shop, where they would stand over the stands; back in play, the
// announcer speaks again.
TEST_F(Shop, AnnouncementsOfTheStageStayOutOfTheShop) {
    Start(GameMode::Survival, 100);
    Json doc = {{"name", "hud"}, {"objects", Json::array({{{"template", "ui/hud"}}})}};
    SceneLoader::LoadJson(engine->ActiveScene(), doc, "hud test");
    Announcer* announcer = Announcer::Instance();
    ASSERT_NE(announcer, nullptr);
    Announcer::Display("PERFECT!", Color{0.4f, 1, 0.5f, 1}, nullptr, 2);
    Frames(6); // it pops in
    ASSERT_NE(announcer->Current(), nullptr);
    Announcer::Display("Bonus!", Color{1, 1, 1, 1}, nullptr, 2);
    Announcer::Display("Well kicked!", Color{1, 1, 1, 1}, nullptr, 2);
    Enter();
    EXPECT_EQ(announcer->Current(), nullptr);
    EXPECT_EQ(announcer->Incoming(), nullptr);
    EXPECT_EQ(announcer->QueueLength(), 0u);
    Press(bar->nextButton.Get());
    ASSERT_FALSE(gm->ShoppingMode());
    Announcer::Display("Go!", Color{1, 1, 1, 1}, nullptr, 2);
    Frames(6);
    ASSERT_NE(announcer->Current(), nullptr);
    EXPECT_EQ(announcer->Current()->Caption, "Go!");
}

TEST_F(Shop, WithoutEnoughDukatsNothingIsPaidAndNothingAdded) {
    Start(GameMode::Survival, 30);
    Enter();
    TapBox(2);
    ASSERT_TRUE(DetailsShown());
    EXPECT_FALSE(shop->buyButton->Interactable);
    // Calls the handler past the disabled button, so the purchase itself has to refuse a price of
    // 80 against 30 dukats.
    shop->OnBuyCurrentItem();
    EXPECT_EQ(AccountManager::Dukats(), 30);
    EXPECT_EQ(gm->GetBallCount(2), 0);
    EXPECT_EQ(shop->BallsPurchased()[2], 0);
    EXPECT_TRUE(Sent(VAEv::StoreBallBuy).empty());
}

TEST_F(Shop, ACampaignPurchaseAddsToTheStoredStockNotToTheFinishedStagesOwn) {
    // Must precede Start, which writes it to the stored data.
    storedBombs = 7;
    Start(GameMode::ScriptedLevels, 500);
    ASSERT_EQ(gm->GetBallCount(1), 0); // the stage's own stock has no bombs
    Enter();
    TapBox(1);
    Press(shop->buyButton.Get());
    // Read from the account and not from gm, whose count is the stage's own stock: 7 stored plus 1
    // bought makes 8.
    EXPECT_EQ(AccountManager::GetBallCount(1), 8);
    EXPECT_EQ(StoredData(dir)["account.balls_1"], 8);
}

// A stock already at the top stays there: the count never wraps round to negative (which lost
// every bomb the player had).
TEST_F(Shop, ABallBoughtOnAFullStoredStockKeepsTheStockAtTheTop) {
    storedBombs = INT_MAX;
    Start(GameMode::ScriptedLevels, 500);
    Enter();
    TapBox(1);
    Press(shop->buyButton.Get());
    EXPECT_EQ(AccountManager::GetBallCount(1), INT_MAX);
    EXPECT_EQ(StoredData(dir)["account.balls_1"], INT_MAX);
}

TEST_F(Shop, TheBarsNextButtonLeavesForTheMapInTheCampaign) {
    Start(GameMode::ScriptedLevels, 500);
    gm->ProgressionScene = "map";
    std::vector<std::string> loads;
    // Replaces the loader after Start has built the scene, so leaving only records the requested
    // name. Comparing the whole list also catches a second load.
    engine->SetSceneLoader([&](Scene&, const std::string& name) { loads.push_back(name); });
    Enter();
    Press(bar->nextButton.Get());
    EXPECT_TRUE(PlayTracking::LeaveViaNext);
    Frames(1);
    EXPECT_EQ(loads, std::vector<std::string>{"map"});
    EXPECT_TRUE(Sent(VAEv::StoreLeave).empty()); // the visit ends with the scene
}

// A purchase killed at any moment leaves the Dukats and the ball both paid or both not: children
// forked from one shop visit buy bombs as fast as they can with saves in the background writer, and
// are killed at random moments; each file left must balance the Dukats paid with the bombs stored.
TEST_F(Shop, AKilledPurchaseNeverLeavesTheDukatsPaidAndTheBallMissing) {
    constexpr int Kills = 300, Price = 50, StartDukats = 1'000'000'000;
    Start(GameMode::Survival, StartDukats);
    Enter();
    TapBox(1);
    ASSERT_TRUE(DetailsShown());
    Log::SetPrinting(false);
    std::mt19937 random(28);
    for (int kill = 0; kill < Kills; ++kill) {
        fs::remove(dir / "player-data.json");
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10); // never outlive a test run that went wrong
            SaveWriter::SetBackground(true);
            shop->OnBuyCurrentItem();
            SaveWriter::Flush(); // a file to look at whenever the kill lands
            if (::write(started[1], "b", 1) != 1) ::_exit(4);
            for (;;)
                shop->OnBuyCurrentItem();
        }
        char c = 0;
        ::close(started[1]);
        ASSERT_EQ(::read(started[0], &c, 1), 1);
        ::close(started[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself";
        const Json stored = StoredData(dir);
        const long long dukats = stored.value("account.dukats", 0LL),
                        bombs = stored.value("account.balls_1", 0LL);
        ASSERT_EQ(dukats + Price * bombs, StartDukats)
            << "kill " << kill << ": " << dukats << " Dukats, " << bombs << " bombs";
    }
}
