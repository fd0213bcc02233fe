// Images from the resources folder, shared through the image cache.

#include "app/toolkit/JCResources.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class JCResourcesTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sFolder = juce::File::createTempFile("resources");
        ASSERT_TRUE(sFolder.createDirectory());
        // The resources folder is read once per process: set it first.
        setenv("ORVEL_RESOURCES_DIR", sFolder.getFullPathName().toRawUTF8(), 1);
        juce::Image image(juce::Image::ARGB, 6, 4, true);
        image.setPixelAt(1, 1, juce::Colours::red);
        juce::FileOutputStream stream(sFolder.getChildFile("Dot.png"));
        ASSERT_TRUE(stream.openedOk());
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
        stream.flush();
        ASSERT_TRUE(sFolder.getChildFile("Broken.png").replaceWithText("not an image"));
        // One bit of the header's bit depth flipped: the toolkit's own PNG
        // reader ends the program on it.
        juce::MemoryBlock bytes;
        ASSERT_TRUE(sFolder.getChildFile("Dot.png").loadFileAsData(bytes));
        ASSERT_GT(bytes.getSize(), 0x18u);
        static_cast<char*>(bytes.getData())[0x18] ^= 0x01;
        ASSERT_TRUE(sFolder.getChildFile("Damaged.png").replaceWithData(bytes.getData(), bytes.getSize()));
    }
    static void TearDownTestSuite() { sFolder.deleteRecursively(); }

    juce::ScopedJuceInitialiser_GUI mToolkit;
    static inline juce::File sFolder;
};

TEST_F(JCResourcesTest, AnImageIsReadOnceAndShared)
{
    LogCapture log;
    juce::Image const first = JCGetImageFromResources("Dot.png");
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first.getWidth(), 6);
    EXPECT_EQ(first.getPixelAt(1, 1), juce::Colours::red);
    EXPECT_EQ(JCGetImageFromResources("Dot.png"), first);  // the same pixels, not a copy
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(JCResourcesTest, AMissingOrUnreadableImageIsLoggedAndNull)
{
    for (char const* name : {"Missing.png", "Broken.png", "Damaged.png", ""}) {
        LogCapture log;
        EXPECT_FALSE(JCGetImageFromResources(name).isValid()) << name;
        ASSERT_EQ(log.Lines().size(), 1u) << name;
        EXPECT_NE(log.Lines()[0].find("-895"), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(std::string("Can't find resource \"") + name + "\""), std::string::npos)
            << log.Lines()[0];
    }
}

}  // namespace
