// Images and graphics start-up: resource images shared through their table
// (loaded once, counted, kept or released by the option), switching,
// assigning and snapshotting images, rendering procedures into images, and
// saving in the three formats with their quality and resolution mark.

#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/images/AGGraphicsMgr.h"
#include "graphics/images/AGImage.h"
#include "graphics/images/AGImageDecode.h"
#include "graphics/images/AGImageProcs.h"
#include "graphics/images/AGSharedImages.h"
#include "graphics/text/AGFont.h"

#include "tests/graphics/support/AGImageFixtures.h"
#include "tests/graphics/support/AGPixelProbe.h"
#include "tests/support/LogCapture.h"

#include <cairo/cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The resources folder of this program, filled before the first test.
std::string gResources;

// Makes the resources folder that all tests in this program share. GoogleTest runs SetUp before
// the first test and TearDown after the last, and it owns the object once it is registered below,
// so nothing here deletes it.
class ResourcesFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvel-resources-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        gResources = pattern;
        // Points the program's resource lookup at the new folder. This has to happen before a test
        // asks for a resource, which an environment's SetUp guarantees.
        setenv("ORVEL_RESOURCES_DIR", pattern, 1);
        // The two good images differ in size, 4 x 3 and 2 x 2, so a test can tell by size which
        // one it holds. broken.png exists but lacks the PNG signature, which sets it apart from a
        // name with no file at all.
        ASSERT_TRUE(WriteFixturePNG(gResources + "/button.png", MakeFixtureImage(4, 3)));
        ASSERT_TRUE(WriteFixturePNG(gResources + "/knob.png", MakeFixtureImage(2, 2)));
        ASSERT_TRUE(WriteFixtureBytes(gResources + "/broken.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm'}));
    }
    void TearDown() override { std::system(("rm -rf '" + gResources + "'").c_str()); }
};

::testing::Environment* const gResourcesFolder = ::testing::AddGlobalTestEnvironment(new ResourcesFolder);

// Gives each test a folder of its own and checks that it leaves no image behind: the global image
// and byte counts taken in SetUp must be back to the same values after the clean-up in TearDown.
class AGImageTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvel-images-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fFolder = pattern;
        fBaseCount = AGImage::GetImageGlobalCount();
        fBaseBytes = AGImage::GetImageGlobalBytes();
    }
    void TearDown() override
    {
        // Both stops come before the counts are compared, because resource images kept without
        // users still count. Terminate does nothing when the graphics were not started, as in most
        // tests here, so LowTerminate is what empties the table then.
        AGGraphicsMgr::Terminate();
        AGImage::LowTerminate();
        EXPECT_EQ(AGImage::GetImageGlobalCount(), fBaseCount);
        EXPECT_EQ(AGImage::GetImageGlobalBytes(), fBaseBytes);
        std::system(("rm -rf '" + fFolder + "'").c_str());
    }

    std::string Path(char const* name) const { return fFolder + "/" + name; }

    std::string fFolder;
    unsigned int fBaseCount = 0;
    long long fBaseBytes = 0;
};

// An opaque image whose pixels all differ.
AGImage MakeImage(unsigned int width, unsigned int height, unsigned int alpha = 255)
{
    AGBitmap bitmap(width, height, kAGBitmapOptionClear);
    for (unsigned int y = 0; y < height; ++y) {
        for (unsigned int x = 0; x < width; ++x) {
            // Colours are scaled by alpha here, so the bitmap receives them already premultiplied:
            // blue is 90 when opaque and 90 * 128 / 255 = 45 at alpha 128.
            AGColor const c = AGColor::FromRGBA(x * 30 * alpha / 255, y * 50 * alpha / 255, 90 * alpha / 255, alpha);
            bitmap.SetPixelColor(x, y, c);
        }
    }
    return AGImage(bitmap);
}

