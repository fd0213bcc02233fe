// The splash screen, on a display (run under xvfb-run). Its picture,
// "SplashScreen.png" of the resources folder, is drawn here with the
// graphics layer: the committed file must be what this drawing makes
// (ORVEL_DRAW_SPLASH_IMAGE=<folder> writes it there instead). A splash is
// half its picture's size, centred where the full size would be, shows the
// version, and goes at the first click.

#include "app/shell/CAppSplashScreen.h"

#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/images/AGGraphicsMgr.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/XvfbServer.h"
#include "tests/support/ShippedResources.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr unsigned int kWidth = 1200;
constexpr unsigned int kHeight = 800;

class GraphicsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { AGGraphicsMgr::Initialize(0x107); }
    void TearDown() override { AGGraphicsMgr::Terminate(); }
};

// The splash stays above every window and takes the clicks made over it:
// it is shown on an X server of this program's own, away from the tests
// that click on the shared display.
class OwnDisplayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (mServer.Start())
            setenv("DISPLAY", mServer.Display().c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    void TearDown() override { mServer.Stop(); }

private:
    XvfbServer mServer;
};

::testing::Environment* const kGraphics = ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment());
::testing::Environment* const kDisplay = ::testing::AddGlobalTestEnvironment(new OwnDisplayEnvironment());
::testing::Environment* const kToolkit = ::testing::AddGlobalTestEnvironment(new JCWindowTestEnvironment());

// --- The picture ---

AGContext Paint(AGContext const& context, AGBrush const& brush, AGColor line, double width)
{
    AGContext copy(context);
    copy.brush = brush;
    copy.pen = width > 0.0 ? AGPen(kAGBrushStyleSolid, line, line, width, kAGPenSizeModeAbsolute) : AGPen();
    return copy;
}

AGBrush Solid(AGColor colour) { return AGBrush(kAGBrushStyleSolid, colour, colour); }

// Picture coordinates from the top left, as the picture is seen.
AGRect Box(double x, double y, double w, double h) { return AGRect{x, kHeight - y - h, x + w, kHeight - y}; }
AGPoint At(double x, double y) { return AGPoint{x, kHeight - y}; }

// A hall seen from above: rings of sound around a listener, eight speakers
// in a circle, and a waveform running out to the right under the version.
void DrawSplash(AGContext const& c)
{
    AGBrush ground;
    ground.SetStyleLinearGradient(AGColor::FromRGBA(246, 248, 251), AGColor::FromRGBA(206, 216, 229), 0.5, M_PI / 2);
    Paint(c, ground, AGColor(0), 0.0).DrawRect(AGRect{0, 0, double(kWidth), double(kHeight)});

    AGColor const blue = AGColor::FromRGBA(62, 100, 160);
    double const cx = 330, cy = 400;
    for (int ring = 1; ring <= 3; ++ring) {
        double const r = 70.0 * ring;
        AGColor const line = AGColor::FromRGBA(62, 100, 160, 200 - 50 * ring);
        Paint(c, AGBrush(), line, 5.0 - ring).DrawEllipseInRect(Box(cx - r, cy - r, 2 * r, 2 * r));
    }
    for (int speaker = 0; speaker < 8; ++speaker) {
        double const a = speaker * M_PI / 4.0 + M_PI / 8.0;
        double const x = cx + 260.0 * std::cos(a), y = cy + 260.0 * std::sin(a);
        Paint(c, Solid(blue), AGColor::FromRGBA(30, 50, 90), 2.0).DrawRoundedRect(Box(x - 20, y - 20, 40, 40), 8.0);
        Paint(c, Solid(AGColor::FromRGBA(220, 230, 245)), AGColor(0), 0.0)
            .DrawEllipseInRect(Box(x - 10, y - 10, 20, 20));
    }
    Paint(c, Solid(AGColor::FromRGBA(232, 122, 36)), AGColor::FromRGBA(150, 70, 20), 2.0)
        .DrawEllipseInRect(Box(cx - 28, cy - 28, 56, 56));

    AGPointArray wave;
    for (int x = 0; x <= 560; x += 2) {
        double const envelope = std::sin(M_PI * x / 560.0);
        wave.Push(At(640 + x, 690 + 60.0 * envelope * std::sin(x / 9.0) * std::cos(x / 53.0)));
    }
    Paint(c, AGBrush(), blue, 3.0).DrawLines(wave, false);
    Paint(c, Solid(AGColor::FromRGBA(62, 62, 62)), AGColor(0), 0.0).DrawRect(Box(700, 580, 500, 2));
    Paint(c, Solid(AGColor::FromRGBA(62, 62, 62)), AGColor(0), 0.0).DrawRect(Box(700, 390, 500, 2));
}

// The bitmap as a toolkit image, rows from the top, opaque.
juce::Image DrawnImage()
{
    AGBitmap bitmap(kWidth, kHeight, kAGBitmapOptionClear);
    EXPECT_TRUE(bitmap.HasPixels());
    DrawSplash(bitmap.GetContextOfBitmap());
    juce::Image image(juce::Image::RGB, int(kWidth), int(kHeight), true);
    for (unsigned int y = 0; y < kHeight; ++y) {
        for (unsigned int x = 0; x < kWidth; ++x) {
            uint32_t const v = bitmap.GetPixelColor(x, kHeight - 1 - y).value;
            image.setPixelAt(
                int(x), int(y),
                juce::Colour(juce::uint8(v & 0xFF), juce::uint8((v >> 8) & 0xFF), juce::uint8((v >> 16) & 0xFF)));
        }
    }
    return image;
}

