#pragma once

// Non-finite samples (NaN and infinities) of floating-point sound files.
// A provider finds them where it reads a sound and turns them into silence,
// so that neither the mix nor the meters ever see one: a single one summed
// into a block makes the whole block, and every block after it that a filter
// remembers, non-finite. Integer layouts hold none.

#include "audio/format/QVAudioPCMInfo.h"

// The layout of 32-bit floats as this machine stores them.
QVAudioPCMInfo QVProviderNativeFloatLayout();

// Whether samples of this layout can be non-finite: 32- and 64-bit floats.
bool QVProviderCanHoldNonFinite(QVAudioPCMInfo layout);

// Whether any of `count` samples of that layout is non-finite. A layout
// without the big-endian flag is little-endian, as for the raw kernels.
bool QVProviderHasNonFinite(void const* samples, unsigned long long count, QVAudioPCMInfo layout);

// Sets the non-finite ones among `count` samples to 0; how many there were.
unsigned long long QVProviderZeroNonFinite(void* samples, unsigned long long count, QVAudioPCMInfo layout);