// The image's stored colour at (x, y), y up.
AGColor PixelOf(AGImage const& image, unsigned int x, unsigned int y)
{
    // Reads through a temporary bitmap made from the image, one per call, so it works alike for
    // shared and owned images. Its y counts upwards, the opposite of the rows in the fixture
    // images.
    AGBitmap bitmap(image, 0);
    return bitmap.GetPixelColor(x, y);
}

TEST_F(AGImageTests, AResourceIsLoadedOnceAndCountedByItsUsers)
{
    // Runs the same steps with resources released and then kept; what differs is what remains
    // after the last user and whether the file is needed again.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "released");
        AGImage::SetOption(kAGImageOptionKeepResources, keep);
        {
            // The braces around this part end both users' lives, so the checks after them see the
            // table with no user left.
            AGImage a, b;
            EXPECT_TRUE(a.SetupFromResources("button.png"));
            EXPECT_TRUE(b.SetupFromResources("button.png"));
            EXPECT_EQ(a.GetKind(), kAGImageKindShared);
            EXPECT_EQ(a.GetResourceName(), AKString("button.png"));
            EXPECT_EQ(a.GetSize(), (AGSize{4, 3}));
            EXPECT_EQ(a.GetNativeImage(), b.GetNativeImage());
            // Two users but one loaded image: the use count is 2, while the shared and global
            // counts rise by only one.
            EXPECT_EQ(AGSharedImages::sShared.UseCount("button.png"), 2);
            EXPECT_EQ(AGImage::GetImageGlobalSharedCount(), 1u);
            EXPECT_EQ(AGImage::GetImageGlobalCount(), fBaseCount + 1);
            // 4 x 3 pixels at 4 bytes each make 48, added once however many users there are.
            EXPECT_EQ(AGImage::GetImageGlobalBytes(), fBaseBytes + 48);
            a.Clear();
            EXPECT_TRUE(a.IsEmpty());
            EXPECT_EQ(AGSharedImages::sShared.UseCount("button.png"), 1);
            EXPECT_FALSE(b.IsEmpty());
            EXPECT_EQ(PixelOf(b, 3, 2), AGColor::FromRGBA(120, 0, 75, 255));  // top-right of the file
        }
        // The last user gone: kept with a count of 0, or released.
        EXPECT_EQ(AGSharedImages::sShared.UseCount("button.png"), keep ? 0 : -1);
        // A kept image goes on counting although nobody uses it. UseCount tells the two outcomes
        // apart: 0 is an entry without users, -1 a name that is not in the table.
        EXPECT_EQ(AGImage::GetImageGlobalCount(), fBaseCount + (keep ? 1 : 0));

        // A kept image is found again without the disk.
        ASSERT_EQ(std::rename((gResources + "/button.png").c_str(), (gResources + "/moved.png").c_str()), 0);
        AGImage again;
        // The file has been renamed away, so setup can succeed only from the table: true when
        // kept, false when released.
        EXPECT_EQ(again.SetupFromResources("button.png"), keep);
        // The name has to be restored before the next pass and the other tests, which load
        // button.png from disk.
        ASSERT_EQ(std::rename((gResources + "/moved.png").c_str(), (gResources + "/button.png").c_str()), 0);
        // The last user lets go before the table is emptied, so no image still refers to an entry
        // when LowTerminate drops it.
        again.Clear();
        AGImage::LowTerminate();
        EXPECT_EQ(AGImage::GetImageGlobalSharedCount(), 0u);
    }
}

