#include "frcAlgorithm/engine/c_vorlane_dag.h"

namespace {

// An edge from each node to the next.
void Chain(std::initializer_list<CAlgoBaseImpl*> nodes)
{
    for (const auto* node = nodes.begin() + 1; node != nodes.end(); ++node) node[-1]->AddNextAlgo(*node);
}

}  // namespace

// Nodes that become ready together run in the order in which they are named here.
int CVorlaneDag::CreateDag()
{
    for (auto& node : smoothing) AddStartAlgo(&node);
    AddStartAlgo(&nullSad);
    for (auto& node : blockMeans) AddStartAlgo(&node);
    for (auto& plane : planeBorder) {
        for (auto& node : plane) AddStartAlgo(&node);
    }
    AddStartAlgo(&conversion);
    AddStartAlgo(&histogram);
    SetEndAlgo(&end);

    WireAnalysis();
    for (const int direction : {FWD, BCK}) WireVectorChain(direction);
    Chain({&nullSad, &interpStatus});
    for (int frame = 0; frame < INTERPOLATED_FRAMES; ++frame) WireFrameChain(frame);
    Chain({&lumaCrop[0], &lumaCrop[1], &lumaCrop[2], &end});
    return FRC_OK;
}

// The analysis branch is as long as the interpolation branch, with the longest node of all, and it has fewer nodes
// to spread over the workers. So its nodes go first whenever nodes of both branches are ready.
void CVorlaneDag::WireAnalysis()
{
    for (CAlgoBaseImpl* node : AlgoList{&conversion, &histogram, &histogramSad, &localHistogram, &histogramMatch,
                                        &motionEstimation, &refiner[FWD], &refiner[BCK], &occlusion}) {
        node->SetHighPriority(true);
    }
    Chain({&histogram, &localHistogram, &histogramMatch});
    Chain({&histogram, &histogramSad, &histogramMatch, &motionEstimation});
    Chain({&histogramSad, &motionEstimation});
    Chain({&conversion, &motionEstimation});
    for (auto& node : refiner) Chain({&motionEstimation, &node, &occlusion});
    Chain({&occlusion, &end});
}

void CVorlaneDag::WireVectorChain(int direction)
{
    const int k = direction;
    Chain({&smoothing[k], &repair[k], &median[k], &medianBorder[k], &vectorError[k]});
    Chain({&blockMeans[k], &median[k]});
    for (auto& node : fallback) Chain({&vectorError[k], &node});
    for (auto& node : projection) Chain({&median[k], &node});
}

void CVorlaneDag::WireFrameChain(int frame)
{
    const int j = frame;
    Chain({&interpStatus, &projection[j]});
    Chain({&interpStatus, luma[j]});
    Chain({&interpStatus, &chroma[j][0]});
    for (auto& plane : planeBorder) {
        for (auto& node : plane) Chain({&node, &projection[j]});
    }
    Chain({&projection[j], &outlierFilter[j][FWD], &outlierFilter[j][BCK], &fallback[j], &selector[j], &fuzzyVectors[j],
           &selectionBorder[j], luma[j], &chroma[j][0], &chroma[j][1], &interleave[j], &lumaCrop[0]});
}

int CVorlaneDag::AnalyseSerially()
{
    return RunSerially(histogram, histogramSad, histogramMatch, localHistogram, conversion, motionEstimation, refiner,
                       occlusion);
}

int CVorlaneDag::InterpolateSerially()
{
    return RunSerially(nullSad, planeBorder, smoothing[FWD], repair[FWD], smoothing[BCK], repair[BCK], blockMeans,
                       median, medianBorder, vectorError[BCK], vectorError[FWD], interpStatus, projection,
                       outlierFilter, fallback, selector, fuzzyVectors, selectionBorder, luma1, luma2, luma3, chroma,
                       lumaCrop, interleave);
}
