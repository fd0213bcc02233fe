/*
 * Converts each zone of a span into flat number lists that a track view can draw.
 * ComputeOneChannelEnvelope finds the zones, builds a ZoneView for each and hands it to two
 * drawing steps, one for waveform points and one for min/max triplets. Both steps derive the same
 * measure, samples per drawn point, and compare it with one threshold, so a zone gets detail in
 * one list and a flat line in the other. MakeGeometry then fixes which points exist and where they
 * lie, and the values come from raw samples or the sound's envelope. The preferences are cached in
 * one static shared by all calls.
 */
#include "audio/display/QVEnvelopeLowHelpers.h"

#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/display/QVDisplayZone.h"
#include "audio/providers/QVProvider.h"
#include "audio/envelope/QVSampleEnvelope.h"
#include "audio/envelope/QVSampleMinimax.h"
#include "audio/buffers/QXSampleBuffer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The values here only stand until the first call of Prefs, which overwrites both and sets loaded.
struct DisplayPrefs {
    bool loaded = false;
    bool alwaysAsWaveform = false;
    double moreResolutionCoeff = 2.0;
};

DisplayPrefs sPrefs;

DisplayPrefs const& Prefs()
{
    // Read on first use rather than at static initialisation. There is no lock, so calls must stay
    // on one thread.
    if (!sPrefs.loaded) {
        sPrefs.alwaysAsWaveform = QVAudioResourcePrefs::sShared.envelopeAlwaysAsWaveform;
        // The coefficient divides the samples per point in both drawing steps, so the lower bound
        // of 0.5 also keeps that divisor above 0.
        sPrefs.moreResolutionCoeff = std::clamp(QVAudioResourcePrefs::sShared.envelopeMoreResolutionCoeff, 0.5, 4.0);
        sPrefs.loaded = true;
    }
    return sPrefs;
}

// Stored extremes are divided by this, so an entry of 32767 is drawn at 1.0.
constexpr double kMinimaxScale = 32767.0;
// Negative, so it cannot collide with a real channel index; IsDrawable turns it into a flat line.
constexpr int kNoChannel = -1;

// The sound's channel shown for a wanted channel, or kNoChannel.
int RouteChannel(QVProvider const* provider, unsigned int channel, unsigned int flags)
{
    // A missing provider counts as a sound without channels, which also keeps the modulo below
    // from dividing by 0.
    unsigned int const count = provider != nullptr ? provider->GetFileInfo().channelCount : 0;
    if (count == 0)
        return kNoChannel;
    if (channel < count)
        return static_cast<int>(channel);
    // Channel 5 of a 2-channel sound shows channel 1. This test comes first, so wrapping wins when
    // both flags are set.
    if ((flags & kQVEnvelopeFlagWrapChannels) != 0)
        return static_cast<int>(channel % count);
    if (channel == 1 && (flags & kQVEnvelopeFlagMonoAsStereo) != 0 && count == 1)
        return 0;
    return kNoChannel;
}

// One zone as the two drawing steps see it.
struct ZoneView {
    QVProvider const* provider;
    AKTimeIntv source;
    AKTimeIntv local;
    double width;  // the zone's share of the width
    bool reversed;
    bool outerBegin;  // first zone of the range: its first point may start before the span
    bool outerEnd;    // last zone of the range: its last point may end after it
    // The wanted channel and its partner; the two are equal when no pair is shown, and the drawing
    // steps then use one channel for both roles.
    int channels[2];
};

// Point indexes and places of a zone at q points per second of its sound.
// Point i lies at x(i) = origin + i * dx: the sound time i / q mapped onto
// the zone's local stretch.
struct Geometry {
    // i0..i1 are the points the zone asks for and lo..hi those left after clamping to the data.
    // The callers bridge the difference with flat lines at 0.
    long long i0, i1, lo, hi;
    double origin, dx;
    double X(long long i) const { return origin + static_cast<double>(i) * dx; }
};

