/*
 * Starts the worker queue on a single CPU and pushes 2000 graph runs through it, some of them
 * failing, then leaves the workers running when the process ends.
 */
#include "frcAlgorithm/dag/running_queue.h"
#include "tests/support/layered_graph.h"
#include "tests/support/log_capture.h"
#include "tests/system/fake_driver.h"
#include "tests/system/fresh_process.h"

FRESH_TEST(WorkerPool, RunsUnpinnedOnOneCpuAndLetsTheProcessExitWhileRunning)
{
    const LogCapture log;
    ConfineToOneCpu();
    ASSERT_EQ(CRunningQueue::GetSingleton().Start(WORKER_THREAD_NUM), 0);

    LayeredGraph graph(6, 11);
    int ends = 0;
    int run = 0;
    // Runs 0, 10, 20 and so on to 1990 fail here. Those 200 must never reach the last node, which
    // leaves 1800 ends, and the run after each must succeed again.
    graph.nodes[30].work = [&] { return run % 10 == 0; };
    graph.nodes.back().work = [&] { return ++ends, 0; };
    for (run = 0; run < 2000; ++run) ASSERT_EQ(graph.Run(), run % 10 == 0 ? -1 : 0);
    EXPECT_EQ(ends, 1800);
    EXPECT_EQ(log.Count("Error om the ysycall setaffinity :mask = 240"), WORKER_THREAD_NUM);
}
