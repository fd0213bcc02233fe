#include "audio/signal/QVSig.h"

#include "foundation/system/AKTargetClones.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace QVSig {

namespace {

// 32 bytes of samples side by side (one AVX vector, or two SSE2 ones), and
// the integer vector of the same shape that comparisons give.
template <typename T>
struct Lanes;
template <>
struct Lanes<double> {
    typedef double Vector __attribute__((vector_size(32)));
    typedef long long Mask __attribute__((vector_size(32)));
};
template <>
struct Lanes<float> {
    typedef float Vector __attribute__((vector_size(32)));
    typedef int Mask __attribute__((vector_size(32)));
};

// Vectors are passed through memory: a vector wider than the default
// instruction set allows may not cross a call.
template <typename T, typename Vector>
inline void LoadLanes(Vector* v, T const* samples)
{
    memcpy(v, samples, sizeof *v);
}

}  // namespace

template <typename T>
bool IsAlmostZero(T const* samples, unsigned int count, T tolerance)
{
    // A NaN tolerance fails here too.
    if (samples == nullptr || count == 0 || !(tolerance >= T(0)))
        return false;
    if (tolerance == T(0)) {
        for (unsigned int i = 0; i < count; i++)
            if (samples[i] != T(0))
                return false;
        return true;
    }
    for (unsigned int i = 0; i < count; i++) {
        T const s = samples[i];
        if (!(s >= -tolerance && s <= tolerance))
            return false;
    }
    return true;
}

