#pragma once

// The splash screen shown at start-up: the resources' "SplashScreen.png"
// drawn at half its pixel size, the version written over it, removed after
// 3 seconds or at the first mouse click. Main thread only.

#include <juce_gui_extra/juce_gui_extra.h>

// The picture's file in the resources folder.
extern char const kCAppSplashImageFileName[];
// The version shown over the picture.
extern char const kCAppSplashVersionText[];
constexpr int kCAppSplashDisplayMilliSec = 3000;

class CAppSplashScreen : public juce::SplashScreen
{
public:
    // Shown at once, at half the image's size, centred where the full size
    // would be centred on the screen.
    explicit CAppSplashScreen(juce::Image const& image);
    ~CAppSplashScreen() override;

    juce::Label const& GetVersionLabel() const { return mVersion; }

    // The picture scaled to the splash's bounds.
    void paint(juce::Graphics& g) override;

private:
    juce::Image mImage;
    juce::Label mVersion;
};

// Shows the splash, which then owns itself and goes after `displayMilliSec`
// or at the first click; false, showing nothing, when the picture cannot be
// read.
bool CAppShowSplashScreen(int displayMilliSec = kCAppSplashDisplayMilliSec);
