/*
 * Replays a backend's held-back events through its own LogEvent, catching exceptions one event at
 * a time.
 */
#include "Analytics/AnalyticsBackend.h"

#include "Platform/Log.h"

void AnalyticsBackend::DispatchBuffered(EventBuffer& buffer, std::string_view service) {
    if (buffer.empty()) return;
    // Moved out first, so an event that LogEvent buffers again can't alter the list being walked.
    EventBuffer buffered = std::move(buffer);
    buffer.clear();
    Log::Info("Dispatching {} analytics event(s) that were buffered while initializing {} backend...",
              buffered.size(), service);
    for (const auto& [type, data] : buffered) {
        try {
            LogEvent(type, data);
        } catch (const std::exception& e) {
            Log::Warning("Analytics backend {} failed to log an event: {}\n", Name(), e.what());
        }
    }
}
