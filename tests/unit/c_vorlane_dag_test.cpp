#include "frcAlgorithm/engine/c_vorlane_dag.h"

#include <gmock/gmock.h>

#include <set>

#include "frcAlgorithm/dag/running_queue.h"

using Nodes = std::set<CAlgoBaseImpl*>;

namespace {

// `nodes` and all that runs after them.
Nodes From(AlgoList nodes)
{
    Nodes reached;
    for (CAlgoBaseImpl* node : nodes) {
        if (reached.insert(node).second) {
            nodes.insert(nodes.end(), node->GetNextAlgos().begin(), node->GetNextAlgos().end());
        }
    }
    return reached;
}

struct VorlaneDag : testing::Test {
    VorlaneDag() { EXPECT_EQ(dag.CreateDag(), 0); }
    ~VorlaneDag() override { CAlgoStatusMachine::GetSingleton().Clear(); }

    CVorlaneDag dag;
};

}  // namespace

TEST_F(VorlaneDag, ThirteenStartNodesLeadOver98EdgesToOneEnd)
{
    auto& border = dag.planeBorder;
    EXPECT_EQ(dag.GetStartAlgos(),
              (AlgoList{&dag.smoothing[0], &dag.smoothing[1], &dag.nullSad, &dag.blockMeans[0], &dag.blockMeans[1],
                        &border[0][0], &border[0][1], &border[1][0], &border[1][1], &border[2][0], &border[2][1],
                        &dag.conversion, &dag.histogram}));
    const Nodes wired = From(dag.GetStartAlgos());
    size_t edges = 0;
    size_t sources = 0;
    for (CAlgoBaseImpl* node : wired) {
        edges += node->GetNextAlgos().size();
        sources += node->GetPreAlgos().empty();
        EXPECT_EQ(node->GetNextAlgos().empty(), node == &dag.end) << node->GetName();
    }
    EXPECT_EQ(wired.size(), 66u);
    EXPECT_EQ(edges, 98u);
    EXPECT_EQ(sources, 13u);
    for (CAlgoBaseImpl* node : AlgoList{&dag.firstFrameConversion, &dag.allFramesLuma, &dag.endOutput}) {
        EXPECT_TRUE(wired.count(node) == 0 && node->GetNextAlgos().empty()) << node->GetName();
    }
}

TEST_F(VorlaneDag, WritersRunBeforeTheirReaders)
{
    EXPECT_TRUE(From({&dag.histogramSad}).count(&dag.histogramMatch));
    for (const int j : {0, 1, 2}) {
        const std::vector<CAlgoBaseImpl*> order{&dag.nullSad,
                                                &dag.interpStatus,
                                                &dag.projection[j],
                                                &dag.outlierFilter[j][0],
                                                &dag.outlierFilter[j][1],
                                                &dag.fallback[j],
                                                &dag.selector[j],
                                                &dag.fuzzyVectors[j],
                                                &dag.selectionBorder[j],
                                                dag.luma[j],
                                                &dag.chroma[j][0],
                                                &dag.chroma[j][1],
                                                &dag.interleave[j],
                                                &dag.lumaCrop[0],
                                                &dag.lumaCrop[1],
                                                &dag.lumaCrop[2]};
        for (size_t i = 1; i < order.size(); ++i) {
            EXPECT_TRUE(From({order[i - 1]}).count(order[i])) << j << order[i]->GetName();
        }
        for (auto& errors : dag.vectorError) EXPECT_TRUE(From({&errors}).count(&dag.fallback[j])) << j;
    }
}

TEST_F(VorlaneDag, ADryRunReachesTheEnd)
{
    CRunningQueue& pool = CRunningQueue::GetSingleton();
    ASSERT_EQ(pool.Start(WORKER_THREAD_NUM), 0);
    EXPECT_EQ(dag.CheckDag(), 0);
    pool.Stop();
}
