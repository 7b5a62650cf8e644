#pragma once
// The one error a broken stage script produces: what went wrong, in which file, on which line.
#include <exception>
#include <stdexcept>
#include <string>

class ParsingException : public std::runtime_error {
public:
    // The message becomes: message + "\nFile: " + file + "\nLine " + (lineIndex + 1) + ": " + line.
    ParsingException(const std::string& message, std::string file, int lineIndex, std::string line,
                     std::exception_ptr innerException = nullptr);

    const std::string& FileName() const { return fileName; }
    const std::string& LineContent() const { return lineContent; }
    int LineNumber() const { return lineNumber; } // one-based
    std::exception_ptr InnerException() const { return innerException; }

private:
    std::string fileName;
    std::string lineContent;
    int lineNumber;
    std::exception_ptr innerException;
};