bool MakeGeometry(ZoneView const& zone, double q, long long lastIndex, Geometry* g)
{
    // The span's ends counted in points. Inner zones round inwards so that they do not draw over a
    // neighbour; the outer ends round outwards so that the line reaches the edge of the view. Ends
    // at 123.4 and 126.7 give points 124..126 for an inner zone and 123..127 for a zone that is
    // both first and last.
    double const s0 = zone.source.beg * q;
    double const s1 = zone.source.end * q;
    g->i0 = static_cast<long long>(zone.outerBegin ? std::floor(s0) : std::ceil(s0));
    g->i1 = static_cast<long long>(zone.outerEnd ? std::ceil(s1) : std::floor(s1));
    g->lo = std::clamp(g->i0, 0ll, lastIndex);
    g->hi = std::clamp(g->i1, 0ll, lastIndex);
    // Clamping moves a range that misses the data onto its nearest end, and these tests detect
    // that. With lastIndex 999, points 1200..1300 clamp to 999..999, and lo < i0 refuses them. The
    // last test catches a zone so short that no point falls inside it.
    if (g->hi > g->i1 || g->lo < g->i0 || g->hi < g->lo)
        return false;
    // Track seconds per source second; IsDrawable has ensured that the divisor is above 0. For
    // source 2..4, local 10..11 and q = 100, a is 0.5, dx 0.005 and origin 9, so point 200 lies at
    // 9 + 1 = 10, the start of the zone.
    double const a = (zone.local.end - zone.local.beg) / (zone.source.end - zone.source.beg);
    g->dx = a / q;
    g->origin = zone.local.beg - zone.source.beg * a;
    return true;
}

// The values of points first..first + n - 1 of one channel: one sample per
// point for a step of 1, else a (min, max) pair per point over `step`
// samples, from the samples below the envelope's finest entries and from
// the envelope above. Where nothing can be read the values are 0.
void LowCopyAirySampleBuffer(QVProvider const* provider, int channel, long long first, long long n, long long step,
                             std::vector<double>* values)
{
    bool const pairs = step > 1;
    // Sized and zeroed before anything can fail, so each early return below still hands back a
    // full set of silent values that the caller can index.
    values->assign(static_cast<size_t>(n) * (pairs ? 2 : 1), 0.0);
    if (n <= 0)
        return;

    QVSampleEnvelope const* const envelope = provider->GetEnvelope();
    QVSampleEnvelope const fallback;  // the level constants of the preference, when the sound has no envelope
    unsigned int const finestGroup = envelope != nullptr ? envelope->FirstGroupSize() : fallback.FirstGroupSize();

    // The envelope holds nothing finer than its first group, so smaller steps must be computed
    // from samples. With a first group of 64, a step of 16 reads samples and a step of 64 reads
    // entries.
    if (!pairs || step < static_cast<long long>(finestGroup)) {
        QXSampleBuffer<float> samples;
        unsigned long long const count = static_cast<unsigned long long>(n * step);
        // The buffer is allocated clean, so samples the provider does not fill stay 0. Multiplying
        // first by step turns a point index into a frame number.
        if (!samples.Allocate(1, count, provider->GetFileInfo().sampleRate, true) ||
            !provider->CopySampleBuffer(&samples, 0, channel, first * step, true, nullptr))
            return;
        float const* data = samples.SamplePtrConst(0, 0);
        for (long long k = 0; k < n; ++k) {
            if (!pairs) {
                (*values)[k] = data[k];
                continue;
            }
            // Point k covers the samples from k * step up to (k + 1) * step - 1, so neighbouring
            // points share none.
            QVSampleMinimax const m = QVSampleMinimaxMakeWithSamples(data + k * step, static_cast<unsigned int>(step));
            (*values)[2 * k] = m.min / kMinimaxScale;
            (*values)[2 * k + 1] = m.max / kMinimaxScale;
        }
        return;
    }

    if (envelope == nullptr)
        return;
    unsigned int const level = envelope->EstimateGroupLevel(static_cast<double>(step));
    long long const m = envelope->MinimaxCountInGroup(level);
    if (m == 0)
        return;
    long long const last = first + n - 1;
    // Only points that have an entry are read; the others keep their 0. With first = 90, n = 20
    // and m = 100, j runs from 90 to 99 and the last 10 points stay silent.
    long long const a = std::max(first, 0ll);
    long long const b = std::min(last, m - 1);
    if ((first < 0 && last > m - 1) || a > b)
        return;
    // Entries the loader has not finished read as silence.
    long long const ready = envelope->ReadyMinimaxCountInGroup(level);
    for (long long j = a; j <= std::min(b, ready - 1); ++j) {
        QVSampleMinimax const* entry =
            envelope->MinimaxPtrConst(static_cast<unsigned int>(channel), level, static_cast<unsigned long long>(j));
        if (entry == nullptr)
            continue;
        (*values)[2 * (j - first)] = entry->min / kMinimaxScale;
        (*values)[2 * (j - first) + 1] = entry->max / kMinimaxScale;
    }
}

