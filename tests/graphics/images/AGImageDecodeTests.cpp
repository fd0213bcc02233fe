// Decoding image files: the kinds of PNG, JPEG and TIFF files the decoders
// take (alpha made premultiplied, first frame only), and the damaged,
// truncated, oversized and foreign inputs they refuse.

#include "graphics/images/AGImage.h"
#include "graphics/images/AGImageDecode.h"

#include "tests/graphics/support/AGImageFixtures.h"
#include "tests/graphics/support/AGPixelProbe.h"

#include <cairo/cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Gives each test a fresh folder under /tmp in fFolder, which Path() turns into full file names.
// Fixtures are written there and read back through the decoders, and the folder goes away with its
// contents after the test, so tests can reuse file names without meeting each other's files.
class AGImageDecodeTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvel-decode-XXXXXX";
        // mkdtemp writes the folder's real name over the six X's, so pattern has to be a writable
        // array and is copied to fFolder only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fFolder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + fFolder + "'").c_str()); }

    std::string Path(char const* name) const { return fFolder + "/" + name; }

    std::string fFolder;
};

// The stored (premultiplied) colour of a native image's pixel, top row first.
AGColor StoredPixel(AGNativeImage* image, unsigned int x, unsigned int row)
{
    // Cairo may hold back drawing; its rules ask for a flush before the pixel memory is read
    // directly.
    cairo_surface_flush(image);
    auto const* data = cairo_image_surface_get_data(image);
    // The stride counts bytes and may include padding, so the row offset is added to the byte
    // pointer before the cast; x then counts whole 32-bit words. Within a word red sits in bits 16
    // to 23, green in 8 to 15 and blue in 0 to 7.
    uint32_t const w = reinterpret_cast<uint32_t const*>(data + row * cairo_image_surface_get_stride(image))[x];
    // An RGB24 surface leaves the top byte of each word undefined, so alpha is taken from it only
    // for ARGB32 and is 255 otherwise.
    bool const alpha = cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32;
    return AGColor::FromRGBA((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF, alpha ? w >> 24 : 255);
}

AGColor Premultiplied(AGColor c)
{
    unsigned int const a = c.GetAlpha();
    // Adding 127 before the division rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255
    // = 100. A decoder that rounds another way can differ by one, which is why the cases with
    // alpha allow a tolerance of 1.
    auto m = [a](unsigned int v) { return (v * a + 127) / 255; };
    return AGColor::FromRGBA(m(c.GetRed()), m(c.GetGreen()), m(c.GetBlue()), a);
}

// The PNG chunk checksum (CRC-32 of ISO 3309).
uint32_t Crc32(unsigned char const* bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        // Works one bit at a time, lowest first. 0u - (crc & 1u) is all ones when the bit shifted
        // out is 1 and zero otherwise, so the polynomial is mixed in only for a 1 bit, without a
        // branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Owns the one reference a decode call returns and drops it at scope end, also when an ASSERT
// leaves the test early. A null image is fine, as cairo_surface_destroy ignores it. Copying a
// filled one would drop the same reference twice.
struct Decoded {
    AGNativeImage* image = nullptr;
    ~Decoded() { cairo_surface_destroy(image); }
};

// Compares a decoded image with its fixture: size, then format, then each pixel. The fixture holds
// plain colours while the surface holds premultiplied ones, so the expected side goes through
// Premultiplied first.
void ExpectPixels(AGNativeImage* image, AGFixtureImage const& expected, int tolerance, bool hasAlpha)
{
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(image), int(expected.width));
    EXPECT_EQ(cairo_image_surface_get_height(image), int(expected.height));
    EXPECT_EQ(cairo_image_surface_get_format(image), hasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24);
    for (unsigned int row = 0; row < expected.height; ++row) {
        for (unsigned int x = 0; x < expected.width; ++x) {
            // ASSERT returns from this helper only: the first wrong pixel ends the comparison, and
            // the caller carries on with its next file.
            ASSERT_TRUE(ColorNear(StoredPixel(image, x, row), Premultiplied(expected.At(x, row)), tolerance))
                << x << ", " << row;
        }
    }
}

TEST_F(AGImageDecodeTests, ReadsTheThreeFormats)
{
    AGFixtureImage const opaque = MakeFixtureImage(6, 4);
    AGFixtureImage const seeThrough = MakeFixtureImage(5, 3, 128);
    // Green and blue are overwritten with red below, so the picture has no colour to lose when it
    // is stored as grey and can be compared like the others.
    AGFixtureImage grey = MakeFixtureImage(5, 2);
    for (AGColor& c : grey.pixels)
        c = AGColor::FromRGBA(c.GetRed(), c.GetRed(), c.GetRed(), 255);
    // Flat quarters keep their colour through JPEG compression away from
    // their borders; the probes below stay there.
    AGColor const quarters[4] = {AGColor::FromRGBA(200, 40, 30, 255), AGColor::FromRGBA(20, 90, 220, 255),
                                 AGColor::FromRGBA(30, 200, 60, 255), AGColor::FromRGBA(240, 240, 20, 255)};
    AGFixtureImage blocks{32, 32, {}};
    // The index picks a quarter by halves of 16 pixels: (20, 5) gives 0 * 2 + 1 = 1, the upper
    // right, and (5, 20) gives 1 * 2 + 0 = 2, the lower left.
    for (unsigned int y = 0; y < 32; ++y) {
        for (unsigned int x = 0; x < 32; ++x)
            blocks.pixels.push_back(quarters[(y / 16) * 2 + x / 16]);
    }
    // Inks as stored with an Adobe marker (255 means none): red.
    AGFixtureImage inks{8, 8, std::vector<AGColor>(64, AGColor::FromRGBA(255, 0, 0, 255))};
    // What the inks must decode to: cyan and black at 255 put down nothing, while magenta and
    // yellow at 0 are full, which makes red.
    AGFixtureImage red{8, 8, std::vector<AGColor>(64, kAGColorRed)};

    ASSERT_TRUE(WriteFixturePNG(Path("opaque.png"), opaque));
    ASSERT_TRUE(WriteFixturePNG(Path("alpha.png"), seeThrough));
    ASSERT_TRUE(WriteFixturePNG(Path("grey.png"), grey, true));
    ASSERT_TRUE(WriteFixtureJPEG(Path("blocks.jpg"), blocks));
    ASSERT_TRUE(WriteFixtureJPEG(Path("grey.jpg"), grey, AGFixtureJPEGKind::kGrey));
    ASSERT_TRUE(WriteFixtureJPEG(Path("inks.jpg"), inks, AGFixtureJPEGKind::kCMYK));
    ASSERT_TRUE(WriteFixtureTIFF(Path("opaque.tif"), {opaque}, false));
    ASSERT_TRUE(WriteFixtureTIFF(Path("alpha.tif"), {seeThrough}, true));
    // The two pages differ in size, 6 x 4 and 5 x 3, so decoding the wrong page already fails on
    // width and height.
    ASSERT_TRUE(WriteFixtureTIFF(Path("pages.tif"), {opaque, seeThrough}, false));

    struct Case {
        char const* file;
        AGFixtureImage const* expected;
        int tolerance;
        bool hasAlpha;
    };
    // Tolerance is 0 where nothing is lost, 1 where premultiplying rounds and 3 for the lossy JPEG
    // files. The table points at the fixtures above, so they have to outlive it.
    Case const cases[] = {
        {"opaque.png", &opaque, 0, false},   {"alpha.png", &seeThrough, 1, true}, {"grey.png", &grey, 0, false},
        {"grey.jpg", &grey, 3, false},       {"inks.jpg", &red, 3, false},        {"opaque.tif", &opaque, 0, false},
        {"alpha.tif", &seeThrough, 1, true}, {"pages.tif", &opaque, 0, false},  // the first page only
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        Decoded decoded;
        decoded.image = AGImageDecodeFile(AKFilePath(Path(c.file).c_str()));
        ExpectPixels(decoded.image, *c.expected, c.tolerance, c.hasAlpha);
    }
    // Associated alpha smaller than the colours: each colour is held to it.
    AGFixtureImage const bright{1, 1, {AGColor::FromRGBA(200, 10, 60, 100)}};
    ASSERT_TRUE(WriteFixtureTIFF(Path("bright.tif"), {bright}, true, true));
    Decoded held;
    held.image = AGImageDecodeFile(AKFilePath(Path("bright.tif").c_str()));
    ASSERT_NE(held.image, nullptr);
    // Only red exceeds the alpha: 200 becomes 100, while 10 and 60 stay. The check reads the pixel
    // directly because ExpectPixels would premultiply colours that are already associated, turning
    // 10 into 4.
    EXPECT_EQ(StoredPixel(held.image, 0, 0), AGColor::FromRGBA(100, 10, 60, 100));

    Decoded decoded;
    decoded.image = AGImageDecodeFile(AKFilePath(Path("blocks.jpg").c_str()));
    ASSERT_NE(decoded.image, nullptr);
    EXPECT_EQ(cairo_image_surface_get_format(decoded.image), CAIRO_FORMAT_RGB24);
    // Each probe lies well inside its quarter, since the colours change only between pixels 15 and
    // 16. Rows count from the top, so (4, 27) is in the lower left, quarter 2.
    EXPECT_TRUE(ColorNear(StoredPixel(decoded.image, 4, 4), quarters[0], 3));
    EXPECT_TRUE(ColorNear(StoredPixel(decoded.image, 27, 4), quarters[1], 3));
    EXPECT_TRUE(ColorNear(StoredPixel(decoded.image, 4, 27), quarters[2], 3));
    EXPECT_TRUE(ColorNear(StoredPixel(decoded.image, 27, 27), quarters[3], 3));
}

TEST_F(AGImageDecodeTests, RefusesWhatIsNotAWholeReadableImage)
{
    AGFixtureImage const image = MakeFixtureImage(32, 32);
    ASSERT_TRUE(WriteFixturePNG(Path("a.png"), image));
    ASSERT_TRUE(WriteFixtureJPEG(Path("a.jpg"), image));
    ASSERT_TRUE(WriteFixtureTIFF(Path("a.tif"), {image}, false));
    std::vector<unsigned char> const png = ReadFixtureBytes(Path("a.png"));
    std::vector<unsigned char> const jpeg = ReadFixtureBytes(Path("a.jpg"));
    std::vector<unsigned char> const tiff = ReadFixtureBytes(Path("a.tif"));

    // A PNG header claiming 20000 x 20000 pixels, its checksum mended.
    std::vector<unsigned char> huge = png;
    // In a PNG the width is at bytes 16 to 19 and the height at 20 to 23, high byte first: 20000
    // is written as 00 00 4E 20.
    for (int k = 0; k < 4; ++k) {
        huge[16 + k] = static_cast<unsigned char>(20000 >> (24 - 8 * k));
        huge[20 + k] = static_cast<unsigned char>(20000 >> (24 - 8 * k));
    }
    // The checksum covers the chunk's type and its 13 data bytes, bytes 12 to 28, and is stored at
    // 29 to 32. Left unmended, it would be a reason of its own to refuse the file and the claimed
    // size would not be put to the test.
    uint32_t const crc = Crc32(huge.data() + 12, 17);
    for (int k = 0; k < 4; ++k)
        huge[29 + k] = static_cast<unsigned char>(crc >> (24 - 8 * k));

    std::vector<unsigned char> flipped = jpeg;
    // Changes every seventh byte of the middle third; the first and last thirds stay as written.
    for (size_t i = flipped.size() / 3; i < flipped.size() * 2 / 3; i += 7)
        flipped[i] ^= 0x5A;

    struct Case {
        char const* what;
        std::vector<unsigned char> bytes;
    };
    // Each entry is cut from a file that was whole. The empty one may pass a null pointer with
    // size 0. Dropping 20 bytes from the PNG removes the 12-byte end chunk and the last 8 bytes of
    // the chunk before it.
    Case const cases[] = {
        {"nothing", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"PNG signature only", std::vector<unsigned char>(png.begin(), png.begin() + 8)},
        {"PNG cut in its data", std::vector<unsigned char>(png.begin(), png.begin() + png.size() / 2)},
        {"PNG without its last data", std::vector<unsigned char>(png.begin(), png.end() - 20)},
        {"PNG of 20000 x 20000 pixels", huge},
        {"JPEG start only", std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + 3)},
        {"JPEG cut in its data", std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"TIFF header only", std::vector<unsigned char>(tiff.begin(), tiff.begin() + 8)},
        {"TIFF cut in its data", std::vector<unsigned char>(tiff.begin(), tiff.begin() + 100)},
        {"TIFF without its directory", std::vector<unsigned char>(tiff.begin(), tiff.end() - 40)},
    };
    for (Case const& c : cases) {
        Decoded decoded;
        // Bytes arrive without a file name, so the format can only be told from their content.
        decoded.image = AGImageDecodeBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(decoded.image, nullptr) << c.what;
    }
    // Damaged entropy data still decodes to an image of the right size, or
    // is refused; it never reads outside the bytes.
    Decoded damaged;
    damaged.image = AGImageDecodeBytes(flipped.data(), flipped.size());
    if (damaged.image != nullptr) {
        EXPECT_EQ(cairo_image_surface_get_width(damaged.image), 32);
    }

    EXPECT_EQ(AGImageDecodeFile(AKFilePath(Path("missing.png").c_str())), nullptr);
    // A folder can exist and even be opened, yet it holds no image bytes; it has to give null like
    // a missing file or an empty path.
    EXPECT_EQ(AGImageDecodeFile(AKFilePath(fFolder.c_str())), nullptr);
    EXPECT_EQ(AGImageDecodeFile(AKFilePath()), nullptr);
    // The same object fails first and then loads, so a failed setup must leave it empty and still
    // usable. An image from a file is owned, unlike one from the resources.
    AGImage fromFile;
    EXPECT_FALSE(fromFile.SetupFromFile(AKFilePath(Path("missing.png").c_str())));
    EXPECT_TRUE(fromFile.IsEmpty());
    EXPECT_TRUE(fromFile.SetupFromFile(AKFilePath(Path("a.jpg").c_str())));
    EXPECT_EQ(fromFile.GetKind(), kAGImageKindOwned);
    EXPECT_EQ(fromFile.GetSize(), (AGSize{32, 32}));
}

