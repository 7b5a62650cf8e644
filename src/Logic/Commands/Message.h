#pragma once
// "Message TEXT": shows the text on the message panel and keeps the script waiting until the player
// closes it.
#include "Logic/ASeqenceElement.h"

#include <string>
#include <vector>

class Message : public ASeqenceElement {
public:
    Message(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
            std::vector<std::string_view>& lines, int& pos, int baseIndent);

    std::string ToString() const override { return "Message (" + Text + ")"; }
    const char* ClassName() const override { return "Message"; }
    void ReportFields(IFieldSink& sink) const override { sink.Text("Text", Text); }

    std::string Text; // as written, trailing spaces included

protected:
    void InternalStart() override;
    void InternalUpdate() override;
    bool InternalIsDone() const override { return done; }
    ::Outcome InternalOutcome() const override { return ::Outcome::Neutral; }

private:
    bool shown = false; // the panel took the message
    bool done = false;
};
