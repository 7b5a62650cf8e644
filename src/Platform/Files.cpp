#include "Platform/Files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::optional<fs::path> overridePath;
Files::WriteFault writeFault;
Files::WriteDone afterWrite;

fs::path DefaultDataPath() {
    if (const char* d = std::getenv("KICKRANGE_SAVE_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "kickrange";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/kickrange";
    return fs::current_path() / "kickrange-data";
}
} // namespace

fs::path Files::PersistentDataPath() {
    fs::path p = overridePath ? *overridePath : DefaultDataPath();
    std::error_code ec;
    fs::create_directories(p, ec);
    return p;
}

const fs::path& Files::PersistentDataFolder() {
    thread_local fs::path folder;
    thread_local std::string from, now; // what the folder was worked out from, and is now
    now.clear();
    if (overridePath) {
        now = overridePath->native();
    } else {
        now += '\0'; // no chosen folder: the environment decides
        for (const char* name : {"KICKRANGE_SAVE_DIR", "XDG_DATA_HOME", "HOME"}) {
            if (const char* v = std::getenv(name)) now += v;
            now += '\0';
        }
    }
    if (folder.empty() || now != from) {
        from = now;
        folder = PersistentDataPath();
    }
    return folder;
}

void Files::SetPersistentDataPath(fs::path path) {
    overridePath = std::move(path);
}

void Files::SetWriteFault(WriteFault fault) {
    writeFault = std::move(fault);
}

void Files::SetAfterWrite(WriteDone done) {
    afterWrite = std::move(done);
}

std::optional<std::string> Files::ReadAllText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

bool Files::WriteAllTextAtomic(const fs::path& path, std::string_view text, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // The folder and ".<name>.XXXXXX" beside the file, on the stack: saving should not allocate
    // (the background writer's thread included). A longer path could not be opened anyway.
    const std::string& full = path.native();
    if (full.size() + 16 > PATH_MAX) return fail("the path is too long: " + full);
    char dir[PATH_MAX], tmpl[PATH_MAX];
    const size_t slash = full.rfind('/');
    if (slash == std::string::npos) {
        std::snprintf(dir, sizeof dir, ".");
        std::snprintf(tmpl, sizeof tmpl, "./.%s.XXXXXX", full.c_str());
    } else {
        const int folder = static_cast<int>(slash == 0 ? 1 : slash);
        std::snprintf(dir, sizeof dir, "%.*s", folder, full.c_str());
        std::snprintf(tmpl, sizeof tmpl, "%.*s.%s.XXXXXX", static_cast<int>(slash + 1), full.c_str(),
                      full.c_str() + slash + 1);
    }
    int fd = ::mkstemp(tmpl);
    if (fd < 0)
        return fail(std::string("cannot create a temporary file in ") + dir + ": " + std::strerror(errno));
    auto cleanup = [&] { ::unlink(tmpl); };
    if (writeFault && writeFault(path)) {
        ::close(fd);
        cleanup();
        return fail("No space left on device (injected)");
    }
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string why = std::strerror(errno);
            ::close(fd);
            cleanup();
            return fail("cannot write " + path.string() + ": " + why);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        std::string why = std::strerror(errno);
        ::close(fd);
        cleanup();
        return fail("cannot flush " + path.string() + ": " + why);
    }
    ::fchmod(fd, 0644);
    if (::close(fd) != 0) {
        cleanup();
        return fail("cannot close " + path.string());
    }
    if (::rename(tmpl, path.c_str()) != 0) {
        std::string why = std::strerror(errno);
        cleanup();
        return fail("cannot replace " + path.string() + ": " + why);
    }
    // Make the rename itself durable.
    int dfd = ::open(dir, O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    if (afterWrite) afterWrite(path);
    return true;
}

LineWriter::LineWriter(const fs::path& path, bool append) {
    file = std::fopen(path.c_str(), append ? "ab" : "wb");
}
LineWriter::~LineWriter() {
    Close();
}
LineWriter::LineWriter(LineWriter&& o) noexcept : file(o.file) {
    o.file = nullptr;
}
LineWriter& LineWriter::operator=(LineWriter&& o) noexcept {
    if (this != &o) {
        Close();
        file = o.file;
        o.file = nullptr;
    }
    return *this;
}
bool LineWriter::WriteLine(std::string_view line) {
    if (!file) return false;
    return std::fwrite(line.data(), 1, line.size(), file) == line.size() && std::fputc('\n', file) != EOF;
}
void LineWriter::Flush() {
    if (file) std::fflush(file);
}
void LineWriter::Close() {
    if (file) std::fclose(file);
    file = nullptr;
}
