/*
 * Turns a parsed Stage into JSON and counts its elements. StageJson writes the header values and
 * grades, then hands each sequence root to ElementJson, which recurses through blocks and lets
 * each element report its own fields through a JsonFieldSink. CountElements walks the same roots
 * with a recursion of its own. The stage is only read, and an absent section becomes null in the
 * JSON and zero in the count.
 */
#include "StageReport.h"

#include "Core/Util.h"
#include "JsonFieldSink.h"
#include "Logic/Stage.h"

namespace {
using Json = nlohmann::ordered_json;

Json OptionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

Json GradeJson(const Grade& grade) {
    return Json{{"impossible", grade.Impossible},
                {"ballsGraded", grade.BallsGraded},
                {"balls", grade.Balls},
                {"ballsRelative", grade.BallsRelative},
                {"targetsGraded", grade.TargetsGraded},
                {"targets", grade.Targets},
                {"targetsRelative", grade.TargetsRelative},
                {"pointGraded", grade.PointGraded},
                {"points", grade.Points}};
}

// Counts the element itself plus its whole subtree: a block holding two childless elements gives
// 3. Null gives 0, so callers can pass absent sections unchecked.
int Count(const ASeqenceElement* element) {
    if (!element) return 0;
    int count = 1;
    for (const auto& child : element->Children())
        count += Count(child.get());
    return count;
}
} // namespace

Json StageReport::ElementJson(const ASeqenceElement* element) {
    if (!element) return nullptr;
    Json json{{"element", element->ClassName()},
              {"filter", std::string(Util::EnumName(element->Filter()))},
              {"text", element->ToString()},
              {"fields", Json::object()}};
    // The sink keeps a reference into json, so the fields must be reported before another key is
    // added: ordered_json stores its members in a vector, and adding "children" may move them.
    JsonFieldSink sink(json["fields"]);
    element->ReportFields(sink);
    const auto children = element->Children();
    // Blocks always list their children, even when they have none.
    if (element->IsBlock()) {
        Json list = Json::array();
        for (const auto& child : children)
            list.push_back(ElementJson(child.get()));
        json["children"] = std::move(list);
    }
    return json;
}

Json StageReport::StageJson(const Stage& stage) {
    Json grades = Json::array();
    for (const Grade& grade : stage.Grades)
        grades.push_back(GradeJson(grade));
    Json custom = Json::object();
    // ordered_json keeps insertion order, so the named sequences come out in the order
    // CustomSequences iterates.
    for (const auto& [name, sequence] : stage.CustomSequences)
        custom[name] = ElementJson(sequence.get());

    // The five section keys are written even when the script lacks the section; its value is then
    // null. Floats go through Number so they print in short form.
    return Json{
        {"title", OptionalText(stage.Title)},
        {"message", OptionalText(stage.Message)},
        {"bonusLevel", stage.BonusLevel},
        {"balls", Json::array({stage.Balls[0], stage.Balls[1], stage.Balls[2]})},
        {"windStrength", JsonFieldSink::Number(stage.WindStrength)},
        {"timeLimit", JsonFieldSink::Number(stage.TimeLimit)},
        {"timerMode", std::string(Util::EnumName(stage.TimerMode))},
        {"comboMode", std::string(Util::EnumName(stage.ComboMode))},
        {"scoringEnabled", stage.ScoringEnabled},
        {"announcementsEnabled", stage.AnnouncementsEnabled},
        {"hitBallReward", stage.HitBallReward},
        {"ballTTL", JsonFieldSink::Number(stage.BallTTL)},
        {"grades", std::move(grades)},
        {"sequences", Json{{"setup", ElementJson(stage.SetupSequence.get())},
                           {"firstTime", ElementJson(stage.FirstTimeSequence.get())},
                           {"main", ElementJson(stage.RootSequence.get())},
                           {"win", ElementJson(stage.WinSequence.get())},
                           {"fail", ElementJson(stage.FailSequence.get())}}},
        {"customSequences", std::move(custom)},
    };
}

int StageReport::CountElements(const Stage& stage) {
    int count = Count(stage.SetupSequence.get()) + Count(stage.FirstTimeSequence.get()) +
                Count(stage.RootSequence.get()) + Count(stage.WinSequence.get()) +
                Count(stage.FailSequence.get());
    for (const auto& [name, sequence] : stage.CustomSequences)
        count += Count(sequence.get());
    return count;
}