template <class T>
void PushPoint(QVEnvelopeLowHelpers::Points<T>* out, double x, double y)
{
    // Coordinates are computed in double and narrowed only here, so rounding to float does not
    // build up along a zone.
    out->Push(static_cast<T>(x));
    out->Push(static_cast<T>(y));
}

template <class T>
void PushTriplet(QVEnvelopeLowHelpers::Points<T>* out, double x, double min, double max)
{
    // The order x, min, max is fixed for readers of the list, whichever way the zone plays.
    out->Push(static_cast<T>(x));
    out->Push(static_cast<T>(min));
    out->Push(static_cast<T>(max));
}

template <class T>
void PushFlatLine(QVEnvelopeLowHelpers::Points<T>* out, ZoneView const& zone)
{
    // A zone without length on the track adds no points at all.
    if (zone.local.end > zone.local.beg) {
        PushPoint(out, zone.local.beg, 0.0);
        PushPoint(out, zone.local.end, 0.0);
    }
}

template <class T>
void PushFlatTriplets(QVEnvelopeLowHelpers::Points<T>* out, ZoneView const& zone)
{
    if (zone.local.end > zone.local.beg) {
        PushTriplet(out, zone.local.beg, 0.0, 0.0);
        PushTriplet(out, zone.local.end, 0.0, 0.0);
    }
}

bool IsDrawable(ZoneView const& zone)
{
    // The later divisions by the source length and the width depend on these tests. Written as
    // "greater than 0", they also turn away NaN.
    return zone.provider != nullptr && zone.source.end - zone.source.beg > 0.0 &&
           zone.local.end - zone.local.beg > 0.0 && zone.width > 0.0 && zone.channels[0] != kNoChannel &&
           zone.channels[1] != kNoChannel;
}

