/*
 * Checks the graph that CVorlaneDag builds, without looking at any picture. One helper walks the
 * graph from given nodes, another gives each node object a readable name, and a third lists the
 * intended edges by those names. The tests compare the two edge sets, check that data is written
 * before it is read, and let the worker pool take the graph to its end. The numbering in the two
 * name helpers has to agree, or equal wiring would compare as different.
 */
#include "frcAlgorithm/engine/c_vorlane_dag.h"

#include <gmock/gmock.h>

#include <map>
#include <set>
#include <string>

#include "frcAlgorithm/dag/running_queue.h"

using Nodes = std::set<CAlgoBaseImpl*>;

namespace {

// `nodes` and all that runs after them.
Nodes From(AlgoList nodes)
{
    // `nodes` doubles as the work queue and grows while the loop walks it, so AlgoList must keep
    // its iterators valid when elements are added at the end, as std::list does. Successors are
    // queued only on a node's first visit, which keeps shared successors from being expanded twice
    // and would end the walk even in a cycle. The start nodes are part of the result.
    Nodes reached;
    for (CAlgoBaseImpl* node : nodes) {
        if (reached.insert(node).second) {
            nodes.insert(nodes.end(), node->GetNextAlgos().begin(), node->GetNextAlgos().end());
        }
    }
    return reached;
}

using Edge = std::pair<std::string, std::string>;

// Each instance by its class name and, where the class has several, its number among them.
std::map<CAlgoBaseImpl*, std::string> InstanceNames(CVorlaneDag& dag)
{
    // The keys are node addresses, so the names hold only for the dag passed in. The groups add up
    // to 13 single nodes, 2 * 7 per direction, 3 * 11 per interpolated frame and 6 plane borders,
    // 66 in all.
    std::map<CAlgoBaseImpl*, std::string> names;
    const auto name = [&](CAlgoBaseImpl& node, int number = 0) {
        names[&node] = node.GetName() + (number > 0 ? " " + std::to_string(number) : "");
    };
    // The three luma nodes need no number, since each has a class name of its own, ending in
    // Frame1 to Frame3.
    for (CAlgoBaseImpl* node : AlgoList{&dag.conversion, &dag.histogram, &dag.histogramSad, &dag.localHistogram,
                                        &dag.histogramMatch, &dag.motionEstimation, &dag.occlusion, &dag.nullSad,
                                        &dag.interpStatus, &dag.end, dag.luma[0], dag.luma[1], dag.luma[2]}) {
        name(*node);
    }
    for (int k = 0; k < DIRECTIONS; ++k) {
        for (CAlgoBaseImpl* node : AlgoList{&dag.refiner[k], &dag.smoothing[k], &dag.repair[k], &dag.blockMeans[k],
                                            &dag.median[k], &dag.medianBorder[k], &dag.vectorError[k]}) {
            name(*node, k + 1);
        }
    }
    for (int j = 0; j < INTERPOLATED_FRAMES; ++j) {
        for (CAlgoBaseImpl* node :
             AlgoList{&dag.projection[j], &dag.fallback[j], &dag.selector[j], &dag.fuzzyVectors[j],
                      &dag.selectionBorder[j], &dag.interleave[j], &dag.lumaCrop[j]}) {
            name(*node, j + 1);
        }
        // Both filters of a frame get neighbouring numbers: frame j = 1 has 3 and 4.
        for (int k = 0; k < DIRECTIONS; ++k) name(dag.outlierFilter[j][k], 2 * j + k + 1);
        // Chroma is numbered plane by plane instead: frame j = 1 has 2 for the first plane and 5
        // for the second.
        for (int plane = 0; plane < 2; ++plane) name(dag.chroma[j][plane], 3 * plane + j + 1);
    }
    for (int plane = 0; plane < PLANES; ++plane) {
        for (int end = 0; end < INTERVAL_ENDS; ++end) name(dag.planeBorder[plane][end], 2 * plane + end + 1);
    }
    return names;
}

// The wiring as the design gives it: a row's edges go from its first instance to each of the others.
std::multiset<Edge> DesignedEdges()
{
    const auto numbered = [](const std::string& name, std::initializer_list<int> numbers) {
        std::vector<std::string> names;
        for (const int number : numbers) names.push_back(name + " " + std::to_string(number));
        return names;
    };
    const auto projections = numbered("CBilateralMotionProjectionNew", {1, 2, 3});
    const auto fallbacks = numbered("CSimplePrpcesserNew", {1, 2, 3});
    // A row with n names stands for n - 1 edges, so the CCheckInterpStatusNew row gives 9. The
    // rows written out here hold 25 of the 98 edges.
    std::vector<std::vector<std::string>> rows = {
        {"CHistogramNew", "CLocalHistogramDiff"},
        {"CLocalHistogramDiff", "CHistCorrectDownSample"},
        {"CHistogramNew", "CHistohgamSAD"},
        {"CHistohgamSAD", "CHistCorrectDownSample"},
        {"CHistCorrectDownSample", "CMEWarp"},
        {"CHistohgamSAD", "CMEWarp"},
        {"CNv12ToI420AndDownSample", "CMEWarp"},
        {"CMEWarp", "CRefinerWarp 1", "CRefinerWarp 2"},
        {"CRefinerWarp 1", "CComputeOccLusionWithSad"},
        {"CRefinerWarp 2", "CComputeOccLusionWithSad"},
        {"CComputeOccLusionWithSad", "CEmptyAlgo"},
        {"CSadNew", "CCheckInterpStatusNew"},
        {"CCheckInterpStatusNew", projections[0], projections[1], projections[2], "CCellInterpolationGpuNewFrame1",
         "CCellInterpolationGpuNewFrame2", "CCellInterpolationGpuNewFrame3", "CCellInterPolationChromaNew 1",
         "CCellInterPolationChromaNew 2", "CCellInterPolationChromaNew 3"},
        {"CDeEdgeUint8 1", "CDeEdgeUint8 2"},
        {"CDeEdgeUint8 2", "CDeEdgeUint8 3"},
        {"CDeEdgeUint8 3", "CEmptyAlgo"},
    };
    // Each direction adds 11 edges. Its best vectors go to the projections directly, and by way of
    // the mirrored border and the vector errors to the fallback nodes.
    for (const std::string k : {"1", "2"}) {
        rows.push_back({"CSmoothingFilter " + k, "CRepairSimpleMotion " + k});
        rows.push_back({"CRepairSimpleMotion " + k, "CComputeBestVectorMulti " + k});
        rows.push_back({"CComputeAverage " + k, "CComputeBestVectorMulti " + k});
        rows.push_back({"CComputeBestVectorMulti " + k, "CEdgeMirrorVEector " + k});
        rows.push_back({"CEdgeMirrorVEector " + k, "CComputeVectorErrorMulti " + k});
        rows.push_back({"CComputeVectorErrorMulti " + k, fallbacks[0], fallbacks[1], fallbacks[2]});
        rows.push_back({"CComputeBestVectorMulti " + k, projections[0], projections[1], projections[2]});
    }
    // Six borders times three projections give 18 edges.
    for (const std::string& border : numbered("CEdgeMirrorU8ForTwoOutPut", {1, 2, 3, 4, 5, 6})) {
        rows.push_back({border, projections[0], projections[1], projections[2]});
    }
    // One chain of 11 edges per frame, with j counted from 1 here and from 0 in InstanceNames. For
    // j = 2 the filters are 2 * 2 - 1 = 3 and 4, and the chroma nodes 2 and 5. The three chains
    // meet at the first CDeEdgeUint8.
    for (int j = 1; j <= 3; ++j) {
        const auto nth = [&](const std::string& name, int number) { return name + " " + std::to_string(number); };
        const std::string luma = "CCellInterpolationGpuNewFrame" + std::to_string(j);
        rows.push_back({nth("CBilateralMotionProjectionNew", j), nth("CComputeVectorTemp", 2 * j - 1)});
        rows.push_back({nth("CComputeVectorTemp", 2 * j - 1), nth("CComputeVectorTemp", 2 * j)});
        rows.push_back({nth("CComputeVectorTemp", 2 * j), nth("CSimplePrpcesserNew", j)});
        rows.push_back({nth("CSimplePrpcesserNew", j), nth("CComputeInterSelector", j)});
        rows.push_back({nth("CComputeInterSelector", j), nth("CFuzzyMotionVector", j)});
        rows.push_back({nth("CFuzzyMotionVector", j), nth("CEdgeMirrorUint16", j)});
        rows.push_back({nth("CEdgeMirrorUint16", j), luma});
        rows.push_back({luma, nth("CCellInterPolationChromaNew", j)});
        rows.push_back({nth("CCellInterPolationChromaNew", j), nth("CCellInterPolationChromaNew", j + 3)});
        rows.push_back({nth("CCellInterPolationChromaNew", j + 3), nth("CI420ToNv12", j)});
        rows.push_back({nth("CI420ToNv12", j), "CDeEdgeUint8 1"});
    }
    // A multiset keeps repeated edges, so a connection made twice in the dag doesn't pass as one.
    std::multiset<Edge> edges;
    for (const auto& row : rows) {
        for (size_t i = 1; i < row.size(); ++i) edges.insert({row[0], row[i]});
    }
    return edges;
}

struct VorlaneDag : testing::Test {
    // A fatal assertion can't be used in a constructor, so a failed CreateDag is reported but the
    // test body still runs.
    VorlaneDag() { EXPECT_EQ(dag.CreateDag(), 0); }
    // The body of the destructor runs before `dag` is destroyed, so the singleton is cleared while
    // the nodes still exist, and before the next test builds its own.
    ~VorlaneDag() override { CAlgoStatusMachine::GetSingleton().Clear(); }

