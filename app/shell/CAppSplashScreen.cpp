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

int ScaledSide(int side) { return static_cast<int>(std::lround(side * kImageScale)); }

}  // namespace

// The toolkit shows the splash as it is made: it is made at its final size
// (centred on the screen, where the picture's full size would be centred)
// and draws the picture itself, so that its first frame is already the
// scaled picture.
CAppSplashScreen::CAppSplashScreen(juce::Image const& image)
    : juce::SplashScreen(juce::String(), ScaledSide(image.getWidth()), ScaledSide(image.getHeight()), true),
      mImage(image)
{

    mVersion.setText(kCAppSplashVersionText, juce::dontSendNotification);
    mVersion.setJustificationType(juce::Justification::centred);
    mVersion.setBounds(kVersionBounds);
    mVersion.setFont(juce::Font(kVersionFontHeight, juce::Font::plain));
    mVersion.setColour(juce::Label::textColourId, kTextColor);
    addAndMakeVisible(mVersion);
}

CAppSplashScreen::~CAppSplashScreen() = default;

void CAppSplashScreen::paint(juce::Graphics& g)
{
    g.setOpacity(1.0f);
    g.drawImage(mImage, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

bool CAppShowSplashScreen(int displayMilliSec)
{
    juce::Image const image = JCGetImageFromResources(kCAppSplashImageFileName);
    if (!image.isValid())
        return false;
    auto* const splash = new CAppSplashScreen(image);
    splash->deleteAfterDelay(juce::RelativeTime::milliseconds(displayMilliSec), true);
    return true;
}
