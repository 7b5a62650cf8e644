#include "Logic/Commands/Message.h"

#include "Core/Util.h"
#include "Logic/IStageContext.h"
#include "Platform/Log.h"

Message::Message(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                 std::vector<std::string_view>& lines, int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    int indent = 0;
    Text = std::string(Util::FindIndents(lines[pos], indent).substr(8)); // after "Message "
    ++pos;
}

void Message::InternalStart() {
    done = false;
    shown = Game().ShowMessage(Text);
    // Nobody can close a message that was never shown, so the script stops here; say why.
    if (!shown) Log::Error("Message command: there is no message panel to show '" + Text + "' on.");
}

void Message::InternalUpdate() {
    if (shown && !done && !Game().IsMessageVisible()) done = true;
}
