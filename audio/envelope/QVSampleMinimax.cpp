/*
 * Converts one sample to the 16-bit scale and merges min/max pairs into one, the scalar basis for
 * envelope entries.
 */
#include "audio/envelope/QVSampleMinimax.h"

short QVSampleMinimaxScale(double sample)
{
    // A NaN would make the conversion undefined; it counts as silence.
    if (!(sample == sample))
        return 0;
    if (sample <= -1.0)
        return -32767;
    if (sample >= 1.0)
        return 32767;
    // 0.5 gives 16383.5 and is stored as 16383, -0.5 as -16383.
    return static_cast<short>(sample * 32767.0);
}

QVSampleMinimax QVSampleMinimaxMakeWithMinimaxs(QVSampleMinimax const* minimaxs, unsigned int count)
{
    if (minimaxs == nullptr || count == 0)
        return kQVNullSampleMinimax;
    // Starting from the first pair keeps 0 out of the result.
    QVSampleMinimax result = minimaxs[0];
    for (unsigned int i = 1; i < count; ++i) {
        if (minimaxs[i].min < result.min)
            result.min = minimaxs[i].min;
        if (minimaxs[i].max > result.max)
            result.max = minimaxs[i].max;
    }
    return result;
}
