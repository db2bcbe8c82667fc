/*
 * Measures how much two frames differ cell by cell and keeps a smoothed total from which it
 * decides whether to raise a flag. CSadNew launches the indoor or outdoor kernel and returns at
 * once; CCheckInterpStatusNew later waits, totals a map and updates the running value.
 * ComputSadSum gets such a total on the CPU alone, without the queue.
 */
#include "frcAlgorithm/engineering/null_sad.h"

#include <numeric>

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/engineering/block_means.h"
#include "frcAlgorithm/engineering/gpu_context.h"

namespace {

constexpr int32_t RUNNING_SAD_LIMIT = 1125000;
constexpr int32_t LARGE_RUNNING_SAD_LIMIT = 2531250;
constexpr int32_t HIST_DIFF_LIMIT = 50000;

template <int SIDE>
int SumOfMeanDifferences(const Matrix<uint8_t>& a, const Matrix<uint8_t>& b, Point<int> cells)
{
    int sum = 0;
    for (int y = 0; y < cells.y; ++y) {
        // Lives across the groups, so that a last group shifted back over cells already counted
        // adds only its new ones: if 10 cells end with a group at 6, it adds just 8 and 9.
        int x = 0;
        simd::ForEachGroup<QUAD>(cells.x, [&](int left) {
            const simd::I32x4 difference =
                CellSums<SIDE>(a.ReadOnly(), {left, y}) - CellSums<SIDE>(b.ReadOnly(), {left, y});
            // Differences of opposite sign within a cell have already cancelled here. The division
            // truncates for each cell: with SIDE 8, sums that differ by 100 add 100 / 64 = 1.
            for (; x < left + QUAD; ++x) sum += std::abs(difference[x - left]) / (SIDE * SIDE);
        });
    }
    return sum;
}

}  // namespace

cl_int ComputeNullSadGPU(const CLAddr* planesA, const CLAddr* planesB, const CLAddr& sadSumOut,
                         const CLAddr& nullSadOut, int width, int height)
{
    return pCtxVorlane->computeNullSAD->commit(planesA[0].mem, planesA[1].mem, planesA[2].mem, planesB[0].mem,
                                               planesB[1].mem, planesB[2].mem, width, height, sadSumOut.mem,
                                               nullSadOut.mem);
}

cl_int ComputeOutDoorNullSadGPU(const CLAddr* planesA, const CLAddr* planesB, const CLAddr& sadSumOut,
                                const CLAddr& nullSadOut, int width, int height)
{
    // Arguments go by position, and this kernel takes the size after the two maps, where the
    // indoor one takes it before them.
    return pCtxVorlane->computeOutDoorNullSAD->commit(planesA[0].mem, planesA[1].mem, planesA[2].mem, planesB[0].mem,
                                                      planesB[1].mem, planesB[2].mem, sadSumOut.mem, nullSadOut.mem,
                                                      width, height);
}

int ComputSadSum::Run() const
{
    const CostTimer timer("COMPUTSADSUM_");
    *sum = 4 * SumOfMeanDifferences<CELL_SIDE>(A.Y, B.Y, cells) +
           2 * SumOfMeanDifferences<CHROMA_CELL_SIDE>(A.U, B.U, cells) +
           2 * SumOfMeanDifferences<CHROMA_CELL_SIDE>(A.V, B.V, cells);
    return FRC_OK;
}

bool UpdateInterpStatus(const uint16_t* map, int count, int histDiff, bool large, int32_t& running)
{
    // A new total counts one eighth: 800000 with a total of 1600000 becomes 200000 + 700000 =
    // 900000. This runs whatever histDiff is, so a repeated call for the same map counts it twice.
    // The unsigned start value makes the sum 32 bits wide.
    running = static_cast<int32_t>(std::accumulate(map, map + count, uint32_t{0}) / 8) + 7 * running / 8;
    return running > (large ? LARGE_RUNNING_SAD_LIMIT : RUNNING_SAD_LIMIT) && histDiff > HIST_DIFF_LIMIT;
}

int CSadNew::Process()
{
    const Stopwatch watch;
    const SadParams& p = mParams;
    const auto launch = p.indoor ? ComputeNullSadGPU : ComputeOutDoorNullSadGPU;
    if (launch(p.planesA, p.planesB, *p.sadSumOut, *p.nullSadOut, p.size.x, p.size.y) != CL_SUCCESS) {
        return FRC_ERR_GPU_COMMIT;
    }
    LogAndPrintCost("CLAMPANDSADNEW_", watch.Milliseconds());
    return CAlgoBaseImpl::Process();
}

int CCheckInterpStatusNew::Process()
{
    const InterpStatusParams& p = mParams;
    // The kernel must have finished before the cache is synced, and the sync must precede the
    // first read of the map. On failure the running value and the flag stay as they were.
    if (const int failure = WaitForGpu()) return failure;
    SyncCache(p.map, CACHE_SYNC_AFTER_GPU_WRITE);
    if (UpdateInterpStatus(p.map, p.width * p.height, *p.histDiff, p.large != 0, *p.running)) *p.flag = 1;
    return CAlgoBaseImpl::Process();
}