    CVorlaneDag dag;
};

}  // namespace

TEST_F(VorlaneDag, ThirteenStartNodesLeadOver98EdgesToOneEnd)
{
    auto& border = dag.planeBorder;
    // The comparison includes the order of the start nodes, not just which ones they are.
    EXPECT_EQ(dag.GetStartAlgos(),
              (AlgoList{&dag.smoothing[0], &dag.smoothing[1], &dag.nullSad, &dag.blockMeans[0], &dag.blockMeans[1],
                        &border[0][0], &border[0][1], &border[1][0], &border[1][1], &border[2][0], &border[2][1],
                        &dag.conversion, &dag.histogram}));
    const Nodes wired = From(dag.GetStartAlgos());
    const std::map<CAlgoBaseImpl*, std::string> names = InstanceNames(dag);
    std::multiset<Edge> edges;
    size_t sources = 0;
    for (CAlgoBaseImpl* node : wired) {
        // `at` throws if an edge touches a node that InstanceNames doesn't list.
        for (CAlgoBaseImpl* next : node->GetNextAlgos()) edges.insert({names.at(node), names.at(next)});
        sources += node->GetPreAlgos().empty();
    }
    EXPECT_EQ(wired.size(), 66u);
    EXPECT_EQ(names.size(), 66u);
    // As many nodes lack a predecessor as there are start nodes, so none of the 13 may itself wait
    // for another.
    EXPECT_EQ(sources, 13u);
    EXPECT_EQ(edges.size(), 98u);
    EXPECT_EQ(edges, DesignedEdges());
    // These members belong to the dag object but stay outside the wired graph, with no way in from
    // the start nodes and no successors.
    for (CAlgoBaseImpl* node : AlgoList{&dag.firstFrameConversion, &dag.allFramesLuma, &dag.endOutput}) {
        EXPECT_TRUE(wired.count(node) == 0 && node->GetNextAlgos().empty()) << node->GetName();
    }
}

TEST_F(VorlaneDag, WritersRunBeforeTheirReaders)
{
    EXPECT_TRUE(From({&dag.histogramSad}).count(&dag.histogramMatch));
    for (const int j : {0, 1, 2}) {
        // Each node must be reachable from the one before it; a direct edge isn't required. The
        // wiring alone sets no order between two nodes without a path, so a lost path here could
        // let a reader run before its writer. All three crops end each list because they run one
        // after another, behind the interleaving of all frames.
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
        // The errors of both directions have to be ready before the fallback node of each frame.
        for (auto& errors : dag.vectorError) EXPECT_TRUE(From({&errors}).count(&dag.fallback[j])) << j;
    }
}

TEST_F(VorlaneDag, ADryRunReachesTheEnd)
{
    CRunningQueue& pool = CRunningQueue::GetSingleton();
    ASSERT_EQ(pool.Start(WORKER_THREAD_NUM), 0);
    // This must not be a fatal assertion: a failure would then leave the test before Stop, and the
    // singleton pool would keep running into later tests.
    EXPECT_EQ(dag.CheckDag(), 0);
    pool.Stop();
}
