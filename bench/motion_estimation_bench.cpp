#include <benchmark/benchmark.h>

#include "tests/support/estimator_rig.h"

// Every other pair runs backward in time, so the history is never a free answer.
static void EstimateMotion(benchmark::State& state, Point<int> size, bool wide)
{
    EstimatorRig rig(size, wide);
    for (const int n : {0, 1}) rig.Load(n, Clip{size, {9, -5}, 40, 6}.Frame(n));
    for (int older = 0; state.KeepRunning(); older = 1 - older) rig.Estimate(older);
}
BENCHMARK_CAPTURE(EstimateMotion, 720, Point<int>{1280, 720}, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EstimateMotion, 1088, Point<int>{1920, 1088}, true)->Unit(benchmark::kMillisecond);
