#pragma once
// The in-game debug console: commands registered by name with a help text and a fixed number of
// integer arguments, a command line that runs them, the console's own output lines and its popup.
// A desktop front end draws the popup (output, command line) from this state; "help" is built in.
#include "Platform/Sdk/SdkCallLog.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class DebugConsole {
public:
    static constexpr const char* Service = "console";
    static constexpr std::size_t OutputCapacity = 500;

    using Handler = std::function<void(const std::vector<int>& args)>;
    struct Command {
        std::string Name;
        std::string Help;
        int ArgCount = 0;
        Handler Run;
    };

    static void RegisterCommand(const std::string& name, const std::string& help, std::function<void()> run);
    static void RegisterCommand(const std::string& name, const std::string& help,
                                std::function<void(int)> run);
    static void RegisterCommand(const std::string& name, const std::string& help,
                                std::function<void(int, int)> run);
    static void RegisterCommand(const std::string& name, const std::string& help, int argCount, Handler run);
    static void UnregisterCommand(const std::string& name);

    // "name 1 -2": runs the command when the name is known and exactly its number of integer
    // arguments follows; otherwise writes why to the output. True when the command ran.
    static bool Execute(std::string_view line);
    // Told of every line executed (the replay recorder: a cheat typed in a session plays back).
    static void SetExecuteObserver(std::function<void(std::string_view line)> observer);

    static std::vector<Command> Commands(); // in registration order
    static bool HasCommand(std::string_view name);

    static void ShowPopup();
    static void HidePopup();
    static void TogglePopup();
    static bool IsPopupShown();

    static std::vector<std::string> Output(); // the newest OutputCapacity lines
    static const SdkCallLog& Calls();
    static void Reset(); // no commands, no output, popup hidden
};