TEST_F(AGImageTests, SwitchingResourcesRegistersFirstAndReleasesAfter)
{
    AGImage image;
    EXPECT_TRUE(image.SetupFromResources("button.png"));
    AGNativeImage* const native = image.GetNativeImage();
    // Setting up the name it already has must keep the loaded image and a count of 1. Were the old
    // use released first, the count would fall to zero, the image would be freed and the file read
    // again.
    EXPECT_TRUE(image.SetupFromResources("button.png"));
    EXPECT_EQ(image.GetNativeImage(), native);
    EXPECT_EQ(AGSharedImages::sShared.UseCount("button.png"), 1);

    EXPECT_TRUE(image.SetupFromResources("knob.png"));
    EXPECT_EQ(image.GetSize(), (AGSize{2, 2}));
    EXPECT_EQ(AGSharedImages::sShared.UseCount("button.png"), -1);
    EXPECT_EQ(AGSharedImages::sShared.UseCount("knob.png"), 1);

    // One name has no file and the other has a file that does not decode; both must end the same
    // way, with an empty image, no table entry for the failed name and a single log line.
    for (char const* name : {"missing.png", "broken.png"}) {
        // A failed setup empties the image, so each pass needs a resource loaded again to show
        // that the old one is let go. The log is captured only after this, so it holds just the
        // failure's line.
        EXPECT_TRUE(image.SetupFromResources("knob.png"));
        LogCapture log;
        EXPECT_FALSE(image.SetupFromResources(name));
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.GetKind(), kAGImageKindEmpty);
        EXPECT_TRUE(image.GetResourceName().IsEmpty());
        EXPECT_EQ(AGSharedImages::sShared.UseCount("knob.png"), -1);
        EXPECT_EQ(AGSharedImages::sShared.UseCount(name), -1);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("-895"), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(std::string("Can't find resource \"") + name + "\""), std::string::npos);
    }

    EXPECT_TRUE(image.SetupFromResources("knob.png"));
    // An empty name is refused too, and it still releases the resource held before.
    EXPECT_FALSE(image.SetupFromResources(""));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(AGSharedImages::sShared.UseCount("knob.png"), -1);

    // An owned image is let go first.
    AGImage owned = MakeImage(3, 3);
    // If the owned pixels were not freed here, TearDown would find the global count one too high.
    EXPECT_TRUE(owned.SetupFromResources("knob.png"));
    EXPECT_EQ(owned.GetKind(), kAGImageKindShared);
}

TEST_F(AGImageTests, AssigningSharesAgainOrCopiesThePixels)
{
    AGImage shared;
    ASSERT_TRUE(shared.SetupFromResources("button.png"));
    // Copying a shared image adds a user to the table entry and copies no pixels, hence the count
    // of 2.
    AGImage copy(shared);
    EXPECT_EQ(copy.GetKind(), kAGImageKindShared);
    EXPECT_EQ(AGSharedImages::sShared.UseCount("button.png"), 2);
    copy = shared;  // already shared under the name: nothing changes
    EXPECT_EQ(AGSharedImages::sShared.UseCount("button.png"), 2);
    // Assigns the image to itself through a reference. Its use must be neither released nor
    // counted again, so the count stays at 2.
    AGImage& same = copy;
    copy = same;
    EXPECT_EQ(AGSharedImages::sShared.UseCount("button.png"), 2);

    AGImage const owned = MakeImage(5, 4);
    // Taken while both button.png and the owned image exist. The assignment adds one image for the
    // copied pixels; button.png stays loaded because shared still uses it.
    unsigned int const count = AGImage::GetImageGlobalCount();
    copy = owned;
    EXPECT_EQ(copy.GetKind(), kAGImageKindOwned);
    EXPECT_EQ(AGSharedImages::sShared.UseCount("button.png"), 1);
    EXPECT_NE(copy.GetNativeImage(), owned.GetNativeImage());
    EXPECT_EQ(AGImage::GetImageGlobalCount(), count + 1);
    EXPECT_EQ(copy.GetSize(), owned.GetSize());
    for (unsigned int y = 0; y < 4; ++y) {
        for (unsigned int x = 0; x < 5; ++x)
            EXPECT_EQ(PixelOf(copy, x, y), PixelOf(owned, x, y));
    }
    // Assigning an empty image frees the copied pixels, which brings the count back to where it
    // was before the copy.
    copy = AGImage();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(AGImage::GetImageGlobalCount(), count);
}

