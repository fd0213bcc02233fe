#pragma once

// Copies between the toolkit's float audio blocks and the engine's planar
// double buffers. The audio device glue calls QV2JCAudioSampleBuffer once per
// device block on the audio thread: both copies are one straight loop per
// channel and never allocate, lock or log.
//
// The channels copied are the engine buffer's working channels that the
// toolkit buffer also has; the frames are the engine buffer's working frames
// that fit in the block (from its start sample, within the toolkit buffer).
// Nothing outside them is touched; samples are not clipped.

#include <juce_audio_basics/juce_audio_basics.h>

#include "audio/buffers/QXSampleBuffer.h"

// Toolkit block -> engine buffer, each float widened; the engine channels
// written lose their known-silent mark.
void JC2QVAudioSampleBuffer(QXSampleBuffer<double>* out, juce::AudioSourceChannelInfo const& in);
// Engine buffer -> toolkit block, each double narrowed; the toolkit channels
// written are marked as not clear.
void QV2JCAudioSampleBuffer(juce::AudioSourceChannelInfo const* out, QXSampleBuffer<double> const& in);
