#include "Platform/LogFile.h"

#include "Platform/Log.h"

#include <fstream>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {
LogFile::FreeSpaceProbe freeSpaceProbe;

// Free space is asked again after this much was written (one ask per line would cost a system call).
constexpr std::uintmax_t SpaceCheckBytes = 64u << 10;

std::optional<std::uintmax_t> FreeSpace(const fs::path& folder) {
    if (freeSpaceProbe) return freeSpaceProbe(folder);
    std::error_code ec;
    const fs::space_info info = fs::space(folder, ec);
    if (ec) return std::nullopt;
    return info.available;
}

// Cuts a last line without its line break (a crash or a full disk mid-line) off the file, so the
// next line starts on a line of its own. Returns the file's size afterwards.
std::uintmax_t RepairCutOffLine(const fs::path& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size == 0) return 0;
    std::ifstream in(path, std::ios::binary);
    constexpr std::uintmax_t Chunk = 4096;
    std::string buffer;
    for (std::uintmax_t end = size; end > 0;) {
        const std::uintmax_t start = end > Chunk ? end - Chunk : 0;
        buffer.resize(static_cast<std::size_t>(end - start));
        in.seekg(static_cast<std::streamoff>(start));
        if (!in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) return size;
        const std::size_t lastBreak = buffer.rfind('\n');
        if (lastBreak != std::string::npos) {
            const std::uintmax_t keep = start + lastBreak + 1;
            if (keep == size) return size;
            fs::resize_file(path, keep, ec);
            if (ec) return size;
            Log::Warning("{} ended in a cut-off line; removed it before appending", path.string());
            return keep;
        }
        end = start;
    }
    fs::resize_file(path, 0, ec); // one cut-off line and nothing else
    return ec ? size : 0;
}
} // namespace

void LogFile::SetFreeSpaceProbe(FreeSpaceProbe probe) {
    freeSpaceProbe = std::move(probe);
}

fs::path LogFile::PreviousPath(const fs::path& p) {
    return p.string() + ".1";
}

LogFile::LogFile(fs::path p, std::string h, std::uintmax_t max)
    : path(std::move(p)), header(std::move(h)), maxBytes(max) {}

LogFile::~LogFile() {
    Close();
}

LogFile::LogFile(LogFile&& o) noexcept {
    *this = std::move(o);
}

LogFile& LogFile::operator=(LogFile&& o) noexcept {
    if (this != &o) {
        Close();
        path = std::move(o.path);
        header = std::move(o.header);
        maxBytes = o.maxBytes;
        file = std::exchange(o.file, nullptr);
        size = o.size;
        sinceSpaceCheck = o.sinceSpaceCheck;
        warned = o.warned;
    }
    return *this;
}

void LogFile::Failed(const std::string& why) {
    if (!warned)
        Log::Warning("Cannot write to {} ({}); its lines are dropped until it works again", path.string(),
                     why);
    warned = true;
    Close(); // the next line opens the file again and repairs what this write cut off
}

bool LogFile::RoomOnDisk(std::size_t bytes) {
    if (sinceSpaceCheck > 0 && sinceSpaceCheck + bytes < SpaceCheckBytes) {
        sinceSpaceCheck += bytes;
        return true;
    }
    const std::optional<std::uintmax_t> free = FreeSpace(path.parent_path());
    if (free && *free < ReservedBytes + bytes) {
        if (!warned)
            Log::Warning(
                "Only {} bytes free on the disk of {}; log lines are dropped so that saves still fit", *free,
                path.string());
        warned = true;
        sinceSpaceCheck = 0; // ask again at the next line
        return false;
    }
    sinceSpaceCheck = bytes + 1;
    return true;
}

bool LogFile::Open() {
    if (file) return true;
    if (path.empty()) return false;
    size = RepairCutOffLine(path);
    file = std::fopen(path.c_str(), "ab");
    if (!file) {
        Failed("cannot open it");
        return false;
    }
    if (size == 0 && !header.empty() && !WriteRaw(header)) return false;
    return true;
}

bool LogFile::Rotate() {
    Close();
    std::error_code ec;
    fs::rename(path, PreviousPath(path), ec); // replaces the one before
    if (ec) {
        // Cannot keep it: start over rather than grow without bound.
        fs::remove(path, ec);
    }
    return Open();
}

bool LogFile::WriteRaw(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fputc('\n', file) == EOF) {
        Failed("the write failed");
        return false;
    }
    size += text.size() + 1;
    return true;
}

bool LogFile::WriteLine(std::string_view line) {
    if (!RoomOnDisk(line.size() + 1)) return false;
    if (!Open()) return false;
    if (size > 0 && size + line.size() + 1 > maxBytes && !Rotate()) return false;
    if (!WriteRaw(line)) return false;
    warned = false;
    return true;
}

void LogFile::Flush() {
    if (file && std::fflush(file) != 0) Failed("the write failed");
}

void LogFile::Close() {
    if (file) std::fclose(file);
    file = nullptr;
}
