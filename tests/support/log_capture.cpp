/*
 * Gathers what the desktop log sink receives, from any thread. The sink captures nothing, so the
 * lines are global: two captures alive at once would share them, and the first to end would remove
 * the sink for both.
 */
#include "tests/support/log_capture.h"

#include <algorithm>
#include <mutex>

#include "platform/desktop/log_sink.h"
#include "tests/support/failing_new.h"

namespace {

std::mutex g_mutex;
std::vector<LogCapture::Line> g_lines;

}  // namespace

LogCapture::LogCapture()
{
    const std::lock_guard lock(g_mutex);
    g_lines.clear();
    platform::SetLogSink([](int priority, const char* tag, const char* text) {
        // Storing a line allocates, and must not use up a failure that a test has set for the
        // library.
        const NewFailuresPaused paused;
        const std::lock_guard sinkLock(g_mutex);
        g_lines.push_back({priority, tag, text});
    });
}

LogCapture::~LogCapture()
{
    platform::SetLogSink(nullptr);
}

std::vector<LogCapture::Line> LogCapture::Lines() const
{
    const std::lock_guard lock(g_mutex);
    // A copy, so that the caller can read it while other threads go on logging.
    return g_lines;
}

std::string LogCapture::Text(int lowestPriority) const
{
    std::string text;
    for (const Line& line : Lines()) {
        if (line.priority >= lowestPriority) text += line.text + "\n";
    }
    return text;
}

int LogCapture::Count(const std::string& part) const
{
    // Kept in a variable because each call of Lines returns a new vector, and both iterators must
    // come from the same one.
    const std::vector<Line> lines = Lines();
    return std::count_if(lines.begin(), lines.end(), [&](auto& line) { return line.text.find(part) != part.npos; });
}
