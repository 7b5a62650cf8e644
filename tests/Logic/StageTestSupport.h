#pragma once
// Small helpers for writing stage scripts in tests and playing their sequences frame by frame.
#include "Logic/ASeqenceElement.h"

#include <initializer_list>
#include <string>

// One script line per argument, joined with "\n" (TABs written as \t in the literals).
inline std::string Script(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\n";
    return text;
}

inline void RunFrames(ASeqenceElement& element, int frames) {
    for (int i = 0; i < frames; ++i)
        element.Update();
}

// Updates until the element is done; returns the number of updates, or -1 after `limit` of them.
inline int FramesUntilDone(ASeqenceElement& element, int limit = 1000) {
    for (int frame = 1; frame <= limit; ++frame) {
        element.Update();
        if (element.IsDone()) return frame;
    }
    return -1;
}