fs::path RepositoryResources() { return fs::path(ShippedResourcesFolder()).lexically_normal(); }

TEST(CAppSplashScreenImage, TheCommittedPictureIsTheDrawingOfTheGraphicsLayer)
{
    JC_SKIP_WITHOUT_DISPLAY();
    juce::Image const drawn = DrawnImage();
    char const* drawInto = std::getenv("ORVEL_DRAW_SPLASH_IMAGE");
    if (drawInto != nullptr && drawInto[0] != '\0') {
        juce::File const target = juce::File(drawInto).getChildFile(kCAppSplashImageFileName);
        target.deleteFile();
        juce::FileOutputStream stream(target);
        EXPECT_TRUE(stream.openedOk() && juce::PNGImageFormat().writeImageToStream(drawn, stream));
        return;
    }
    fs::path const resources = RepositoryResources();
    ASSERT_FALSE(resources.empty()) << "run through ctest, which says where the sources are";
    juce::Image const committed =
        juce::ImageFileFormat::loadFrom(juce::File((resources / kCAppSplashImageFileName).string()));
    ASSERT_TRUE(committed.isValid());
    ASSERT_EQ(committed.getWidth(), int(kWidth));
    ASSERT_EQ(committed.getHeight(), int(kHeight));
    for (int y = 0; y < committed.getHeight(); ++y) {
        for (int x = 0; x < committed.getWidth(); ++x) {
            juce::Colour const a = drawn.getPixelAt(x, y), b = committed.getPixelAt(x, y);
            for (auto channel : {&juce::Colour::getRed, &juce::Colour::getGreen, &juce::Colour::getBlue})
                ASSERT_LE(std::abs(int((a.*channel)()) - int((b.*channel)())), 3) << "at " << x << ", " << y;
        }
    }
}

// --- The splash ---

class CAppSplashScreenTest : public testing::Test
{
protected:
    void SetUp() override { JC_SKIP_WITHOUT_DISPLAY(); }
    static void Pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }
};

TEST_F(CAppSplashScreenTest, ASplashIsHalfItsPictureCentredWhereTheFullSizeWouldBeAndShowsTheVersion)
{
    juce::Image const image(juce::Image::RGB, 1200, 800, true);
    juce::Component reference;
    reference.centreWithSize(1200, 800);
    auto const splash = std::make_unique<CAppSplashScreen>(image);
    EXPECT_TRUE(splash->isOnDesktop());
    EXPECT_EQ(splash->getWidth(), 600);
    EXPECT_EQ(splash->getHeight(), 400);
    EXPECT_EQ(splash->getBounds().getCentre(), reference.getBounds().getCentre());
    EXPECT_EQ(splash->GetVersionLabel().getText(), "1.7.0");
    EXPECT_EQ(splash->GetVersionLabel().getBounds(), juce::Rectangle<int>(350, 215, 280, 64));
    EXPECT_EQ(splash->GetVersionLabel().findColour(juce::Label::textColourId), juce::Colour(62, 62, 62));

    // Odd sizes round to the nearest pixel.
    CAppSplashScreen const odd(juce::Image(juce::Image::RGB, 301, 99, true));
    EXPECT_EQ(odd.getWidth(), 151);
    EXPECT_EQ(odd.getHeight(), 50);
}

// The splash the program shows, read from the repository's resources, going
// after `displayMilliSec`; null when none is on the desktop.
CAppSplashScreen* ShowTheResourceSplash(int displayMilliSec)
{
    fs::path const resources = RepositoryResources();
    if (resources.empty())
        return nullptr;
    setenv("ORVEL_RESOURCES_DIR", resources.c_str(), 1);
    if (!CAppShowSplashScreen(displayMilliSec))
        return nullptr;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i) {
        if (auto* found = dynamic_cast<CAppSplashScreen*>(desktop.getComponent(i)))
            return found;
    }
    return nullptr;
}

// Each row waits for the state it needs: a loaded machine may take seconds
// to paint the picture, so the click row gives the splash an hour rather
// than racing its three seconds, and the time row a moment.
TEST_F(CAppSplashScreenTest, TheResourcePictureIsShownAndAClickRemovesIt)
{
    juce::Component::SafePointer<CAppSplashScreen> splash(ShowTheResourceSplash(3600 * 1000));
    ASSERT_NE(splash.getComponent(), nullptr) << "run through ctest, which says where the sources are";
    EXPECT_EQ(splash->getWidth(), 600);
    Pump(200);
    ASSERT_NE(splash.getComponent(), nullptr) << "still shown before its time";

    juce::ComponentPeer* const peer = splash->getPeer();
    ASSERT_NE(peer, nullptr);
    juce::Point<float> const inside(20.0f, 20.0f);
    auto const now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inside,
                           juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inside, juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           now + 10);
    for (int i = 0; i < 1200 && splash != nullptr; ++i)
        Pump(50);
    EXPECT_EQ(splash.getComponent(), nullptr) << "the click removed it";
}

TEST_F(CAppSplashScreenTest, TheSplashGoesByItselfAfterItsTime)
{
    juce::Component::SafePointer<CAppSplashScreen> splash(ShowTheResourceSplash(100));
    ASSERT_NE(splash.getComponent(), nullptr);
    for (int i = 0; i < 1200 && splash != nullptr; ++i)
        Pump(50);
    EXPECT_EQ(splash.getComponent(), nullptr) << "gone without a click";
}

}  // namespace
