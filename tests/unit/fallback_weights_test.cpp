#include "frcAlgorithm/fallbackDetect/fallback_weights.h"

#include "tests/support/stage.h"

namespace {

constexpr Size CELLS{13, 5};

// The weights of the first frame, for a picture that moves by `v`.
struct Weights {
    Weights(MotionVector v, const Map& fwdError, const Map& bckError)
    {
        const Field fwd(CELLS, v), bck(CELLS, -v);
        Map scratch({Area(CELLS), 4});
        const int cellSize = 8, mode = 0;
        RunNode<CSimplePrpcesserNew>(FallbackParams{fwd.data(), bck.data(), fwdError.data(), bckError.data(), 64,
                                                    &cellSize, map.data(), &mean, &mode, &CELLS, scratch.data()});
    }

    Map map{Bordered(CELLS, 1), 999};
    int16_t mean = -1;
};

}  // namespace

TEST(FallbackWeights, RiseFromAnErrorOf64AndStayFullForTheLargest)
{
    for (const auto& [error, weight] :
         {std::pair{64, 0}, {65, 1}, {319, 255}, {320, 256}, {2048, 256}, {4096, 256}, {5568, 256}}) {
        const Weights weights(nullVector, Map(CELLS, error), Map(CELLS, 30));
        EXPECT_THAT(weights.map, Each(weight)) << error;
        EXPECT_EQ(weights.mean, weight) << error;
    }
}

TEST(FallbackWeights, EachErrorMapIsReadWhereTheVectorsMeetItsFrame)
{
    const Map ramp = Map::Of(CELLS, [](int x, int) { return 64 + 16 * x; }), none(CELLS);
    Weights still(nullVector, none, ramp);
    for (const int y : {0, 3, 6}) {
        EXPECT_THAT(still.map.Row(y), ElementsAre(7, 7, 17, 32, 48, 64, 80, 96, 112, 128, 144, 160, 175, 185, 185));
    }

    // Half a cell back, and one and a half ahead.
    EXPECT_EQ(Weights({256, 0}, ramp, none).map.At(6, 3), 80 - 8);
    EXPECT_EQ(Weights({256, 0}, none, ramp).map.At(6, 3), 80 + 24);
    // Far beyond the left edge, the mirror image ends with the last column.
    EXPECT_THAT(Weights({30000, -30000}, ramp, none).map, Each(192));
}
