// Where a new slate lands on a layer full of slates: the search for the
// nearest free place of a default sequence slate (840 x 180 units) dropped
// in the middle of a square of N x N slates 20 units apart that fills the
// view, so that the place found lies beyond the square's edge. Each
// iteration is one placement, as one drop makes it; the argument is the
// slate count (100 to 1600).

#include "widgets/slates/LSlatePlacementRoom.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void FullLayer(benchmark::State& state)
{
    int const side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(state.range(0)))));
    AGSize const half{420.0, 90.0};
    LSlatePlacementRoom room{AGRect{49500.0, 49600.0, 50500.0, 50400.0}, {}, 10.0};
    room.area = AGRect{0.0, 0.0, 100000.0, 100000.0};
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            double const x = 50000.0 + (column - side / 2) * 860.0;
            double const y = 50000.0 + (row - side / 2) * 200.0;
            room.others.push_back(AGRect{x - half.width, y - half.height, x + half.width, y + half.height});
        }
    }
    for (auto _ : state) {
        AGPoint const centre = LSlatePlacementFindCentre(AGPoint{50000.0, 50000.0}, half, room);
        benchmark::DoNotOptimize(centre);
    }
    state.SetLabel(std::to_string(side * side) + " slates");
}

}  // namespace

BENCHMARK(FullLayer)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
