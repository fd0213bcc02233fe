// The notice of a missing sound output: as tall as its wrapped text and
// whole inside the usable area of the screen, at the screen sizes people
// use, under window managers' frames, beside a document window at any edge.

#include "app/devices/CAudioOutputNotice.h"
#include "app/toolkit/JCWindowOnScreen.h"

#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The notice's texts: the short one, the reasons the program gives, and
// device names as long as JACK clients' and ALSA cards' get.
std::vector<juce::String> Messages()
{
    juce::String const longName = "USB Audio Interface of the Diffusion Desk, Front Left Loudspeaker Pair Output "
                                  "Channels 1 to 16 (hw:CARD=Diffusion,DEV=0)";
    return {
        "No sound output: the device \"default\" could not be opened. It is opened as soon as it is offered.",
        "No sound output: the sound server did not answer. The device \"system\" is opened as soon as it answers.",
        "No sound output: the sound server refused to activate the program. The device \"" + longName +
            "\" is opened as soon as it does.",
        "No sound output: the device \"" + longName + " " + longName +
            "\" stopped. It is opened again as soon as it is offered.",
    };
}

// The characters a label of `bounds` draws of `text`, without spaces, laid
// out as the label paints itself (its border, its fitted lines, as many
// lines as its height holds): a cut text ends in an ellipsis instead.
juce::String DrawnText(juce::String const& text, juce::Rectangle<int> const& bounds)
{
    juce::Label label;
    juce::LookAndFeel& look = label.getLookAndFeel();
    juce::Font const font = look.getLabelFont(label);
    juce::Rectangle<int> const area = look.getLabelBorderSize(label).subtractedFrom(bounds.withZeroOrigin());
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(font, text, static_cast<float>(area.getX()), static_cast<float>(area.getY()),
                         static_cast<float>(area.getWidth()), static_cast<float>(area.getHeight()),
                         juce::Justification::topLeft,
                         std::max(1, static_cast<int>(static_cast<float>(area.getHeight()) / font.getHeight())), 1.0f);
    juce::String drawn;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i) {
        juce::PositionedGlyph const& glyph = glyphs.getGlyph(i);
        if (glyph.isWhitespace())
            continue;
        drawn += juce::String::charToString(glyph.getCharacter());
        if (glyph.getBounds().getBottom() > static_cast<float>(area.getBottom()) + 0.5f)
            drawn += "(below the label)";
    }
    return drawn;
}

juce::String WithoutSpaces(juce::String const& text) { return text.removeCharacters(" \t\n"); }

// The notice's message and button in notice content bounds, as it lays them out.
void ExpectWholeNotice(CAudioOutputNotice const& notice, juce::String const& message, std::string const& what)
{
    juce::Rectangle<int> const label = notice.GetMessageLabel().getBounds();
    juce::Rectangle<int> const button = notice.GetCloseButton().getBounds();
    EXPECT_TRUE(notice.getLocalBounds().contains(label)) << what;
    EXPECT_TRUE(notice.getLocalBounds().contains(button)) << what;
    EXPECT_LE(label.getBottom(), button.getY()) << what;
    EXPECT_EQ(DrawnText(message, label), WithoutSpaces(message)) << what << ": the text is cut";
}

class CAudioOutputNoticeTest : public testing::Test
{
protected:
    void SetUp() override { JC_SKIP_WITHOUT_DISPLAY(); }
    void TearDown() override
    {
        CAudioOutputNotice::Close();
        mDocument.reset();
    }

    std::unique_ptr<juce::DocumentWindow> mDocument;
};

TEST_F(CAudioOutputNoticeTest, TheNoticeIsWholeInsideTheUsableAreaOfEveryScreenSize)
{
    struct Frame {
        char const* what;
        juce::BorderSize<int> frame;
    };
    // Before the window manager framed it, and framed (title bar and
    // borders of a common window manager).
    Frame const frames[] = {{"unframed", {JCWindowOnScreen::kTitleBarAllowance, 0, 0, 0}}, {"framed", {24, 1, 5, 1}}};
    // Whole screens, and screens with a panel along the top or the bottom.
    juce::Rectangle<int> const areas[] = {{0, 0, 1024, 768},  {0, 0, 1280, 1024}, {0, 0, 800, 600},
                                          {0, 28, 1024, 740}, {0, 0, 1280, 988},  {1280, 0, 800, 572}};
    for (juce::Rectangle<int> const& area : areas) {
        for (Frame const& frame : frames) {
            for (juce::String const& message : Messages()) {
                std::string const what =
                    area.toString().toStdString() + " " + frame.what + ": " + message.substring(0, 60).toStdString();
                juce::Rectangle<int> const bounds = CAudioOutputNotice::BoundsOn(message, area, frame.frame);
                EXPECT_TRUE(area.contains(frame.frame.addedTo(bounds))) << what << " at " << bounds.toString();
                // Near the bottom-left corner, as before.
                EXPECT_LE(bounds.getX() - frame.frame.getLeft() - area.getX(), 12) << what;
                EXPECT_LE(area.getBottom() - bounds.getBottom() - frame.frame.getBottom(), 12) << what;
                CAudioOutputNotice::Show(message);
                CAudioOutputNotice* const notice = CAudioOutputNotice::GetShown();
                ASSERT_NE(notice, nullptr);
                notice->setBounds(bounds);
                ExpectWholeNotice(*notice, message, what);
            }
        }
    }
}

TEST_F(CAudioOutputNoticeTest, TheNoticeIsWholeOnTheScreenOfADocumentWindowAtAnyEdge)
{
    mDocument = std::make_unique<juce::DocumentWindow>("Document", juce::Colours::darkslateblue,
                                                       juce::DocumentWindow::allButtons, true);
    mDocument->setUsingNativeTitleBar(true);
    juce::Rectangle<int> const screen = JCWindowOnScreen::GetParentScreenBounds(nullptr);
    ASSERT_FALSE(screen.isEmpty());
    struct Place {
        char const* what;
        juce::Rectangle<int> bounds;
    };
    Place const places[] = {
        {"left", {screen.getX(), screen.getY() + 200, 600, 400}},
        {"right", {screen.getRight() - 600, screen.getY() + 200, 600, 400}},
        {"top", {screen.getX() + 300, screen.getY() + 22, 600, 400}},
        {"bottom", {screen.getX() + 300, screen.getBottom() - 400, 600, 400}},
        {"bottom left, over the notice's corner", {screen.getX(), screen.getBottom() - 300, 900, 300}},
        {"the whole screen", screen},
    };
    for (Place const& place : places) {
        mDocument->setBounds(place.bounds);
        mDocument->setVisible(true);
        for (juce::String const& message : Messages()) {
            // Shown first, or a new reason given to the notice that shows.
            std::string const what = std::string(place.what) + ": " + message.substring(0, 60).toStdString();
            CAudioOutputNotice::Show(message);
            CAudioOutputNotice* const notice = CAudioOutputNotice::GetShown();
            ASSERT_NE(notice, nullptr);
            EXPECT_TRUE(notice->isVisible()) << what;
            juce::Rectangle<int> const whole = JCWindowOnScreen::GetFrame(*notice).addedTo(notice->getBounds());
            EXPECT_TRUE(screen.contains(whole)) << what << ": " << whole.toString() << " on " << screen.toString();
            ExpectWholeNotice(*notice, message, what);
        }
        CAudioOutputNotice::Close();
        EXPECT_EQ(CAudioOutputNotice::GetShown(), nullptr);
    }
}

}  // namespace
