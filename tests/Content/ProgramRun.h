#pragma once
// Runs the game programs the way a designer or the build does and keeps what they print.
#include <cstdio>
#include <filesystem>
#include <string>

struct ProgramResult {
    int ExitCode = -1;
    std::string Output; // stdout and stderr together
};

inline ProgramResult RunProgram(const std::string& program, const std::string& arguments) {
    ProgramResult r;
    const std::string command =
        "'" + (std::filesystem::path(KICKRANGE_BINARY_DIR) / "src" / "App" / program).string() + "' " +
        arguments + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        r.Output.append(buffer, n);
    const int status = ::pclose(p);
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::filesystem::path DataDir() {
    return std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data";
}

// A game started in the background, for tests that signal it while it plays: `command` runs in a
// shell with its output in `output`; the pid is the command's own (the shell execs it).
#include <chrono>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

inline pid_t StartInBackground(const std::string& command, const std::filesystem::path& output) {
    const std::string line = "exec " + command + " >'" + output.string() + "' 2>&1";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Polls `done` for up to `seconds`; a test that waits for a program must not hang the run.
inline bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The exit status as a shell shows it (128 + a signal that ended it); -1 when it had not ended
// within `seconds` (it is then killed).
inline int WaitForExit(pid_t pid, double seconds) {
    int status = 0;
    if (!WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#include <fstream>
#include <optional>
#include <sstream>

inline std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::optional<std::filesystem::path> FileStartingWith(const std::filesystem::path& folder,
                                                             const std::string& prefix) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().filename().string().starts_with(prefix)) return e.path();
    return std::nullopt;
}

// A fresh folder with a "save" folder in it for one test case, removed afterwards.
struct ScratchFolder {
    std::filesystem::path Path;
    explicit ScratchFolder(const std::string& name)
        : Path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path / "save");
    }
    ~ScratchFolder() { std::filesystem::remove_all(Path); }
};
