/*
 * Drives the scheduler through real worker threads: whole graphs run thousands of times, nodes are
 * made ready from outside at awkward moments, and the pool is stopped, restarted or left without
 * workers. The pool is a singleton, so the fixture starts it before each test and stops it
 * afterwards. Nodes carry their behaviour in a work function, whose non-zero result fails the run.
 * Many tests force an order between threads with atomic flags and use short sleeps just to give a
 * wrong action time to happen.
 */
#include <gmock/gmock.h>
#include <sched.h>

#include <chrono>
#include <ctime>
#include <future>
#include <vector>

#include "frcAlgorithm/dag/running_queue.h"
#include "tests/support/layered_graph.h"
#include "tests/support/log_capture.h"

using namespace std::chrono_literals;

namespace {

struct TaskGraph : testing::Test {
    // The log member is built before this body runs and destroyed after the destructor's body, so
    // it covers the start and stop of the workers.
    TaskGraph() { EXPECT_EQ(pool.Start(WORKER_THREAD_NUM), 0); }
    ~TaskGraph() override { pool.Stop(); }

    const LogCapture log;
    CRunningQueue& pool = CRunningQueue::GetSingleton();
};

}  // namespace

TEST_F(TaskGraph, ThousandsOfRunsEachRunEveryNodeOnceAndInOrder)
{
    LayeredGraph graph(6, 11);
    const int count = static_cast<int>(graph.nodes.size());
    std::map<CAlgoBaseImpl*, int> runs;  // not atomic: the scheduler must order the accesses
    int failing = -1;
    for (int i = 0; i < count; ++i) {
        graph.nodes[i].work = [&, i, node = &graph.nodes[i]] {
            // Each predecessor must have run exactly once by now, which also holds in a failing
            // run.
            for (CAlgoBaseImpl* before : node->GetPreAlgos()) EXPECT_EQ(runs.at(before), 1);
            EXPECT_EQ(++runs.at(node), 1);
            return failing >= 0 && i % 30 == failing ? -1 : 0;
        };
    }
    for (int run = 0; run < 3000; ++run) {
        failing = run % 7 == 3 ? run % 30 : -1;
        // Creates the entries before the workers start. They use at(), which inserts nothing, so
        // the map keeps its structure while threads read it.
        for (TestNode& node : graph.nodes) runs[&node] = 0;
        ASSERT_EQ(graph.Run(), failing < 0 ? 0 : -1) << run;
        // After a failure it is open how many nodes still ran, so the count is checked for good
        // runs alone. That none runs twice is checked inside the node itself.
        for (TestNode& node : graph.nodes) ASSERT_TRUE(failing >= 0 || runs[&node] == 1) << run;
        ASSERT_EQ(graph.nodes.back().GetStatus() == ALGO_STATUS_FINISH, failing < 0);
        if (run % 100 == 0) {
            pool.Stop();
            // The number of workers cycles from 1 to WORKER_THREAD_NUM.
            ASSERT_EQ(pool.Start(1 + run / 100 % WORKER_THREAD_NUM), 0);
        }
    }
}

TEST_F(TaskGraph, ALateOfferDoesNotRunAFailedNodeAgain)
{
    // A slow predecessor offers the ready status just as the failure has put the node back into the wait list.
    struct OfferedLate : TestNode {
        void ResetStatus() override
        {
            TestNode::ResetStatus();
            // Resets before the node has run pass through. Just the first one after its failure
            // makes the offer, and the flag keeps it from repeating.
            if (runs != 1 || offered) return;
            UpdateStatus(ALGO_STATUS_READY);
            offered = true;
            // Holds the window open, so that the other worker can look at the lists while the node
            // stands there as ready.
            std::this_thread::sleep_for(50ms);
        }
        std::atomic<int> runs{0};
        std::atomic<bool> offered{false};
    } failing;
    failing.work = [&] { return ++failing.runs, -1; };

    // This node's worker looks for more work right then.
    LayeredGraph graph(1, 1);
    graph.nodes[0].work = [&] {
        while (!failing.offered) std::this_thread::yield();
        return 0;
    };
    graph.AddStartAlgo(&failing);
    EXPECT_EQ(graph.Run(), -1);
    EXPECT_EQ(failing.runs, 1);
}