template <class T>
void LowComputeWaveformDoubletsXY(QVEnvelopeLowHelpers::Points<T>* out, ZoneView const& zone)
{
    DisplayPrefs const& prefs = Prefs();
    if (!IsDrawable(zone))
        return PushFlatLine(out, zone);
    long long const frames = static_cast<int>(zone.provider->GetFileInfo().frameCount);
    double const rate = zone.provider->GetFileInfo().sampleRate;
    if (frames <= 0 || !(rate > 0.0))
        return PushFlatLine(out, zone);
    // Samples per drawn point. 2 seconds at 48000 Hz over a width of 500 with a coefficient of 2
    // give 96000 / 1000 = 96, which is below the threshold and so drawn as a waveform.
    double const p = (zone.source.end - zone.source.beg) * rate / (zone.width * prefs.moreResolutionCoeff);
    // The negated comparison sends NaN to the flat line too. With alwaysAsWaveform the threshold
    // is ignored, so large steps that read the envelope can occur below.
    if (!prefs.alwaysAsWaveform && !(p < kQVEnvelopeWaveformThreshold))
        return PushFlatLine(out, zone);

    // The step is a whole level of the envelope's pyramid, so coarse points
    // line up with its entries.
    QVSampleEnvelope const* const envelope = zone.provider->GetEnvelope();
    QVSampleEnvelope const fallback;
    double const ratio = envelope != nullptr ? envelope->DivideFactor() : fallback.DivideFactor();
    // The largest power of the ratio not above p: with a ratio of 4 and p = 96, the logarithm is
    // about 3.29, rounded down to 3, and the step is 64. For p below 1 the power is a fraction
    // that truncates to 0, which the next test raises to 1.
    long long step = static_cast<long long>(std::pow(ratio, std::floor(std::log(p) / std::log(ratio))));
    if (step < 4)
        step = 1;

    Geometry g;
    if (!MakeGeometry(zone, rate / static_cast<double>(step), frames - 1, &g))
        return PushFlatLine(out, zone);

    long long const n = g.hi - g.lo + 1;
    std::vector<double> values;
    LowCopyAirySampleBuffer(zone.provider, zone.channels[0], g.lo, n, step, &values);
    // Minima are averaged with minima and maxima with maxima, because both reads use the same n
    // and step and so have the same layout.
    if (zone.channels[1] != zone.channels[0]) {
        std::vector<double> second;
        LowCopyAirySampleBuffer(zone.provider, zone.channels[1], g.lo, n, step, &second);
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = (values[k] + second[k]) * 0.5;
    }

    bool const pairs = step > 1;
    if (!zone.reversed) {
        // The zone starts before the first readable point, so a line at 0 fills the gap. With i0 =
        // -3 and lo = 0 it runs from X(-3) to X(0).
        if (g.lo > g.i0) {
            PushPoint(out, g.X(g.i0), 0.0);
            PushPoint(out, g.X(g.lo), 0.0);
        }
        for (long long k = 0; k < n; ++k) {
            double const x = g.X(g.lo) + static_cast<double>(k) * g.dx;
            if (pairs) {
                // Both points share one x, so joining the list in order draws a vertical stroke
                // from minimum to maximum.
                PushPoint(out, x, values[2 * k]);
                PushPoint(out, x, values[2 * k + 1]);
            } else {
                PushPoint(out, x, values[k]);
            }
        }
        if (g.hi < g.i1) {
            PushPoint(out, g.X(g.hi), 0.0);
            PushPoint(out, g.X(g.i1), 0.0);
        }
        return;
    }

    // Reversed: point i is drawn where point i0 + i1 - i would be.
    long long const mirror = g.i0 + g.i1;
    // x must still rise through the list, so the gap after the sound's end comes first here. With
    // i0 = -2, i1 = 10, lo = 0 and hi = 8, mirror is 8: the gap covers X(-2) to X(0), the points
    // X(0) to X(8), and the leading gap X(8) to X(10).
    if (g.hi < g.i1) {
        PushPoint(out, g.X(g.i0), 0.0);
        PushPoint(out, g.X(mirror - g.hi), 0.0);
    }
    for (long long k = 0; k < n; ++k) {
        double const x = g.X(mirror - g.hi) + static_cast<double>(k) * g.dx;
        // Values are stored in sound order, so they are read from the last one back while x moves
        // forward.
        long long const v = n - 1 - k;
        if (pairs) {
            // The maximum goes first, so the joined line is the exact mirror of the forward one.
            PushPoint(out, x, values[2 * v + 1]);
            PushPoint(out, x, values[2 * v]);
        } else {
            PushPoint(out, x, values[v]);
        }
    }
    if (g.lo > g.i0) {
        PushPoint(out, g.X(mirror - g.lo), 0.0);
        PushPoint(out, g.X(g.i1), 0.0);
    }
}

