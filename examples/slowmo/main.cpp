// slowmo [--verbose] IN OUT: 4x slow motion from Y4M to Y4M. "-" is standard input or output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "examples/slowmo/slow_motion.h"
#include "examples/slowmo/y4m.h"

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

[[noreturn]] void ThrowErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// The file's descriptor is never a standard one, so it outlasts their redirection. Nothing is truncated.
File Open(const std::string& path, bool forWriting)
{
    const int standard = forWriting ? STDOUT_FILENO : STDIN_FILENO;
    const int opened = path == "-" ? standard : open(path.c_str(), forWriting ? O_WRONLY | O_CREAT : O_RDONLY, 0666);
    if (opened < 0) ThrowErrno("cannot open " + path);
    File file(fdopen(fcntl(opened, F_DUPFD_CLOEXEC, STDERR_FILENO + 1), forWriting ? "wb" : "rb"), fclose);
    if (!file) ThrowErrno("cannot open " + path);
    if (path != "-") close(opened);
    return file;
}

File OpenOutput(const std::string& path, FILE* input)
{
    File output = Open(path, true);
    struct stat in, out;
    if (fstat(fileno(input), &in) != 0 || fstat(fileno(output.get()), &out) != 0) ThrowErrno("cannot open " + path);
    // A socket's two directions are separate streams.
    if (in.st_dev == out.st_dev && in.st_ino == out.st_ino && !S_ISSOCK(out.st_mode)) {
        throw std::runtime_error("the output is the input");
    }
    if (path != "-" && S_ISREG(out.st_mode) && ftruncate(fileno(output.get()), 0) != 0) {
        ThrowErrno("cannot write the output");
    }
    return output;
}

// The library prints its cost lines to standard output.
void RedirectCostLines(bool verbose)
{
    const int target = verbose ? STDERR_FILENO : open("/dev/null", O_WRONLY);
    if (target < 0 || dup2(target, STDOUT_FILENO) < 0) ThrowErrno("cannot redirect standard output");
    if (verbose) setvbuf(stdout, nullptr, _IOLBF, 0);
}

// On a terminal, one line that is rewritten for each frame and gone before the last message.
class Progress {
public:
    explicit Progress(bool verbose) : mLive(!verbose && isatty(STDERR_FILENO)) {}
    ~Progress() { Show(""); }

    void Show(const std::string& text) const
    {
        if (mLive) fprintf(stderr, "\033[K%s\r", text.c_str());
    }

    std::string Describe(const SlowMotion& stream) const
    {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
        char text[128];
        snprintf(text, sizeof text, "%zu frames in, %zu out, %.1f s, %.1f frames/s out", stream.FramesIn(),
                 stream.FramesOut(), seconds, stream.FramesOut() / seconds);
        return text;
    }

private:
    const bool mLive;
    const std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
};

// Takes damage for the end of the input, and leaves it in `damage` to be thrown once the whole frames are through.
bool ReadWholeFrame(Y4mReader& reader, Nv12Frame& frame, std::exception_ptr& damage)
{
    try {
        return reader.Read(frame);
    } catch (const std::runtime_error&) {
        damage = std::current_exception();
        return false;
    }
}

// Returns the summary.
std::string Convert(const std::string& inputPath, const std::string& outputPath, bool verbose)
{
    const File input = Open(inputPath, false);
    Y4mReader reader(input.get());
    CheckFrameSize(reader.Header());
    Nv12Frame frame;
    if (!reader.Read(frame)) throw std::runtime_error("the input has no frames");

    File output = OpenOutput(outputPath, input.get());
    RedirectCostLines(verbose);
    Y4mWriter writer(output.get(), reader.Header());
    SlowMotion stream(reader.Header(), writer);
    const Progress progress(verbose);
    std::exception_ptr damage;
    do {
        stream.Add(frame);
        progress.Show(progress.Describe(stream));
    } while (ReadWholeFrame(reader, frame, damage));
    stream.Finish();

    if (fclose(output.release()) != 0) ThrowErrno("cannot write the output");
    if (damage) std::rethrow_exception(damage);
    return progress.Describe(stream);
}

int Report(int status, const char* message)
{
    fprintf(stderr, "slowmo: %s\n", message);
    return status;
}

}  // namespace

int main(int argc, char** argv)
try {
    std::vector<std::string> paths(argv + 1, argv + argc);
    const auto flag = std::find(paths.begin(), paths.end(), "--verbose");
    const bool verbose = flag != paths.end();
    if (verbose) paths.erase(flag);
    const auto isOption = [](const std::string& word) { return word.rfind("--", 0) == 0; };
    if (paths.size() != 2 || std::any_of(paths.begin(), paths.end(), isOption)) {
        return Report(2, "usage: slowmo [--verbose] IN.y4m OUT.y4m (\"-\" is standard input or output)");
    }

    signal(SIGPIPE, SIG_IGN);  // a reader that has gone is a failed write like any other
    return Report(0, Convert(paths[0], paths[1], verbose).c_str());
} catch (const std::exception& failure) {
    return Report(1, failure.what());
}