TEST_F(AGImageTests, SnapshotsDoNotFollowLaterDrawing)
{
    AGBitmap bitmap(8u, 8u, kAGBitmapOptionClear);
    bitmap.ClearPixels(kProbeRed);
    AGImage image;
    EXPECT_TRUE(image.SetupFromBitmap(bitmap));
    EXPECT_EQ(image.GetKind(), kAGImageKindOwned);
    // The bitmap is changed in two ways, by clearing its pixels and by drawing through a context;
    // the image must stay red through both, so it cannot share the bitmap's memory.
    bitmap.ClearPixels(kProbeBlue);
    SharpContext(bitmap, kProbeGreen).DrawRect({0, 0, 8, 8});
    EXPECT_EQ(PixelOf(image, 3, 3), kProbeRed);
    // A default bitmap has no pixels to copy. The failed setup also drops the earlier snapshot
    // instead of leaving it in place.
    AGBitmap none;
    EXPECT_FALSE(image.SetupFromBitmap(none));
    EXPECT_TRUE(image.IsEmpty());
}

// What a drawing procedure was called with. The tests pass one as userData and read it after the
// call; calls tells a procedure that never ran from one that ran with zeros.
struct ProcRecord {
    int calls = 0;
    double pixelsPerPoint = 0.0;
    AGRect bounds = kAGNullRect;
    AGRect content = kAGNullRect;
};

void DrawBottomStrip(AGContext const& context, double pixelsPerPoint, AGRect const& bounds, void const* userData)
{
    // userData arrives as a pointer to const, but each test here passes a ProcRecord that is not
    // const, so writing through the cast is allowed.
    auto* record = static_cast<ProcRecord*>(const_cast<void*>(userData));
    ++record->calls;
    record->pixelsPerPoint = pixelsPerPoint;
    record->bounds = bounds;
    // The context comes in as a const reference, so the options and brush are changed on a copy.
    AGContext sharp = context;
    sharp.options = 0;
    sharp.brush.SetStyleSolid(kProbeRed);
    // The strip is one point high, not one pixel, so the number of rows it covers shows which
    // scale was in force.
    sharp.DrawRect({0, 0, bounds.x2, 1});
}

// Records the content rectangle, which only the scrolled form passes, and leaves the rest to
// DrawBottomStrip so both forms are recorded alike.
void DrawScrolled(AGContext const& context, double pixelsPerPoint, AGRect const& bounds, AGRect const& content,
                  void const* userData)
{
    static_cast<ProcRecord*>(const_cast<void*>(userData))->content = content;
    DrawBottomStrip(context, pixelsPerPoint, bounds, userData);
}