// The pixels handed to a caller of its own: premultiplied, alpha in the top
// byte, opaque where the file has no alpha; nothing for a damaged file.
TEST_F(AGImageDecodeTests, PixelsComeOutPremultipliedTopRowFirst)
{
    AGFixtureImage const opaque = MakeFixtureImage(6, 4);
    AGFixtureImage const seeThrough = MakeFixtureImage(5, 3, 128);
    ASSERT_TRUE(WriteFixturePNG(Path("opaque.png"), opaque));
    ASSERT_TRUE(WriteFixturePNG(Path("alpha.png"), seeThrough));
    for (AGFixtureImage const* image : {&opaque, &seeThrough}) {
        // The loop runs over pointers to the two fixtures, so comparing addresses tells which file
        // belongs to the current one.
        std::string const file = image == &opaque ? "opaque.png" : "alpha.png";
        SCOPED_TRACE(file);
        unsigned int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(AGImageDecodeFilePixels(AKFilePath(Path(file.c_str()).c_str()), &width, &height, &pixels));
        ASSERT_EQ(width, image->width);
        ASSERT_EQ(height, image->height);
        // The pixels come without padding between rows, so row * width + x finds a pixel here,
        // where StoredPixel needs the stride.
        ASSERT_EQ(pixels.size(), size_t(width) * height);
        for (unsigned int row = 0; row < height; ++row) {
            for (unsigned int x = 0; x < width; ++x) {
                uint32_t const w = pixels[row * width + x];
                // Alpha is read from the word for both files, so the opaque one must really carry
                // 255 in its top byte and not whatever an RGB24 surface leaves there.
                AGColor const got = AGColor::FromRGBA((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF, w >> 24);
                ASSERT_TRUE(ColorNear(got, Premultiplied(image->At(x, row)), 1)) << x << ", " << row;
            }
        }
    }
    // One byte of the header flipped: the checksum no longer holds.
    std::vector<unsigned char> damaged = ReadFixtureBytes(Path("opaque.png"));
    // Byte 18 is the third byte of the width, so 6 (00 00 00 06) turns into 262 (00 00 01 06)
    // while the stored checksum still belongs to 6.
    damaged[18] ^= 0x01;
    ASSERT_TRUE(WriteFixtureBytes(Path("damaged.png"), damaged));
    // The outputs start out non-zero and non-empty, so the checks below show that a refusal resets
    // them.
    unsigned int width = 1, height = 1;
    std::vector<uint32_t> pixels(3);
    EXPECT_FALSE(AGImageDecodeFilePixels(AKFilePath(Path("damaged.png").c_str()), &width, &height, &pixels));
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
    EXPECT_TRUE(pixels.empty());
}

}  // namespace