template <class T>
void LowComputeEnvelopeTripletsXMM(QVEnvelopeLowHelpers::Points<T>* out, ZoneView const& zone)
{
    DisplayPrefs const& prefs = Prefs();
    if (!IsDrawable(zone) || prefs.alwaysAsWaveform)
        return PushFlatTriplets(out, zone);
    QVSampleEnvelope const* const envelope = zone.provider->GetEnvelope();
    if (envelope == nullptr || envelope->GroupCount() == 0)
        return PushFlatTriplets(out, zone);
    // The envelope's own rate is used here, since the entries are counted in its samples.
    double const rate = envelope->SampleRate();
    double const p = (zone.source.end - zone.source.beg) * rate / (zone.width * prefs.moreResolutionCoeff);
    // The opposite of the waveform step's test: at equal rates, exactly one of the two steps draws
    // detail for a given p.
    if (!(p >= kQVEnvelopeWaveformThreshold))
        return PushFlatTriplets(out, zone);
    unsigned int const level = envelope->EstimateGroupLevel(p);
    long long const m = envelope->MinimaxCountInGroup(level);
    unsigned long long const samplesPerEntry = envelope->ComputeSamplesByPixel(level);
    Geometry g;
    // The order matters: m == 0 would give a last index of -1, below the clamp's lower bound, and
    // samplesPerEntry is a divisor. One point stands for one entry, so 48000 Hz with 1024 samples
    // per entry gives q = 46.875.
    if (m == 0 || samplesPerEntry == 0 || !MakeGeometry(zone, rate / static_cast<double>(samplesPerEntry), m - 1, &g))
        return PushFlatTriplets(out, zone);

    unsigned int const first = static_cast<unsigned int>(zone.channels[0]);
    unsigned int const second = static_cast<unsigned int>(zone.channels[1]);
    // Entries the loader has not finished are not there yet: flat, as the
    // samples of a sound still loading read as silence.
    long long const ready = envelope->ReadyMinimaxCountInGroup(level);
    // Writes both outputs on every path, so no value carries over from the previous entry. The
    // maximum comes from the first channel and the minimum from the second, which is the same
    // entry when no pair is shown.
    auto entryAt = [&](long long j, double* min, double* max) {
        if (j >= ready) {
            *min = 0.0;
            *max = 0.0;
            return;
        }
        QVSampleMinimax const* a = envelope->MinimaxPtrConst(first, level, static_cast<unsigned long long>(j));
        QVSampleMinimax const* b = envelope->MinimaxPtrConst(second, level, static_cast<unsigned long long>(j));
        *max = a != nullptr ? a->max / kMinimaxScale : 0.0;
        *min = b != nullptr ? b->min / kMinimaxScale : 0.0;
    };

    long long const n = g.hi - g.lo + 1;
    double min = 0.0;
    double max = 0.0;
    if (!zone.reversed) {
        if (g.lo > g.i0) {
            PushTriplet(out, g.X(g.i0), 0.0, 0.0);
            PushTriplet(out, g.X(g.lo), 0.0, 0.0);
        }
        for (long long k = 0; k < n; ++k) {
            entryAt(g.lo + k, &min, &max);
            PushTriplet(out, g.X(g.lo) + static_cast<double>(k) * g.dx, min, max);
        }
        if (g.hi < g.i1) {
            PushTriplet(out, g.X(g.hi), 0.0, 0.0);
            PushTriplet(out, g.X(g.i1), 0.0, 0.0);
        }
        return;
    }

    long long const mirror = g.i0 + g.i1;
    if (g.hi < g.i1) {
        PushTriplet(out, g.X(g.i0), 0.0, 0.0);
        PushTriplet(out, g.X(mirror - g.hi), 0.0, 0.0);
    }
    for (long long k = 0; k < n; ++k) {
        // Entries are read from hi downwards while x rises. Unlike the waveform pairs, min and max
        // are not swapped, because each has its own slot in the triplet.
        entryAt(g.hi - k, &min, &max);
        PushTriplet(out, g.X(mirror - g.hi) + static_cast<double>(k) * g.dx, min, max);
    }
    if (g.lo > g.i0) {
        PushTriplet(out, g.X(mirror - g.lo), 0.0, 0.0);
        PushTriplet(out, g.X(g.i1), 0.0, 0.0);
    }
}

}  // namespace

template <class T>
bool QVEnvelopeLowHelpers::ComputeOneChannelEnvelope(Points<T>* waveform, Points<T>* envelope,
                                                     QVDisplayZoneList const& zones, unsigned int channel,
                                                     unsigned int flags, AKTimeIntv span, double width)
{
    unsigned int first = 0;
    unsigned int last = 0;
    // Clamping lets a span that begins before the first zone or ends after the last still find
    // zones.
    if (width > 0.0 && span.end - span.beg > 0.0 && zones.SearchDisplayZone(span.beg, &first, true) &&
        zones.SearchDisplayZone(span.end, &last, true) && last >= first)
        return ComputeOneChannelEnvelope(waveform, envelope, zones, channel, flags, span, width, first, last);
    // The other overload empties the lists itself, so this is needed only when it is not called;
    // otherwise old points would remain after a false result.
    waveform->Clear();
    envelope->Clear();
    return false;
}