TEST_F(AGImageTests, ProceduresRenderIntoImagesOfScaledPixels)
{
    struct Case {
        AGSize size;
        double scale;
        double displayScale;
        bool made;
        AGSize pixels;
    };
    // Pixels are size times both scales, rounded to nearest: 10.2 * 1.5 = 15.3 gives 15 and 5.3 *
    // 1.5 = 7.95 gives 8, where cutting off would give 7. A width or height of zero or less makes
    // no image.
    Case const cases[] = {
        {{0, 10}, 1, 1, false, {0, 0}},       {{10, -1}, 1, 1, false, {0, 0}}, {{10, 5}, 1, 2, true, {20, 10}},
        {{10.2, 5.3}, 1.5, 1, true, {15, 8}}, {{3, 3}, 1, 1, true, {3, 3}},
    };
    for (Case const& c : cases) {
        ProcRecord record;
        // The create function returns a plain pointer that the caller has to delete, which the
        // unique_ptr takes over; null means no image was made.
        std::unique_ptr<AGImage> image(
            AGImageCreateWithProc(&DrawBottomStrip, c.size, c.scale, c.displayScale, &record));
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height);
        ASSERT_EQ(image != nullptr, c.made);
        if (!c.made) {
            EXPECT_EQ(record.calls, 0);
            continue;
        }
        EXPECT_EQ(record.calls, 1);
        EXPECT_EQ(record.pixelsPerPoint, c.scale * c.displayScale);
        // The procedure gets its bounds in points exactly as asked for, 10.2 x 5.3, not the
        // rounded pixel size.
        EXPECT_EQ(record.bounds, (AGRect{0, 0, c.size.width, c.size.height}));
        EXPECT_EQ(image->GetSize(), c.pixels);
        // One point at the bottom is f pixel rows; the rest stays clear.
        AGBitmap pixels(*image, 0);
        // A scale of 1.5 gives floor(2.0) = 2 rows, so 15 * 2 = 30 red pixels; a scale of 2 gives
        // 20 * 2 = 40. Row 0 is the bottom one, so the strip shows there and the top row stays
        // clear.
        unsigned int const rows = unsigned(std::floor(c.scale * c.displayScale + 0.5));
        EXPECT_EQ(CountPixels(pixels, kProbeRed), unsigned(c.pixels.width) * rows);
        EXPECT_EQ(pixels.GetPixelColor(0, 0), kProbeRed);
        EXPECT_EQ(pixels.GetPixelColor(0, unsigned(c.pixels.height) - 1), kProbeClear);
    }

    ProcRecord record;
    std::unique_ptr<AGImage> scrolled(
        AGImageScrolledCreateWithProc(&DrawScrolled, {10, 5}, {7, 8, 9, 10}, 1, 2, &record));
    ASSERT_NE(scrolled, nullptr);
    EXPECT_EQ(record.content, (AGRect{7, 8, 9, 10}));
    EXPECT_EQ(scrolled->GetSize(), (AGSize{20, 10}));

    // Pixels that cannot be had: the procedure runs and the image is empty.
    LogCapture log;
    ProcRecord refused;
    // Cairo image surfaces go up to 32767 pixels a side, so 50000 cannot be had. Unlike a size of
    // zero, this still returns an image object, and the procedure is called once.
    std::unique_ptr<AGImage> empty(AGImageCreateWithProc(&DrawBottomStrip, {50000, 10}, 1, 1, &refused));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(refused.calls, 1);
}

// The density of a PNG's pHYs chunk in pixels per metre, or 0 without one.
unsigned int PNGPixelsPerMetre(std::vector<unsigned char> const& bytes)
{
    // Chunks start after the 8-byte signature. Each has a 4-byte length, a 4-byte type, its data
    // and a 4-byte checksum, so the next one begins length + 12 bytes further on.
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        size_t const length =
            size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 | bytes[at + 2] << 8 | bytes[at + 3];
        // pHYs holds the x density, the y density and a unit byte, 9 bytes in all. Data begins at
        // offset 8, so the unit is at 16, where 1 means per metre. Only the x density is returned.
        if (std::memcmp(&bytes[at + 4], "pHYs", 4) == 0 && length == 9 && bytes[at + 16] == 1)
            return unsigned(bytes[at + 8]) << 24 | bytes[at + 9] << 16 | bytes[at + 10] << 8 | bytes[at + 11];
        at += length + 12;
    }
    return 0;
}

// The JFIF density: unit (1 per inch) and x density.
std::pair<unsigned int, unsigned int> JPEGDensity(std::vector<unsigned char> const& bytes)
{
    // The JFIF segment must directly follow the two-byte start marker. Comparing 5 bytes takes in
    // the zero that ends the name. Otherwise the result is {99, 0}, which matches neither pair the
    // test expects.
    if (bytes.size() < 20 || bytes[2] != 0xFF || bytes[3] != 0xE0 || std::memcmp(&bytes[6], "JFIF", 5) != 0)
        return {99, 0};
    return {bytes[13], unsigned(bytes[14]) << 8 | bytes[15]};
}

