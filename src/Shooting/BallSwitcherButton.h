#pragma once
// One button of the ball switcher: the type's icon and its count ("∞" while unlimited), a
// background while it is the selected type; a tap selects the type when the player may shoot it.
#include "Core/BallDefinition.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Text.h"

#include <string>

class BallSwitcherPanel;

class GameManager;

class BallSwitcherButton : public Component {
public:
    Handle<Button> myButton;
    Handle<Text> ballCount;
    Handle<GameObject> selectionBackground;
    Handle<Image> ballIcon;

    // The count as the button shows it.
    static std::string CountText(int count);

    void SetBallType(const BallDefinition& definition, int id);
    void OnClick();

    int Id() const { return id; }
    int Count() const { return count; }
    bool Selected() const { return selected; }
    const BallDefinition* Definition() const { return hasDefinition ? &definition : nullptr; }

    void Awake() override;
    void Update() override;
    static void Fields(FieldList<BallSwitcherButton>& f);

private:
    void Refresh(int newCount, bool newSelected, bool newUsable);
    // A tap could change the selection: the type has balls and no other type is made unlimited for
    // the moment (the game kicks that one whatever is picked).
    static bool Usable(const GameManager& gm, int id);

    BallSwitcherPanel* parentPanel = nullptr;
    BallDefinition definition;
    bool hasDefinition = false;
    int id = -1;
    int count = -1;
    bool selected = false;
    bool usable = false;
};
