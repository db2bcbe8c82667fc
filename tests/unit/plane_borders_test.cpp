/*
 * Checks the borders put around a plane, both for bytes and for 16-bit maps, and what a node does
 * with parameters it refuses.
 */
#include "frcAlgorithm/engineering/plane_borders.h"

#include "tests/support/log_capture.h"
#include "tests/support/stage.h"

TEST(PlaneBorders, TheCellBorderIsMirroredAndTheWideOneRepeatsTheEdge)
{
    const Size size{20, 9};
    Plane source = Picture(size), narrow(Bordered(size, 8)), wide(size + Size{272, 208});
    RunNode<CEdgeMirrorU8ForTwoOutPut>(
        PlaneBorderParams{source.data(), narrow.data(), wide.data(), size.x, size.y, 8, false, false});
    // The edge sample itself is repeated: -1 reads 0, and 20 in a row of 20 reads 2 x 20 - 1 - 20
    // = 19.
    const auto mirror = [](int i, int count) { return i < 0 ? -1 - i : std::min(i, 2 * count - 1 - i); };
    EXPECT_EQ(narrow,
              Plane::Of(narrow.extent, [&](int x, int y) { return source.At(mirror(x - 8, 20), mirror(y - 8, 9)); }));
    // The 272 and 208 extra samples split into 136 on the left and 104 on top, hence the offsets.
    EXPECT_EQ(wide, Plane::Of(wide.extent, [&](int x, int y) {
                  return source.At(std::clamp(x - 136, 0, 19), std::clamp(y - 104, 0, 8));
              }));
}

TEST(PlaneBorders, ARefusedRecordIsLoggedAndLeavesTheLastOneInForce)
{
    // The value 256 does not fit a byte, so a copy by bytes would show.
    const uint16_t source[] = {1, 256};
    Map bordered({4, 3}), other = bordered;
    const LogCapture log;
    CEdgeMirrorUint16 node;
    EXPECT_EQ(node.SetParameter({source, bordered.data(), 2, 1, 1}), 0);
    EXPECT_EQ(node.SetParameter({nullptr, other.data(), 2, 1, 1}), -1);
    EXPECT_EQ(node.SetParameter({source, other.data(), -1, 1, 1}), -1);
    EXPECT_EQ(log.Count("set para is error!"), 2);
    EXPECT_THAT(log.Complaints(), testing::HasSubstr("[ SetParameter "));

    // The node still holds the first record, so it fills bordered and leaves other at zero.
    EXPECT_EQ(node.Process(), 0);
    EXPECT_THAT(bordered, ElementsAre(1, 1, 256, 256, 1, 1, 256, 256, 1, 1, 256, 256));
    EXPECT_THAT(other, Each(0));
}