float TIFFResolution(std::string const& path)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    float resolution = 0.0f;
    uint16_t unit = 0;
    // The result stays 0 when the file does not open or has no resolution, and becomes -1 when the
    // unit is not the inch, so neither can pass for 72 or 144. TIFFGetField writes through untyped
    // arguments, so unit must be exactly a uint16_t.
    if (tiff != nullptr && TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolution) == 1 &&
        TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit) == 1 && unit != RESUNIT_INCH)
        resolution = -1.0f;
    if (tiff != nullptr)
        TIFFClose(tiff);
    return resolution;
}

TEST_F(AGImageTests, SavingWritesTheThreeFormatsWithTheirMarks)
{
    AGImage const image = MakeImage(6, 5);
    struct Case {
        AGImageFileFormat format;
        char const* file;
        int tolerance;
    };
    Case const cases[] = {{kAGImageFileFormatPNG, "a.png", 0},
                          {kAGImageFileFormatTIFF, "a.tif", 0},
                          {kAGImageFileFormatJPEG, "a.jpg", 4}};
    for (Case const& c : cases) {
        for (bool high : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.file << (high ? " high" : ""));
            std::string const path = Path(c.file);
            // Both passes write to the same path, the high one second, so saving must replace the
            // earlier file together with its mark.
            ASSERT_TRUE(image.SaveToFile(AKFilePath(path.c_str()), c.format, 1.0, high));
            AGImage read;
            ASSERT_TRUE(read.SetupFromFile(AKFilePath(path.c_str())));
            ASSERT_EQ(read.GetSize(), image.GetSize());
            // RGB24 shows that the file carries no alpha channel, whichever format was written.
            EXPECT_EQ(cairo_image_surface_get_format(read.GetNativeImage()), CAIRO_FORMAT_RGB24);
            for (unsigned int y = 0; y < 5; ++y) {
                for (unsigned int x = 0; x < 6; ++x)
                    EXPECT_TRUE(ColorNear(PixelOf(read, x, y), PixelOf(image, x, y), c.tolerance)) << x << ", " << y;
            }
            std::vector<unsigned char> const bytes = ReadFixtureBytes(path);
            if (c.format == kAGImageFileFormatPNG) {
                // 144 per inch is 144 / 0.0254 = 5669.3 per metre, stored as 5669. Without the
                // mark there is no pHYs chunk, which reads as 0.
                EXPECT_EQ(PNGPixelsPerMetre(bytes), high ? 5669u : 0u);  // 144 per inch
            } else if (c.format == kAGImageFileFormatJPEG) {
                // The plain file has unit 0 with density 1, which in JFIF gives only the pixel's
                // shape and no resolution.
                EXPECT_EQ(JPEGDensity(bytes), high ? std::make_pair(1u, 144u) : std::make_pair(0u, 1u));
            } else {
                EXPECT_EQ(TIFFResolution(path), high ? 144.0f : 72.0f);
            }
        }
    }

    // No alpha is written: colours stay as stored, over black.
    AGImage const faint = MakeImage(2, 2, 128);
    std::string const path = Path("faint.png");
    ASSERT_TRUE(faint.SaveToFile(AKFilePath(path.c_str()), kAGImageFileFormatPNG, 1.0, false));
    AGImage read;
    ASSERT_TRUE(read.SetupFromFile(AKFilePath(path.c_str())));
    AGColor const stored = PixelOf(faint, 1, 1);
    // At (1, 1) the stored colour is (15, 25, 45) with alpha 128. The file must give back those
    // numbers at alpha 255, not the (30, 50, 90) they were scaled from.
    EXPECT_EQ(PixelOf(read, 1, 1), AGColor::FromRGBA(stored.GetRed(), stored.GetGreen(), stored.GetBlue(), 255));
}

