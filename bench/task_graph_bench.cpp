#include <benchmark/benchmark.h>

#include "frcAlgorithm/dag/running_queue.h"
#include "tests/support/layered_graph.h"

static void Schedule66EmptyNodes(benchmark::State& state)
{
    LayeredGraph graph(5, 13);
    CRunningQueue::GetSingleton().Start(WORKER_THREAD_NUM);
    while (state.KeepRunning()) graph.Run();
    CRunningQueue::GetSingleton().Stop();
}
BENCHMARK(Schedule66EmptyNodes)->UseRealTime()->Unit(benchmark::kMillisecond);