namespace {

template <typename T>
inline bool AlmostEqualLanes(T const* first, T const* second, unsigned int count, T tolerance)
{
    if (first == nullptr || second == nullptr || count == 0 || !(tolerance >= T(0)))
        return false;
    if (tolerance == T(0))
        return memcmp(first, second, size_t(count) * sizeof(T)) == 0;
    // Several lanes at a time, with one test per group: the same answer as
    // sample by sample. The magnitude of each difference (its sign bit
    // cleared, as fabs does) is compared once: within the tolerance exactly
    // when the difference lies between its two signs, and a NaN difference
    // fails the comparison as it fails both.
    typedef typename Lanes<T>::Vector Vector;
    typedef typename Lanes<T>::Mask Mask;
    constexpr unsigned int kLanes = sizeof(Vector) / sizeof(T);
    constexpr unsigned int kGroup = 4 * kLanes;
    Vector const high = Vector{} + tolerance;
    Mask const magnitude =
        ~(Mask{} + std::numeric_limits<typename std::remove_reference<decltype(Mask{}[0])>::type>::min());
    unsigned int i = 0;
    for (; i + kGroup <= count; i += kGroup) {
        Mask within = Mask{} - 1;
        for (unsigned int v = 0; v < kGroup; v += kLanes) {
            Vector a;
            Vector b;
            LoadLanes(&a, first + i + v);
            LoadLanes(&b, second + i + v);
            Vector const d = reinterpret_cast<Vector>(reinterpret_cast<Mask>(b - a) & magnitude);
            within &= d <= high;
        }
        for (unsigned int lane = 0; lane < kLanes; lane++)
            if (within[lane] == 0)
                return false;
    }
    for (; i < count; i++) {
        T const d = second[i] - first[i];
        if (!(d >= -tolerance && d <= tolerance))
            return false;
    }
    return true;
}

// One vector's magnitudes (the sign bits cleared, as fabs does) raise a
// running peak lane by lane; a NaN never wins the comparison. Vectors go
// by address: one wider than the default instruction set allows may not
// cross a call.
template <typename T, typename Vector, typename Mask>
__attribute__((always_inline)) inline void RaisePeak(Vector* peak, T const* samples, Mask const& magnitude)
{
    Vector loaded;
    LoadLanes(&loaded, samples);
    Vector const a = reinterpret_cast<Vector>(reinterpret_cast<Mask>(loaded) & magnitude);
    *peak = a > *peak ? a : *peak;
}

template <typename Vector>
__attribute__((always_inline)) inline void MergePeak(Vector* peak, Vector const& other)
{
    *peak = other > *peak ? other : *peak;
}

// Inlined into each clone, so that every version is built for its vectors.
template <typename T>
__attribute__((always_inline)) inline void MaxLevelLanes(T const* samples, unsigned int count, T* level)
{
    if (level == nullptr)
        return;
    T peak = 0;
    if (samples != nullptr) {
        // Running peaks in lanes side by side, merged at the end: every
        // candidate is +0 or above and the chains never hold a NaN, so the
        // largest is the same whatever the order. Eight chains, each held
        // in a register of its own: a block's channel (512 frames) takes
        // 8 rounds of two vectors per chain, each one masked load and one
        // maximum, with no chain waiting on another. The rounds are counted
        // in a size_t, which the loop steps without re-extending an index.
        typedef typename Lanes<T>::Vector Vector;
        typedef typename Lanes<T>::Mask Mask;
        constexpr unsigned int kLanes = sizeof(Vector) / sizeof(T);
        Mask const magnitude =
            ~(Mask{} + std::numeric_limits<typename std::remove_reference<decltype(Mask{}[0])>::type>::min());
        Vector p0{}, p1{}, p2{}, p3{}, p4{}, p5{}, p6{}, p7{};
        size_t const rounds = count / (16 * kLanes);
        T const* s = samples;
        for (size_t r = 0; r < rounds; ++r, s += 16 * kLanes) {
            RaisePeak(&p0, s, magnitude);
            RaisePeak(&p1, s + kLanes, magnitude);
            RaisePeak(&p2, s + 2 * kLanes, magnitude);
            RaisePeak(&p3, s + 3 * kLanes, magnitude);
            RaisePeak(&p4, s + 4 * kLanes, magnitude);
            RaisePeak(&p5, s + 5 * kLanes, magnitude);
            RaisePeak(&p6, s + 6 * kLanes, magnitude);
            RaisePeak(&p7, s + 7 * kLanes, magnitude);
            RaisePeak(&p0, s + 8 * kLanes, magnitude);
            RaisePeak(&p1, s + 9 * kLanes, magnitude);
            RaisePeak(&p2, s + 10 * kLanes, magnitude);
            RaisePeak(&p3, s + 11 * kLanes, magnitude);
            RaisePeak(&p4, s + 12 * kLanes, magnitude);
            RaisePeak(&p5, s + 13 * kLanes, magnitude);
            RaisePeak(&p6, s + 14 * kLanes, magnitude);
            RaisePeak(&p7, s + 15 * kLanes, magnitude);
        }
        unsigned int i = static_cast<unsigned int>(rounds * 16 * kLanes);
        MergePeak(&p0, p1);
        MergePeak(&p2, p3);
        MergePeak(&p4, p5);
        MergePeak(&p6, p7);
        MergePeak(&p0, p2);
        MergePeak(&p4, p6);
        MergePeak(&p0, p4);
        // Whole vectors left over, then the last samples one by one.
        for (; i + kLanes <= count; i += kLanes)
            RaisePeak(&p0, samples + i, magnitude);
        for (; i < count; i++) {
            T const a = std::fabs(samples[i]);
            if (a > peak)
                peak = a;
        }
        for (unsigned int lane = 0; lane < kLanes; lane++)
            if (p0[lane] > peak)
                peak = p0[lane];
    }
    *level = peak;
}

// Each version built for wider vectors where the machine has them: the
// comparisons are exact, so every version gives the same answer. The clones
// are plain functions (some compilers refuse them on templates).
#define QV_SIG_MEASURE_CLONES(T)                                                                                       \
    AK_TARGET_CLONES("avx2", "default")                                                                                \
    bool AlmostEqualOf(T const* first, T const* second, unsigned int count, T tolerance)                               \
    {                                                                                                                  \
        return AlmostEqualLanes<T>(first, second, count, tolerance);                                                   \
    }                                                                                                                  \
    AK_TARGET_CLONES("avx2", "default")                                                                                \
    void MaxLevelOf(T const* samples, unsigned int count, T* level) { MaxLevelLanes<T>(samples, count, level); }

QV_SIG_MEASURE_CLONES(float)
QV_SIG_MEASURE_CLONES(double)

}  // namespace

template <typename T>
bool IsAlmostEqual(T const* first, T const* second, unsigned int count, T tolerance)
{
    return AlmostEqualOf(first, second, count, tolerance);
}

template <typename T>
void GetMaxLevel(T const* samples, unsigned int count, T* level)
{
    MaxLevelOf(samples, count, level);
}

#define QV_SIG_MEASURE_INSTANCES(T)                                                                                    \
    template bool IsAlmostZero<T>(T const*, unsigned int, T);                                                          \
    template bool IsAlmostEqual<T>(T const*, T const*, unsigned int, T);                                               \
    template void GetMaxLevel<T>(T const*, unsigned int, T*);

QV_SIG_MEASURE_INSTANCES(float)
QV_SIG_MEASURE_INSTANCES(double)

}  // namespace QVSig