TEST_F(AGImageTests, JPEGQualityIsClampedToZeroToOne)
{
    AGImage const image = MakeImage(32, 32);
    // Returns the whole file as bytes, so equal results mean that the encoder ran with the same
    // quality.
    auto save = [&](double quality) {
        std::string const path = Path("q.jpg");
        EXPECT_TRUE(image.SaveToFile(AKFilePath(path.c_str()), kAGImageFileFormatJPEG, quality, false));
        return ReadFixtureBytes(path);
    };
    EXPECT_EQ(save(1.7), save(1.0));
    EXPECT_EQ(save(-3.0), save(0.0));
    // Shows that quality has an effect at all; the two clamping checks above would also pass if it
    // were ignored.
    EXPECT_NE(save(0.5), save(1.0));
    EXPECT_LT(save(0.1).size(), save(1.0).size());
}

TEST_F(AGImageTests, SavingRefusesQuietly)
{
    AGImage const image = MakeImage(4, 4);
    LogCapture log;
    // Neither 4 nor 0 is one of the three formats, so the call is refused whatever the path.
    EXPECT_FALSE(image.SaveToFile(AKFilePath(Path("a.img").c_str()), 4, 1.0, false));
    EXPECT_FALSE(image.SaveToFile(AKFilePath(Path("a.img").c_str()), 0, 1.0, false));
    EXPECT_FALSE(image.SaveToFile(AKFilePath(), kAGImageFileFormatPNG, 1.0, false));
    EXPECT_FALSE(AGImage().SaveToFile(AKFilePath(Path("a.png").c_str()), kAGImageFileFormatPNG, 1.0, false));
    // The folder in this path does not exist; saving fails and does not create it.
    EXPECT_FALSE(image.SaveToFile(AKFilePath(Path("missing/a.png").c_str()), kAGImageFileFormatPNG, 1.0, false));
    EXPECT_TRUE(log.Lines().empty());
    // Two calls named this file with a format that is refused, so the refusal must come before a
    // file is created.
    EXPECT_EQ(access(Path("a.img").c_str(), F_OK), -1);
}

TEST_F(AGImageTests, StartingTwiceKeepsTheFirstOptions)
{
    AGGraphicsMgr::Terminate();  // not started: nothing
    EXPECT_FALSE(AGGraphicsMgr::IsInitialized());
    // The options are split between two classes: of 0x107 the images get 0x100 and the fonts 0x07.
    AGGraphicsMgr::Initialize(0x107);
    EXPECT_TRUE(AGGraphicsMgr::IsInitialized());
    EXPECT_EQ(gAGDisplayScale, 1.0);
    EXPECT_EQ(AGImage::GetOptions(), 0x100u);
    EXPECT_EQ(AGFont::GetOptions(), 0x07u);
    // A second start is ignored entirely; were it not, its 0 would clear both sets of options.
    AGGraphicsMgr::Initialize(0x0);
    EXPECT_EQ(AGImage::GetOptions(), 0x100u);
    EXPECT_EQ(AGFont::GetOptions(), 0x07u);

    // Resource images stay loaded until the stop, which releases them.
    {
        // The image's only user ends with this block, so what the checks below find is held by the
        // table alone. The count is 0 and not -1 because the start options keep resources.
        AGImage image;
        ASSERT_TRUE(image.SetupFromResources("knob.png"));
    }
    EXPECT_EQ(AGSharedImages::sShared.UseCount("knob.png"), 0);
    EXPECT_EQ(AGImage::GetImageGlobalCount(), fBaseCount + 1);
    AGGraphicsMgr::Terminate();
    EXPECT_FALSE(AGGraphicsMgr::IsInitialized());
    EXPECT_EQ(AGImage::GetImageGlobalSharedCount(), 0u);
    EXPECT_EQ(AGImage::GetImageGlobalCount(), fBaseCount);
    EXPECT_EQ(AGImage::GetOptions(), 0u);
    // Stopping again has nothing left to release and must leave things as they are.
    AGGraphicsMgr::Terminate();

    // After a stop, a start takes its options afresh, so 0 counts this time. TearDown stops the
    // graphics again.
    AGGraphicsMgr::Initialize(0x0);
    EXPECT_EQ(AGImage::GetOptions(), 0u);
}

}  // namespace
