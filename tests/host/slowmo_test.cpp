/*
 * Runs the slowmo command through a shell and judges the video it leaves and the text it logs.
 * Clip takes every fourth picture of a synthetic pan as input, so Frame can also compute the true
 * picture for the times in between, and n frames in should give 4n - 3 out. The fixture makes a
 * folder per test; Run fills it and starts the command, and the checks then read its files.
 */
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using testing::HasSubstr;
using testing::MatchesRegex;

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;
// sizeof counts the terminator, which stands in for the newline after the marker: 6 + 1382400 =
// 1382406 bytes.
constexpr size_t FRAME_BYTES = sizeof "FRAME" + WIDTH * HEIGHT * 3 / 2;
const std::string HEADER = "YUV4MPEG2 W1280 H720 F30000:1001 Ip A1:1 C420mpeg2 XCOLORRANGE=LIMITED\n";

// A pattern that pans two pixels for each output frame, in one colour.
std::string Frame(int time)
{
    std::string frame = "FRAME\n";
    int columns[WIDTH];
    // Row and column parts are simply added, so the columns are worked out once. They span at most
    // 70 either way and the rows 98 to 158, so the sum stays within 28 to 228 and needs no clamp.
    for (int x = 0; x < WIDTH; ++x) columns[x] = 40 * sin((x - 2 * time) / 9.0) + 30 * sin((x - 2 * time) / 23.0);
    for (int y = 0; y < HEIGHT; ++y) {
        const int row = 128 + 30 * sin(y / 7.0);
        for (const int column : columns) frame += static_cast<char>(row + column);
    }
    return frame.append(WIDTH * HEIGHT / 4, 100).append(WIDTH * HEIGHT / 4, 120);
}

std::string Clip(int frames, const std::string& header = HEADER)
{
    std::string clip = header;
    for (int n = 0; n < frames; ++n) clip += Frame(4 * n);
    return clip;
}

double MeanDifference(const std::string& a, const std::string& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]));
    return sum / a.size();
}

// Input frames come through exactly. A new frame must be within 1 of the truth; its neighbours differ from it by 4.
void ExpectFrames(const std::string& video, int count, const std::string& header = HEADER)
{
    ASSERT_EQ(video.size(), header.size() + count * FRAME_BYTES);
    EXPECT_EQ(video.substr(0, header.size()), header);
    for (int time = 0; time < count; ++time) {
        const std::string frame = video.substr(header.size() + time * FRAME_BYTES, FRAME_BYTES);
        EXPECT_LE(MeanDifference(frame, Frame(time)), time % 4 == 0 ? 0 : 1) << "frame " << time;
    }
}

class Slowmo : public testing::Test {
protected:
    // mkdtemp replaces the X's in mFolder itself, so the path is usable only from here on.
    void SetUp() override { ASSERT_TRUE(mkdtemp(mFolder.data())); }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    // Runs a shell command beside the files "in" and "out"; its messages go to "log". Returns the exit status.
    int Run(const std::string& command, const std::string& input)
    {
        // These streams are temporaries that close at their semicolons, so the files are complete
        // before the shell starts.
        std::ofstream(mFolder + "/in") << input;
        std::ofstream(mFolder + "/out") << OLD_OUTPUT;
        std::ofstream(mFolder + "/script") << "slowmo() { '" SLOWMO "' \"$@\"; }\n" << command;
        // pipefail lets a failing slowmo show through a pipeline whose last command succeeds.
        return WEXITSTATUS(system(("cd '" + mFolder + "' && bash -o pipefail script 2>log").c_str()));
    }

    std::string Read(const std::string& name) const
    {
        std::ostringstream text;
        text << std::ifstream(mFolder + "/" + name).rdbuf();
        return text.str();
    }

    void ExpectOneLine(const std::string& text) const
    {
        // The pattern has to match the whole log, so a second line fails. `text` is part of the
        // pattern, so regex characters in it act as such.
        EXPECT_THAT(Read("log"), MatchesRegex("slowmo: [^\n]*" + text + "[^\n]*\n"));
    }

    static constexpr const char* OLD_OUTPUT = "an earlier result";
    std::string mFolder = testing::TempDir() + "slowmo-XXXXXX";
};

}  // namespace

