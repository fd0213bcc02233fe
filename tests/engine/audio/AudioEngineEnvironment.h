#pragma once

// The engine library started off the audio path for a test program.
#include "engine/environment/QVLibEnv.h"

#include <gtest/gtest.h>

class AudioEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(QVLibEnv::Initialize(false), 0); }
    void TearDown() override { QVLibEnv::Terminate(); }
};
