#pragma once

// The toolkit kept up for a whole test program: a fixture's own initialiser
// then only counts one more user. Each full shutdown deletes the
// toolkit's font list, and the next start reads every installed font file
// again: under the sanitizers that took more than most of these tests.
// What the tests check (their documents, views and components) is still
// made and deleted by each test.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

class JCToolkitEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { mToolkit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { mToolkit.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mToolkit;
};
