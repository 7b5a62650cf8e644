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
    const std::string command = "'" + (std::filesystem::path(KICKRANGE_BINARY_DIR) / "src" / "App" / program).string() +
                                "' " + arguments + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.Output.append(buffer, n);
    const int status = ::pclose(p);
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::filesystem::path DataDir() { return std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data"; }