TEST_F(TaskGraph, ADirectProcessCallHandsNothingToAWorker)
{
    LayeredGraph chain(1, 1);
    std::atomic<int> endRuns{0};
    chain.nodes[1].work = [&] { return ++endRuns, 0; };
    chain.nodes[0].work = [] { return -1; };
    ASSERT_EQ(chain.Run(), -1);
    EXPECT_THAT(log.Complaints(), testing::HasSubstr("algo->process() ERROR!!! thread["));

    chain.nodes[0].work = nullptr;
    // Called once on what the failed run left behind and once after a reset. Neither call may pass
    // the second node on to a worker.
    chain.nodes[0].Process();
    chain.ResetDag();
    chain.nodes[0].Process();
    // Gives a worker time to pick the node up, if it had been handed over by mistake.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(endRuns, 0);
    // The direct calls must not have spoiled the graph for a regular run.
    EXPECT_EQ(chain.Run(), 0);
    EXPECT_EQ(endRuns, 1);
}

TEST_F(TaskGraph, ANodeThatAnotherThreadMakesReadyWakesAWorker)
{
    // The only running node holds its worker until the offered nodes have run, or for a second; the other workers
    // sleep. First it may make a node ready itself, which it counts on taking next.
    for (const bool isOwnOfferFirst : {false, true}) {
        SCOPED_TRACE(isOwnOfferFirst ? "after a node of the worker's own" : "alone");
        TestNode own;
        TestNode offered;
        std::atomic<int> offeredRuns{0};
        own.work = offered.work = [&] { return ++offeredRuns, 0; };
        const int expectedRuns = isOwnOfferFirst ? 2 : 1;
        LayeredGraph graph(1, 1);
        std::atomic<bool> isRunning{false};
        bool ranAlongside = false;
        graph.nodes[0].work = [&] {
            // The worker would take this node next, but it is held here, so the later offer has to
            // wake enough workers for both nodes.
            if (isOwnOfferFirst) own.ResetStatus(), own.UpdateStatus(ALGO_STATUS_READY);
            isRunning = true;
            // The limit turns a missing wake-up into a failed expectation instead of a hang.
            const auto until = std::chrono::steady_clock::now() + 1s;
            while (offeredRuns < expectedRuns && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            // The comma makes the node succeed in either case; the outcome travels in
            // ranAlongside, which is read after WaitFinish().
            return ranAlongside = offeredRuns == expectedRuns, 0;
        };
        std::this_thread::sleep_for(50ms);  // for the workers to fall asleep
        graph.SubmitDag();
        while (!isRunning) std::this_thread::yield();
        offered.ResetStatus();
        offered.UpdateStatus(ALGO_STATUS_READY);
        EXPECT_EQ(graph.WaitFinish(), 0);
        EXPECT_TRUE(ranAlongside);
        EXPECT_EQ(offered.GetStatus(), ALGO_STATUS_FINISH);
    }
}

TEST_F(TaskGraph, ARunThatFailedEndsWhateverIsMadeReadyAfterwards)
{
    // A node fails, or another thread stops the pool; the node still running then makes a node ready again, which
    // may not start.
    CAlgoStatusMachine& machine = CAlgoStatusMachine::GetSingleton();
    for (const bool isStopped : {false, true}) {
        SCOPED_TRACE(isStopped ? "stopped" : "failed");
        TestNode offered;
        offered.work = [] { return ADD_FAILURE(), 0; };
        LayeredGraph graph(1, 2);
        std::atomic<bool> isRunning{false};
        graph.nodes[0].work = [&] {
            isRunning = true;
            while (machine.HasWaitingAlgos()) std::this_thread::yield();  // until the lists have been emptied
            offered.ResetStatus();
            offered.UpdateStatus(ALGO_STATUS_READY);
            return 0;
        };
        graph.nodes[1].work = [&] { return isStopped ? 0 : -1; };
        graph.SubmitDag();
        while (!isRunning) std::this_thread::yield();
        std::thread stopper([&] {
            if (isStopped) pool.Stop();
        });
        // Waits on a thread of its own, so that a run that does not end can be noticed after ten
        // seconds and ended by hand.
        auto end = std::async(std::launch::async, [&] { return graph.WaitFinish(); });
        const bool hasEnded = end.wait_for(10s) == std::future_status::ready;
        if (!hasEnded) machine.Clear();  // which ends it
        EXPECT_TRUE(hasEnded);
        EXPECT_EQ(end.get(), -1);
        stopper.join();
        // In one round the pool is still running and in the other it was stopped, so both are
        // brought to the same state for the next round.
        pool.Stop();
        ASSERT_EQ(pool.Start(WORKER_THREAD_NUM), 0);
    }
}

TEST_F(TaskGraph, FourPinnedWorkersRunSideBySideAndThenSleep)
{
    LayeredGraph graph(1, WORKER_THREAD_NUM);
    std::atomic<int> arrived{0};
    for (int i = 0; i < WORKER_THREAD_NUM; ++i) {
        graph.nodes[i].work = [&] {
            // No node leaves before all have arrived, so the run can end only if each worker holds
            // one of them at the same time.
            for (++arrived; arrived < WORKER_THREAD_NUM;) std::this_thread::yield();
            cpu_set_t cpus;
            sched_getaffinity(0, sizeof cpus, &cpus);
            const int others = CPU_COUNT(&cpus) - CPU_ISSET(4, &cpus) - CPU_ISSET(5, &cpus) - CPU_ISSET(6, &cpus) -
                               CPU_ISSET(7, &cpus);
            // The mask 240 is 16 + 32 + 64 + 128, the bits of processors 4 to 7. Where the mask
            // appears in the log, other processors are accepted too.
            return others == 0 || log.Count("setaffinity :mask = 240") > 0 ? 0 : -1;
        };
    }
    // A second start of a running pool is refused and must leave the workers usable for the run
    // that follows.
    EXPECT_EQ(pool.Start(WORKER_THREAD_NUM), -1);
    EXPECT_EQ(graph.Run(), 0);

    const clock_t before = clock();
    std::this_thread::sleep_for(200ms);
    // This is the processor time of the whole process. One worker spinning through the 200 ms
    // would use about twice the limit.
    EXPECT_LT(clock() - before, CLOCKS_PER_SEC / 10);
}

TEST_F(TaskGraph, AnUrgentNodeGoesFirst)
{
    pool.Stop();
    // A single worker makes the order definite and lets the nodes append to the string without a
    // lock.
    pool.Start(1);
    LayeredGraph graph(1, 3);
    std::string order;
    for (int i = 0; i < 3; ++i) graph.nodes[i].work = [&, i] { return order += char('a' + i), 0; };
    graph.nodes[2].SetHighPriority(true);
    EXPECT_EQ(graph.Run(), 0);
    EXPECT_EQ(order, "cab");
}

TEST_F(TaskGraph, ARunEndsWithoutNodesAndFailsWithoutWorkers)
{
    EXPECT_EQ(LayeredGraph(0, 1).Run(), 0);
    pool.Stop();
    // Without workers nothing could finish the nodes, so the run has to report failure rather than
    // wait.
    EXPECT_EQ(LayeredGraph(2, 2).Run(), -1);
}

TEST_F(TaskGraph, TheDryRunFindsCyclesAndACutOffEndWithoutDoingWork)
{
    LayeredGraph graph(3, 2);
    for (TestNode& node : graph.nodes) node.work = [] { return ADD_FAILURE(), 0; };
    EXPECT_EQ(graph.CheckDag(), 0);
    // The second check shows that the first leaves the graph in a state that can be checked again.
    EXPECT_EQ(graph.CheckDag(), 0);

    TestNode island;
    // Processed beforehand, so that a status left over from this cannot pass for the end having
    // been reached through the graph.
    island.Process();
    graph.SetEndAlgo(&island);
    EXPECT_EQ(graph.CheckDag(), -1);

    // Restores the proper end, so that the next failure is due to the added edge alone.
    graph.SetEndAlgo(&graph.nodes.back());
    graph.nodes[4].AddNextAlgo(&graph.nodes[2]);
    EXPECT_EQ(graph.CheckDag(), -1);
    EXPECT_EQ(log.Count("]  check DAG Failed!!"), 2);
}
