// The open of a file with several names whose save was killed in its copy:
// the check that the file holds the new content up to a point and the former
// content after it, against the record and the recovery copy. The file is
// 3 MB (a large document), torn halfway; every iteration checks it whole.
//
// Rows (time of one check):
//   torn     the file holds the new content up to the middle, the former after;
//   whole    the copy ended: the file holds the new content.
// Run: bench_foundation_SaveRecoveryCheckBench [--benchmark_filter=...]

#include "foundation/files/internal/AKSaveRecovery.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t kSize = 3 * 1024 * 1024;

std::vector<char> Content(char seed)
{
    std::vector<char> bytes(kSize);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(seed + i * 7 + i / 4096);
    return bytes;
}

bool WriteAll(int fd, std::vector<char> const& bytes, size_t size)
{
    return ::pwrite(fd, bytes.data(), size, 0) == static_cast<ssize_t>(size);
}

void Check(benchmark::State& state, bool torn)
{
    char folderName[] = "/tmp/orvel_recovery_bench_XXXXXX";
    if (::mkdtemp(folderName) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::string const folder = folderName;
    std::string const filePath = folder + "/document";
    std::string const copyPath = folder + "/copy";
    std::vector<char> const former = Content('a');
    std::vector<char> const next = Content('n');
    int const fd = ::open(filePath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int const copy = ::open(copyPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    AKSaveRecovery record;
    bool ready = fd >= 0 && copy >= 0 && WriteAll(fd, former, kSize) && WriteAll(copy, next, kSize) &&
                 AKSaveRecoveryDescribe(fd, kSize, copyPath, &record) && WriteAll(fd, next, torn ? kSize / 2 : kSize);
    AKSaveRecoveryFit const expected = torn ? AKSaveRecoveryFit::Torn : AKSaveRecoveryFit::Whole;
    ready = ready && AKSaveRecoveryCheck(fd, copy, record) == expected;
    if (!ready)
        state.SkipWithError("the torn file could not be made");
    for (auto _ : state) {
        if (!ready)
            break;
        benchmark::DoNotOptimize(AKSaveRecoveryCheck(fd, copy, record));
    }
    if (fd >= 0)
        ::close(fd);
    if (copy >= 0)
        ::close(copy);
    ::unlink(filePath.c_str());
    ::unlink(copyPath.c_str());
    ::rmdir(folder.c_str());
}

void BM_Torn(benchmark::State& state) { Check(state, true); }
void BM_Whole(benchmark::State& state) { Check(state, false); }

}  // namespace

BENCHMARK(BM_Torn)->Name("torn")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Whole)->Name("whole")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
