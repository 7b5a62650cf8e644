#pragma once
// Why a stage script cannot be played, as a designer needs it: the file to open, the line to look at
// and what is wrong there. Read from the parser's error, whose innermost part points at the real
// line (the outer parts name the section that holds it).
#include <string>

class ParsingException;

struct StageScriptError {
    std::string File;
    int Line = 0; // one-based
    std::string Message;

    // `file` is the script's path as the scene names it (the parser knows only its short name).
    static StageScriptError From(const ParsingException& e, const std::string& file);
    // "file:line: message"
    std::string Text() const;
};
