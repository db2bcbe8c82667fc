/*
 * Builds a dense graph of nodes for tests of the graph's scheduling. A test may give any node a
 * function in `work` before Run, which submits the graph and waits for its end.
 */
#pragma once

#include <deque>
#include <functional>

#include "frcAlgorithm/dag/dag.h"

struct TestNode : CAlgoBaseImpl {
    TestNode() : CAlgoBaseImpl("TestNode") {}

    // A node without work succeeds. If the work returns anything but 0, the result is -1 and the
    // base's Process is not called.
    int Process() override { return work && work() != 0 ? -1 : CAlgoBaseImpl::Process(); }

    std::function<int()> work;
};

// Layers of `width` nodes, each node after two of the layer before, and one end node after the last layer.
struct LayeredGraph : CDagImpl {
    LayeredGraph(int layers, int layerWidth) : width(layerWidth), nodes(layers * layerWidth + 1)
    {
        LayeredGraph::CreateDag();
    }

    int CreateDag() override
    {
        const int end = static_cast<int>(nodes.size()) - 1;
        for (int i = 0; i < end; ++i) {
            if (i < width) AddStartAlgo(&nodes[i]);
            // With 2 layers of 3 the end is node 6. Node 2 leads to 5 and, wrapping round, to 3 +
            // (2 + 1) % 3 = 3. Node 4 is in the last layer: 4 + 3 is cut to 6, and nextLayer is 6
            // too, so it gets no second edge.
            const int nextLayer = (i / width + 1) * width;
            nodes[i].AddNextAlgo(&nodes[std::min(i + width, end)]);
            if (nextLayer < end) nodes[i].AddNextAlgo(&nodes[nextLayer + (i + 1) % width]);
        }
        SetEndAlgo(&nodes[end]);
        return 0;
    }

    int Run()
    {
        SubmitDag();
        return WaitFinish();
    }

    const int width;
    std::deque<TestNode> nodes;
};
