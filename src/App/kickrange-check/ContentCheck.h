#pragma once
// The content check of a whole data folder: loads every scene and template as the game does, parses
// every stage script in full against the room that plays it, and looks for what only shows in play:
// names a script uses that its room lacks, tags and layers the components look for that the
// templates do not carry, textures that are not there.
#include <filesystem>
#include <string>
#include <vector>

struct ContentFinding {
    std::string File;   // as a designer opens it: the data folder joined with the relative path
    int Line = 0;       // scripts: the line from 1; 0 when the finding is not about a line
    std::string Object; // scenes and templates: the object path; may be empty
    std::string Field;  // scenes and templates: the field or key; may be empty
    std::string Message;

    // "FILE:LINE: error: ..." for scripts, "FILE: object 'A/B': field 'f': error: ..." otherwise.
    std::string Text() const;
};

struct ContentReport {
    std::vector<ContentFinding> Findings;
    int Scenes = 0, Templates = 0, Scripts = 0, Rooms = 0;

    bool Ok() const { return Findings.empty(); }
};

class ContentCheck {
public:
    ContentCheck() = delete;

    // Reads the folder through the game's own loaders; the folder becomes the process's data folder.
    static ContentReport Run(const std::filesystem::path& dataDir);
};
