// On the phone the CPU and the GPU see each other's writes only through the host's cache operations.
#include <gmock/gmock.h>

#include "tests/system/fake_driver.h"
#include "tests/system/fresh_process.h"
#include "tests/system/known_clip.h"

using testing::ElementsAre;

namespace {

// At 1280x720, by size.
const std::map<uint32_t, std::string> BUFFER_KINDS = {
    {1296 * 736, "input"}, {1288 * 728, "output"}, {160 * 90 * 2, "sad"}, {59648, "vectors"}, {29824, "weights"},
};

// Feeds four frames and then `last`, and returns that call's launches, waits and cache operations in order. A buffer
// must not change after it was synchronised for the GPU.
std::vector<std::string> Trace(const Clip& clip, const Bytes& last)
{
    CameraHost host(SMALL);
    EXPECT_EQ(host.Init(), FRC_OK);
    // CameraHost::Play expects output from the fifth call on, so the traced call is the first to
    // deliver any.
    for (int n = 0; n < 4; ++n) host.Feed(clip.Frame(n));

    std::mutex mutex;
    std::map<const HostHeap::Block*, uint32_t> sumWhenSynced;
    host.heap.onSync = [&](const HostHeap::Block& block, HostHeap::Sync sync) {
        // Buffers are told apart by size alone. For a size that is not in the table at() throws,
        // so an unknown buffer cannot slip into the trace unnamed.
        g_driver.Record((sync == HostHeap::AFTER_WRITE ? "wrote " : "read ") + BUFFER_KINDS.at(block.size));
        const std::lock_guard lock(mutex);
        // A buffer that is synchronised again replaces its sum, so the last synchronisation is the
        // one compared.
        if (sync == HostHeap::AFTER_WRITE) sumWhenSynced[&block] = Checksum(block.data, block.size);
    };
    // Drops what the start-up and the first four frames recorded.
    g_driver.TakeCalls();
    EXPECT_EQ(host.Feed(last), FRC_OK);
    for (const auto& [block, sum] : sumWhenSynced) EXPECT_EQ(Checksum(block->data, block->size), sum);

    std::vector<std::string> trace;
    for (const std::string& call : g_driver.TakeCalls()) {
        // Launches are recorded under their kernel's name and stay. Of the driver's own functions
        // only clFinish stays, since it is what the CPU's reads have to wait for.
        if (call.rfind("cl", 0) != 0 || call == "clFinish") trace.push_back(call);
    }
    return trace;
}

// The trace with each run of equal entries counted.
std::string Condensed(const std::vector<std::string>& trace)
{
    std::string text;
    for (auto run = trace.begin(); run != trace.end();) {
        const auto end = std::find_if(run, trace.end(), [&](const std::string& entry) { return entry != *run; });
        // "read sad", "read sad", "clFinish" becomes "read sad x2, clFinish, ". The comma after
        // the last run is why the expected pieces below end in one and can simply be joined.
        text += *run + (end - run > 1 ? " x" + std::to_string(end - run) : "") + ", ";
        run = end;
    }
    return text;
}

// The clFinish stands between the launch that computes the sums and the CPU's reads of them; the
// weights and vectors are written after those reads.
const std::string MAPS =
    "wrote input x2, clFinish, read sad x4, wrote weights x3, wrote vectors x6, wrote weights x3, ";
const std::string CROPS = "clFinish, read output, clFinish, read output, clFinish, read output, ";

}  // namespace

FRESH_TEST(CacheSync, AFlushSynchronisesEachBufferBetweenItsWriterAndItsReader)
{
    // An empty last frame is the flush. Its order is fixed, so the whole trace is compared.
    const std::string frame = "blendCellNewOut, blendCellOri, fuzzyFinal, ";
    EXPECT_EQ(Condensed(Trace(KNOWN_CLIP, {})),
              "computeOutDoorSadSumAndNullSad, " + MAPS + frame + frame + frame + CROPS);
}

FRESH_TEST(CacheSync, AFrameWithNoBlockFallingBackMakesNoCrossfade)
{
    const Clip steady{SMALL, {2, -1}};
    const std::string frame = "blendCellNewOut, fuzzyFinal, ";
    EXPECT_EQ(Condensed(Trace(steady, {})), "computeOutDoorSadSumAndNullSad, " + MAPS + frame + frame + frame + CROPS);
}

FRESH_TEST(CacheSync, TheFallbackCopyIsSynchronisedAsTheCpusWrite)
{
    // No launch makes the frames here. The CPU writes the three outputs, and they are synchronised
    // as its writes before the crops read them.
    const Clip strobe{SMALL, {}, 0, 0, 200};
    EXPECT_EQ(Condensed(Trace(strobe, {})), "computeNullSadNew, " + MAPS + "wrote output x3, " + CROPS);
}

FRESH_TEST(CacheSync, AGraphRunKeepsThatOrderWithinEachFrame)
{
    std::map<std::string, int> seen;
    bool gpuIsBusy = false;
    for (const std::string& entry : Trace(KNOWN_CLIP, KNOWN_CLIP.Frame(4))) {
        // Counts this entry too, so at the second blendCellNewOut it is 2.
        const int nth = ++seen[entry];
        if (entry == "blendCellNewOut") {
            EXPECT_EQ(seen["wrote input"], 2);
            // Each frame needs two vector and two weight buffers: the third blend may start only
            // after six of both, which are also the totals checked at the end.
            EXPECT_GE(std::min(seen["wrote vectors"], seen["wrote weights"]), 2 * nth);
        }
        EXPECT_FALSE(entry == "read sad" && seen["clFinish"] == 0);
        // The output may be read only when all three frames were launched and a clFinish has
        // followed the latest fuzzyFinal.
        EXPECT_FALSE(entry == "read output" && (gpuIsBusy || seen["fuzzyFinal"] < 3));
        // True from a fuzzyFinal to the next clFinish, whatever comes between. It is updated after
        // the checks, so they see the state before this entry.
        gpuIsBusy = entry != "clFinish" && (gpuIsBusy || entry == "fuzzyFinal");
    }
    EXPECT_THAT((std::vector{seen["read sad"], seen["wrote vectors"], seen["wrote weights"], seen["read output"]}),
                ElementsAre(4, 6, 6, 3));
}