TEST_F(Slowmo, PutsThreeFramesIntoEveryInterval)
{
    // The first case leaves 9 MB in "out" beforehand, more than one frame needs, so the size check
    // shows that the old tail is gone.
    const struct {
        const char* command;
        std::string header;
        int in, out;
    } cases[] = {
        {"truncate -s 9M out; slowmo in out", "YUV4MPEG2 H720 W1280 C420\n", 1, 1},
        {"slowmo in out", "YUV4MPEG2 W1280 H720 C420jpeg\n", 2, 5},
        {"slowmo in /dev/stdout >out", "YUV4MPEG2 W1280 H720 C420paldv\n", 3, 9},
        {"cat in | slowmo - - | cat >out", HEADER, 5, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Run(c.command, Clip(c.in, c.header)), 0);
        ExpectFrames(Read("out"), c.out, c.header);
        ExpectOneLine(std::to_string(c.in) + " frames in, " + std::to_string(c.out) + " out");
    }
}

TEST_F(Slowmo, VerboseShowsTheCostLinesBesideTheVideo)
{
    EXPECT_EQ(Run("slowmo --verbose in - >out", Clip(2)), 0);
    ExpectFrames(Read("out"), 5);
    EXPECT_THAT(Read("log"), HasSubstr("=== cost:"));
}

TEST_F(Slowmo, ARefusalTouchesNeitherFile)
{
    // Cases without a command of their own run "slowmo in out". The width 4294968576 is 2^32 +
    // 1280, which would pass for 1280 if cut to 32 bits.
    const struct {
        std::string input;
        const char* message;
        const char* command = "slowmo in out";
    } cases[] = {
        {"", "empty"},
        {"RIFF", "not Y4M"},
        {HEADER, "no frames"},
        {"YUV4MPEG2 W1280\n", "no size"},
        {"YUV4MPEG2 W640 H480\n", "unsupported size 640x480"},
        {"YUV4MPEG2 W4294968576 H720\n", "unsupported size"},
        {"YUV4MPEG2 W1280 H720 C420p10\n", "unsupported format C420p10"},
        {"YUV4MPEG2 X" + std::string(5000, 'x'), "too long"},
        {"", "cannot open absent", "slowmo absent out"},
        {"", "usage", "slowmo in --fast"},
        {Clip(1), "output is the input", "ln in link; slowmo in link"},
        {Clip(1), "output is the input", "slowmo - in <in"},
        {Clip(1), "output is the input", "slowmo in - >>in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        EXPECT_NE(Run(c.command, c.input), 0);
        ExpectOneLine(c.message);
        // Compared inside EXPECT_TRUE, as EXPECT_EQ would print megabytes of video on a failure.
        EXPECT_TRUE(Read("in") == c.input);
        EXPECT_TRUE(Read("out") == OLD_OUTPUT);
    }
}

TEST_F(Slowmo, AFailureKeepsTheFinishedFrames)
{
    // Whole input frames before the damage count as usual: three give 9. In the last case head
    // takes the header and two frames' worth of bytes and quits, so a later write by slowmo fails
    // and two output frames remain.
    const struct {
        std::string input, command;
        const char* message;
        int kept;
    } cases[] = {
        {Clip(3) + Frame(12).substr(0, FRAME_BYTES - 1), "slowmo in out", "truncated", 9},
        {Clip(1) + "FRA", "slowmo in out", "truncated", 1},
        {Clip(2) + "FRAMES\n", "slowmo in out", "damaged", 5},
        {Clip(2), "slowmo in - | head -c " + std::to_string(Clip(2).size()) + " >out", "cannot write", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(Run(c.command, c.input), 1);
        ExpectOneLine(c.message);
        ExpectFrames(Read("out"), c.kept);
    }
}

TEST_F(Slowmo, ReportsALibraryErrorAfterTheLibrarysOwnLog)
{
    // The variable points at the test folder for this one call. The library may log lines of its
    // own, but slowmo's message has to come last.
    EXPECT_EQ(Run("VORLANE_ROOT=$PWD slowmo in out", Clip(1)), 1);
    EXPECT_THAT(Read("log"), MatchesRegex("(QK_VORLANE [^\n]*\n)*slowmo: algoInit failed with code -997\n"));
}
