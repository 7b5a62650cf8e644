/*
 * Turns a typed line of text into a call of a registered handler and keeps a bounded history of
 * what was printed. Registration with zero, one or two integers is wrapped into one handler form
 * taking a vector, stored in a list searched by name. Execute splits the line, looks up the first
 * word, checks the count of the arguments and parses them before the handler runs. Commands,
 * output, popup flag and call log are shared by the whole process and nothing here locks them, so
 * callers must not use them from several threads at once.
 */
#include "Platform/Sdk/DebugConsole.h"

#include "Platform/Log.h"

#include <charconv>
#include <exception>
#include <fmt/format.h>

namespace {
std::vector<DebugConsole::Command> commands;
std::deque<std::string> output;
bool popupShown = false;
SdkCallLog calls(DebugConsole::Service);

// Lines come in one at a time, so dropping a single oldest line is enough to get back to the
// capacity.
void Print(std::string line) {
    output.push_back(std::move(line));
    if (output.size() > DebugConsole::OutputCapacity) output.pop_front();
}

void PrintError(std::string line) {
    // Logged before the line is moved into the output; after the move its text is gone.
    Log::Warning("Console: {}", line);
    Print(std::move(line));
}

// The words are views into the given line, which must outlive them. Runs of blanks count as one
// separator: "  add  2 " gives "add" and "2".
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool ParseInt(std::string_view word, int& value) {
    // std::from_chars takes a minus sign but no plus, so "+5" is cut to "5" first.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up: "12x" stops at the x and fails, as does a number too large
    // for an int.
    return ec == std::errc() && end == word.data() + word.size() && !word.empty();
}

// The pointer goes into the vector, so registering or unregistering a command can invalidate it.
DebugConsole::Command* Find(std::string_view name) {
    for (auto& c : commands)
        if (c.Name == name) return &c;
    return nullptr;
}

void PrintHelp() {
    Print("Commands:");
    Print("  help - Lists the commands");
    for (const auto& c : commands)
        Print(fmt::format("  {} - {}", c.Name, c.Help));
}
} // namespace

void DebugConsole::RegisterCommand(const std::string& name, const std::string& help,
                                   std::function<void()> run) {
    RegisterCommand(name, help, 0, [run = std::move(run)](const std::vector<int>&) { run(); });
}

void DebugConsole::RegisterCommand(const std::string& name, const std::string& help,
                                   std::function<void(int)> run) {
    // Indexing without a check relies on Execute, which refuses a line whose argument count
    // differs from the registered one.
    RegisterCommand(name, help, 1, [run = std::move(run)](const std::vector<int>& a) { run(a[0]); });
}

void DebugConsole::RegisterCommand(const std::string& name, const std::string& help,
                                   std::function<void(int, int)> run) {
    RegisterCommand(name, help, 2, [run = std::move(run)](const std::vector<int>& a) { run(a[0], a[1]); });
}

void DebugConsole::RegisterCommand(const std::string& name, const std::string& help, int argCount,
                                   Handler run) {
    calls.Record("RegisterCommand", {{"name", name}, {"help", help}, {"argCount", argCount}});
    // Execute compares a single word, so a name with a blank could never match, and it answers
    // "help" before looking in the list.
    if (name.empty() || name.find_first_of(" \t") != std::string::npos || name == "help" || argCount < 0 ||
        !run) {
        Log::Error(
            "Console: cannot register command '{}' (empty, with spaces, reserved, or without a handler)",
            name);
        return;
    }
    if (Command* existing = Find(name)) {
        Log::Warning("Console: command '{}' registered again; the new one replaces it", name);
        *existing = Command{name, help, argCount, std::move(run)};
        return;
    }
    commands.push_back({name, help, argCount, std::move(run)});
}

void DebugConsole::UnregisterCommand(const std::string& name) {
    calls.Record("UnregisterCommand", {{"name", name}});
    std::erase_if(commands, [&](const Command& c) { return c.Name == name; });
}

namespace {
std::function<void(std::string_view)> executeObserver;
}

void DebugConsole::SetExecuteObserver(std::function<void(std::string_view line)> observer) {
    executeObserver = std::move(observer);
}

// True only for help or a handler that returned normally. Blank and unknown lines still reach the
// call log and the observer.
bool DebugConsole::Execute(std::string_view line) {
    calls.Record("Execute", {{"line", std::string(line)}});
    if (executeObserver) executeObserver(line);
    auto words = Words(line);
    if (words.empty()) return false;
    Print(fmt::format("> {}", fmt::join(words, " ")));
    if (words[0] == "help") {
        PrintHelp();
        return true;
    }
    Command* command = Find(words[0]);
    if (!command) {
        PrintError(fmt::format("Unknown command '{}'. Type help for the list of commands.", words[0]));
        return false;
    }
    // The command word is not an argument: "add 2 3" has three words and gives 2.
    int given = static_cast<int>(words.size()) - 1;
    if (given != command->ArgCount) {
        PrintError(fmt::format("{} takes {} integer argument(s), got {}. {}: {}", command->Name,
                               command->ArgCount, given, command->Name, command->Help));
        return false;
    }
    // All arguments are parsed before the handler starts, so one bad word means nothing runs.
    std::vector<int> args(static_cast<std::size_t>(given));
    for (int i = 0; i < given; ++i)
        if (!ParseInt(words[static_cast<std::size_t>(i) + 1], args[static_cast<std::size_t>(i)])) {
            PrintError(fmt::format("{}: argument {} '{}' is not an integer", command->Name, i + 1,
                                   words[static_cast<std::size_t>(i) + 1]));
            return false;
        }
    // Copied: the command may register or unregister commands while it runs.
    Handler run = command->Run;
    std::string name = command->Name;
    try {
        run(args);
    } catch (const std::exception& e) {
        PrintError(fmt::format("{} failed: {}", name, e.what()));
        return false;
    }
    Log::Info("Console: ran {}", fmt::join(words, " "));
    return true;
}

std::vector<DebugConsole::Command> DebugConsole::Commands() {
    return commands;
}
bool DebugConsole::HasCommand(std::string_view name) {
    return Find(name) != nullptr;
}

void DebugConsole::ShowPopup() {
    calls.Record("ShowPopup");
    popupShown = true;
}

void DebugConsole::HidePopup() {
    calls.Record("HidePopup");
    popupShown = false;
}

void DebugConsole::TogglePopup() {
    calls.Record("TogglePopup");
    popupShown = !popupShown;
}

bool DebugConsole::IsPopupShown() {
    return popupShown;
}
std::vector<std::string> DebugConsole::Output() {
    return {output.begin(), output.end()};
}
const SdkCallLog& DebugConsole::Calls() {
    return calls;
}

// A command may call this while it runs, since Execute works on its own copies of the handler and
// name by then.
void DebugConsole::Reset() {
    commands.clear();
    output.clear();
    popupShown = false;
    calls.Clear();
}