template <class T>
bool QVEnvelopeLowHelpers::ComputeOneChannelEnvelope(Points<T>* waveform, Points<T>* envelope,
                                                     QVDisplayZoneList const& zones, unsigned int channel,
                                                     unsigned int flags, AKTimeIntv span, double width,
                                                     unsigned int firstZone, unsigned int lastZone)
{
    waveform->Clear();
    envelope->Clear();
    double const spanLength = span.end - span.beg;
    // Requiring lastZone to be below the count also keeps the loop's unsigned index from wrapping
    // round.
    if (!(width > 0.0) || !(spanLength > 0.0) || lastZone < firstZone || lastZone >= zones.GetDisplayZoneCount())
        return false;

    bool const alwaysAsWaveform = Prefs().alwaysAsWaveform;
    for (unsigned int index = firstZone; index <= lastZone; ++index) {
        QVDisplayZone const display = zones.GetDisplayZone(index, span);
        // Nothing is added for such a zone, not even a flat line. A null provider with a source
        // stretch does pass, and the drawing steps make it flat.
        if (!(display.source.end - display.source.beg > 0.0))
            continue;
        ZoneView zone;
        zone.provider = display.provider;
        zone.source = display.source;
        zone.local = display.local;
        // A zone covering 2 of the span's 10 seconds in a width of 800 gets 160, so each zone is
        // drawn at the zoom of the whole view.
        zone.width = (display.local.end - display.local.beg) * width / spanLength;
        zone.reversed = display.reversed;
        // Decided by index, so a single zone is both first and last and rounds outwards at both
        // ends.
        zone.outerBegin = index == firstZone;
        zone.outerEnd = index == lastZone;
        // The partner must really exist in the sound: channel 0 of a stereo sound pairs with
        // channel 1, while channel 1 is shown alone.
        bool const paired = (flags & kQVEnvelopeFlagChannelPair) != 0 && zone.provider != nullptr &&
                            channel + 1 < zone.provider->GetFileInfo().channelCount;
        zone.channels[0] = RouteChannel(zone.provider, channel, flags);
        zone.channels[1] = RouteChannel(zone.provider, paired ? channel + 1 : channel, flags);

        LowComputeWaveformDoubletsXY(waveform, zone);
        // With the preference set, the envelope list stays empty instead of receiving flat
        // triplets.
        if (!alwaysAsWaveform)
            LowComputeEnvelopeTripletsXMM(envelope, zone);
    }
    return true;
}

// Only drops the cached mark; the values are read at the next computation, and lists already
// computed do not change.
void QVEnvelopeLowHelpers::ReloadPrefs() { sPrefs.loaded = false; }

// The template bodies are in this source file, so both overloads are instantiated here for each
// number type that callers may use.
template bool QVEnvelopeLowHelpers::ComputeOneChannelEnvelope<float>(Points<float>*, Points<float>*,
                                                                     QVDisplayZoneList const&, unsigned int,
                                                                     unsigned int, AKTimeIntv, double);
template bool QVEnvelopeLowHelpers::ComputeOneChannelEnvelope<double>(Points<double>*, Points<double>*,
                                                                      QVDisplayZoneList const&, unsigned int,
                                                                      unsigned int, AKTimeIntv, double);
template bool QVEnvelopeLowHelpers::ComputeOneChannelEnvelope<float>(Points<float>*, Points<float>*,
                                                                     QVDisplayZoneList const&, unsigned int,
                                                                     unsigned int, AKTimeIntv, double, unsigned int,
                                                                     unsigned int);
template bool QVEnvelopeLowHelpers::ComputeOneChannelEnvelope<double>(Points<double>*, Points<double>*,
                                                                      QVDisplayZoneList const&, unsigned int,
                                                                      unsigned int, AKTimeIntv, double, unsigned int,
                                                                      unsigned int);
