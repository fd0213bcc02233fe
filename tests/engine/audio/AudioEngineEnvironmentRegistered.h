#pragma once

// Sets up the audio engine environment (AudioEngineEnvironment) once for a whole test program: the test
// files that include this header share the one instance and so can share
// one program.
#include "tests/engine/audio/AudioEngineEnvironment.h"

#include <gtest/gtest.h>

inline ::testing::Environment* const kAudioEngineEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new AudioEngineEnvironment());
