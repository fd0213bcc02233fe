#pragma once

// The timing loop of the provider load benchmarks: each iteration loads the
// sound through a fresh provider, made (which reads the file's info) and
// deleted outside the timed part, so that a row times LoadSoundSync alone.

#include "audio/providers/QVProvider.h"
#include "foundation/files/AKFilePath.h"

#include <benchmark/benchmark.h>

namespace ProviderLoadTiming {

// Times whole loads of the sound at `path`; `whole` tells whether a loaded
// provider holds what was asked. The first load that does not ends the row
// with an error.
template <typename Whole>
void TimeLoads(benchmark::State& state, AKFilePath const& path, Whole const& whole)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto* const provider = new QVProvider(path);
        state.ResumeTiming();
        int const status = provider->LoadSoundSync();
        state.PauseTiming();
        bool const loaded = status == 0 && whole(*provider);
        delete provider;
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("the provider did not load the whole sound as asked");
            break;
        }
    }
}

}  // namespace ProviderLoadTiming
