#include "app/shell/CAppSplashScreen.h"

#include "app/toolkit/JCResources.h"

#include <cmath>

char const kCAppSplashImageFileName[] = "SplashScreen.png";
char const kCAppSplashVersionText[] = "1.7.0";

namespace {

juce::Colour const kTextColor(62, 62, 62);
constexpr double kImageScale = 0.5;
// The version's place, in splash coordinates whatever the picture's size.
juce::Rectangle<int> const kVersionBounds(350, 215, 280, 64);
constexpr float kVersionFontHeight = 64.0f;

}  // namespace

CAppSplashScreen::CAppSplashScreen(juce::Image const& image) : juce::SplashScreen(juce::String(), image, true)
{
    // The toolkit centred the splash at the image's size: keep that centre.
    juce::Point<int> const centre = getBounds().getCentre();
    int const width = static_cast<int>(std::lround(image.getWidth() * kImageScale));
    int const height = static_cast<int>(std::lround(image.getHeight() * kImageScale));
    setBounds(centre.x - width / 2, centre.y - height / 2, width, height);

    mVersion.setText(kCAppSplashVersionText, juce::dontSendNotification);
    mVersion.setJustificationType(juce::Justification::centred);
    mVersion.setBounds(kVersionBounds);
    mVersion.setFont(juce::Font(kVersionFontHeight, juce::Font::plain));
    mVersion.setColour(juce::Label::textColourId, kTextColor);
    addAndMakeVisible(mVersion);
}

CAppSplashScreen::~CAppSplashScreen() = default;

bool CAppShowSplashScreen()
{
    juce::Image const image = JCGetImageFromResources(kCAppSplashImageFileName);
    if (!image.isValid())
        return false;
    auto* const splash = new CAppSplashScreen(image);
    splash->deleteAfterDelay(juce::RelativeTime::milliseconds(kCAppSplashDisplayMilliSec), true);
    return true;
}
