#include "Platform/SaveWriter.h"

#include "Platform/Files.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace {
struct FileState {
    std::optional<std::string> waiting; // the newest text not yet being written
    bool writing = false;
    std::string lastError; // of the last finished write; empty when it went through
};

class Worker {
public:
    ~Worker() { Stop(); }

    void Start() {
        std::lock_guard lock(mutex);
        if (thread.joinable()) return;
        stopping = false;
        thread = std::thread([this] { Run(); });
    }

    // Waits for the queue, then ends the thread.
    void Stop() {
        Flush();
        {
            std::lock_guard lock(mutex);
            if (!thread.joinable()) return;
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    bool Queue(const std::filesystem::path& path, std::string text, std::string* error) {
        bool ok = true;
        {
            std::lock_guard lock(mutex);
            FileState& f = files[path];
            if (!f.lastError.empty()) {
                ok = false;
                if (error) *error = f.lastError;
                f.lastError.clear(); // reported once; the next write may go through
            }
            f.waiting = std::move(text); // merges into any write still waiting
        }
        wake.notify_all();
        return ok;
    }

    void Flush() {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] {
            for (auto& [path, f] : files)
                if (f.waiting || f.writing) return !thread.joinable(); // nothing will write it
            return true;
        });
    }

    bool Running() {
        std::lock_guard lock(mutex);
        return thread.joinable();
    }

private:
    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            auto next = files.end();
            for (auto it = files.begin(); it != files.end(); ++it)
                if (it->second.waiting && !it->second.writing) {
                    next = it;
                    break;
                }
            if (next == files.end()) {
                if (stopping) return;
                wake.wait(lock);
                continue;
            }
            FileState& f = next->second;
            std::string text = std::move(*f.waiting);
            f.waiting.reset();
            f.writing = true;
            const std::filesystem::path path = next->first;
            lock.unlock();
            std::string why;
            const bool ok = Files::WriteAllTextAtomic(path, text, &why);
            lock.lock();
            f.writing = false;
            f.lastError = ok ? std::string() : (why.empty() ? std::string("the write failed") : why);
            done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, done;
    std::map<std::filesystem::path, FileState> files;
    std::thread thread;
    bool stopping = false;
};

Worker& TheWorker() {
    static Worker worker; // its destructor waits for the last write at exit
    return worker;
}
} // namespace

void SaveWriter::SetBackground(bool on) {
    if (on)
        TheWorker().Start();
    else
        TheWorker().Stop();
}

bool SaveWriter::Background() {
    return TheWorker().Running();
}

bool SaveWriter::Write(const std::filesystem::path& path, std::string text, std::string* error) {
    Worker& w = TheWorker();
    if (!w.Running()) return Files::WriteAllTextAtomic(path, text, error);
    return w.Queue(path, std::move(text), error);
}

void SaveWriter::Flush() {
    TheWorker().Flush();
}
