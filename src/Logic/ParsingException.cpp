#include "Logic/ParsingException.h"

// Bases are initialized before members, so the message text is built while file and line still
// hold their values, ahead of the moves.
ParsingException::ParsingException(const std::string& message, std::string file, int lineIndex,
                                   std::string line, std::exception_ptr inner)
    : std::runtime_error(message + "\nFile: " + file + "\nLine " + std::to_string(lineIndex + 1) + ": " +
                         line),
      fileName(std::move(file)), lineContent(std::move(line)), lineNumber(lineIndex + 1),
      innerException(std::move(inner)) {}
