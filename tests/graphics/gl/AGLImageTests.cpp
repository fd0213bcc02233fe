// Images of the GL back end: textures shared by copies and deleted with the
// last one, the sources a texture is made from (framebuffers, off-screen
// bitmaps, files and resources) all shown upright, framebuffer bitmaps and
// their refused pixel access, and images rendered by drawing procedures.

#include "foundation/system/AKLog.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/gl/AGLBitmap.h"
#include "graphics/gl/AGLBitmapRaw.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLGraphicsLow.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLImageProcs.h"
#include "graphics/images/AGImage.h"

#include "tests/graphics/support/AGImageFixtures.h"
#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

AGColor const kRed = kAGColorRed;
// Passed to PaintedBounds as the colour that does not count as painted, so a window nothing was
// drawn to gives kAGNullRect.
AGColor const kGround = kAGNullColor;

// The resources folder of this program, filled before the first test.
std::string gResources;

class ResourcesFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X characters in place, so this must be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/orvel-gl-resources-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        gResources = pattern;
        // setenv copies the string, so the variable stays valid after pattern goes out of scope.
        // The final 1 replaces a value that is already set.
        setenv("ORVEL_RESOURCES_DIR", pattern, 1);
        // FilesAndResourcesShowUpright builds the same 5 x 3 fixture again and compares against
        // it, so both sizes must change together.
        ASSERT_TRUE(WriteFixturePNG(gResources + "/grid.png", MakeFixtureImage(5, 3)));
    }
    void TearDown() override { std::system(("rm -rf '" + gResources + "'").c_str()); }
};

::testing::Environment* const gResourcesFolder = ::testing::AddGlobalTestEnvironment(new ResourcesFolder);

// Makes a texture, so a GL context must be current: callers create their AGLMesaContext first. The
// raw bitmap is gone on return, and the image lives on its texture alone.
AGLImage RedImage(unsigned int width, unsigned int height)
{
    AGLBitmapRaw raw(width, height, true);
    raw.ClearPixels(kRed);
    return AGLImage(raw);
}

// glIsTexture is false for a deleted name, which lets a test ask about a texture after its last
// image object is gone.
bool IsTexture(AGLTexID texture) { return glIsTexture(texture) == GL_TRUE; }

TEST(AGLImageTests, CopiesShareOneTextureAndTheLastOneDeletesIt)
{
    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    // The counters are global, so the test compares with their values at its start instead of
    // assuming zero.
    int const images = AGLImage::GetImageGlobalCount();
    long long const bytes = AGLImage::GetImageGlobalBytes();
    // Held by pointer so that reset() can end one owner's life in the middle of the test.
    auto first = std::make_unique<AGLImage>(RedImage(4, 2));
    AGLTexID const texture = first->GetGLTexID();
    ASSERT_NE(texture, kAGLNullTexID);
    EXPECT_EQ(AGLImage::GetImageGlobalCount(), images + 1);
    // 4 x 2 pixels at 4 bytes each make 32 bytes.
    EXPECT_EQ(AGLImage::GetImageGlobalBytes(), bytes + 32);

    auto copy = std::make_unique<AGLImage>(*first);
    EXPECT_EQ(copy->GetGLTexID(), texture);
    EXPECT_EQ(first->GetGLRefCount(), 2);
    first.reset();
    EXPECT_EQ(copy->GetGLRefCount(), 1);
    EXPECT_TRUE(IsTexture(texture));
    // Drawing after the first owner is gone shows that the texture still has its pixels: 4 x 2
    // gives the 8 red ones counted below.
    mesa.SharpContext(kRed).DrawImage(*copy, AGPoint{1, 1}, kAGAffineTransformIdentity, kAGImageQualityDefault);
    EXPECT_EQ(mesa.Read().Count(kRed), 8u);

    // Assigning to itself, or between sharers, changes no count.
    AGLImage& self = *copy;
    // The copy is the only holder here, so an Assign that released its texture before taking the
    // new one would delete the very texture it needs.
    copy->Assign(self);
    AGLImage sharer(*copy);
    sharer.Assign(*copy);
    EXPECT_EQ(copy->GetGLRefCount(), 2);
    // Taking another texture gives up the share in the old one, so the count falls from 2 to 1.
    // The temporary's 1 x 1 texture lives on in sharer.
    sharer.Assign(RedImage(1, 1));
    EXPECT_EQ(copy->GetGLRefCount(), 1);
    EXPECT_EQ(sharer.GetWidth(), 1u);
    // Besides testing the empty state, this drops the 1 x 1 texture, without which the global
    // counters could not return to their starting values below.
    sharer.Clear();
    EXPECT_TRUE(sharer.IsEmpty());
    EXPECT_EQ(sharer.GetGLTexID(), kAGLNullTexID);
    EXPECT_EQ(sharer.GetGLRefCount(), 0);

    // The last holder goes, so the texture must too. Its name was saved earlier because no image
    // is left to ask.
    copy.reset();
    EXPECT_FALSE(IsTexture(texture));
    EXPECT_EQ(AGLImage::GetImageGlobalCount(), images);
    EXPECT_EQ(AGLImage::GetImageGlobalBytes(), bytes);
}

TEST(AGLImageTests, FilesAndResourcesShowUpright)
{
    AGFixtureImage const fixture = MakeFixtureImage(5, 3);
    // Only the "image" source uses this decoded copy; the other two load the file themselves.
    AGImage decoded;
    ASSERT_TRUE(decoded.SetupFromFile(AKFilePath(AKString((gResources + "/grid.png").c_str()))));
    struct Source {
        char const* name;
        // A plain function pointer is enough because the lambdas capture nothing: the folder is a
        // global and the decoded image comes in as an argument.
        bool (*setup)(AGLImage*, AGImage const&);
    };
    Source const sources[] = {
        {"resource", [](AGLImage* im, AGImage const&) { return im->SetupFromResources(AKString("grid.png")); }},
        {"file",
         [](AGLImage* im, AGImage const&) {
             return im->SetupFromFile(AKFilePath(AKString((gResources + "/grid.png").c_str())));
         }},
        {"image", [](AGLImage* im, AGImage const& image) { return im->SetupFromImageStd(image); }},
    };
    for (Source const& s : sources) {
        SCOPED_TRACE(s.name);
        AGLMesaContext mesa(8, 8);
        ASSERT_TRUE(mesa.IsReady());
        AGLImage image;
        ASSERT_TRUE(s.setup(&image, decoded));
        EXPECT_EQ(image.GetWidth(), 5u);
        EXPECT_EQ(image.GetHeight(), 3u);
        // Both sides are truth values, so one line checks that the resource case keeps its name
        // and that the other two do not report it.
        EXPECT_EQ(image.GetResourceName() == AKString("grid.png"), std::string(s.name) == "resource");
        mesa.SharpContext(kRed).DrawImage(image, AGPoint{0, 0}, kAGAffineTransformIdentity, kAGImageQualityDefault);
        AGLPixels const pixels = mesa.Read();
        int wrong = 0;
        // The fixture counts its rows from the opposite end to the pixels read back: window row 0
        // must equal fixture row 2, and row 2 fixture row 0. An image shown upside down would fail
        // here.
        for (unsigned int y = 0; y < 3; ++y) {
            for (unsigned int x = 0; x < 5; ++x)
                wrong += pixels.At(int(x), int(y)) == fixture.At(x, 2 - y) ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0);
    }

    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    // Starts with a filled image, so that the checks below show a failed setup emptying it and not
    // merely leaving an empty one empty.
    AGLImage image = RedImage(2, 2);
    // The next two loads are meant to fail, so error logging is muted for just these calls and
    // must be turned on again after them.
    AKLogErrorMute();
    EXPECT_FALSE(image.SetupFromResources(AKString("missing.png")));
    EXPECT_FALSE(image.SetupFromFile(AKFilePath(AKString((gResources + "/missing.png").c_str()))));
    AKLogErrorUnmute();
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_TRUE(image.GetResourceName().IsEmpty());
    EXPECT_FALSE(image.SetupFromImageStd(AGImage()));
}

TEST(AGLImageTests, FramebufferBitmapsHoldTheirImageAndBecomeTextures)
{
    AGLMesaContext mesa(40, 40);
    ASSERT_TRUE(mesa.IsReady());
    // A translucent texture is copied into the framebuffer as it is.
    AGLBitmapRaw raw(3, 2, true);
    // Half-transparent pixels tell a copy from a blend: blending them into the framebuffer would
    // change the values read back below.
    raw.ClearPixels(AGColor::FromRGBA(100, 50, 0, 128));
    raw.DrawPixel(0, 0, kRed);
    AGLImage const image(raw);
    AGLBitmap const bitmap(image);
    ASSERT_NE(bitmap.GetFrameID(), kAGLNullFrameID);
    // 3 x 2 pixels at 4 bytes each are 24 bytes; the row length below is counted in pixels,
    // without padding.
    EXPECT_EQ(bitmap.GetByteCount(), 24u);
    EXPECT_EQ(bitmap.GetRowLength(), 3u);
    AGLPixels const held = mesa.Read(bitmap.GetFrameID(), 3, 2);
    EXPECT_EQ(held.At(0, 0), kRed);
    EXPECT_EQ(held.At(2, 1), AGColor::FromRGBA(100, 50, 0, 128));

    // Drawn into, then copied into a texture that keeps its pixels after
    // the framebuffer is gone.
    auto drawn = std::make_unique<AGLBitmap>(AGSize{20.4, 9.6});
    // Fractional sizes round to the nearest pixel: 20.4 becomes 20 and 9.6 becomes 10.
    ASSERT_EQ(drawn->GetWidth(), 20u);
    ASSERT_EQ(drawn->GetHeight(), 10u);
    drawn->ClearPixels(kAGColorBlue);
    drawn->ClearPixelsRect(kRed, {0, 0, 5, 5});
    AGLContext context = drawn->GetContextOfBitmap();
    context.options = 0;
    context.brush.SetStyleSolid(kRed);
    context.DrawRect({0, 0, 4, 3});
    AGLImage const copied(*drawn);
    drawn.reset();
    ASSERT_EQ(copied.GetWidth(), 20u);
    mesa.SharpContext(kRed).DrawImage(copied, AGPoint{10, 10}, kAGAffineTransformIdentity, kAGImageQualityDefault);
    AGLPixels const window = mesa.Read();
    // The 20 x 10 texture placed at (10, 10) ends at (30, 20). The far edges are exclusive, so its
    // last pixel is (29, 19).
    EXPECT_EQ(window.PaintedBounds(kGround), (AGRect{10, 10, 30, 20}));
    EXPECT_EQ(window.Count(kRed), 12u);
    EXPECT_EQ(window.At(10, 10), kRed);
    EXPECT_EQ(window.At(29, 19), kAGColorBlue);

    // A bitmap without a framebuffer accepts a clear and gives an image without a texture; in the
    // other direction, an empty image gives a bitmap without a framebuffer.
    AGLBitmap const none;
    none.ClearPixels(kRed);
    EXPECT_EQ(AGLImage(none).GetGLTexID(), kAGLNullTexID);
    EXPECT_TRUE(AGLBitmap(AGLImage()).GetFrameID() == kAGLNullFrameID);
}

TEST(AGLImageTests, ARefreshReusesAnUnsharedTextureOfTheSameSizeOnly)
{
    AGLMesaContext mesa(40, 40);
    ASSERT_TRUE(mesa.IsReady());
    // The bitmap can be const and still be cleared again and again, because its pixels are held by
    // the GL and not by the object.
    AGLBitmap const frame(4, 2);
    frame.ClearPixels(kRed);
    AGLImage image;
    ASSERT_TRUE(image.RefreshFromBitmap(frame));
    AGLTexID const texture = image.GetGLTexID();
    // Taken after the first refresh, so the image's own texture is already counted and any further
    // one would show.
    int const images = AGLImage::GetImageGlobalCount();

    // Alone and of the same size: new pixels in the same texture.
    frame.ClearPixels(kAGColorBlue);
    ASSERT_TRUE(image.RefreshFromBitmap(frame));
    EXPECT_EQ(image.GetGLTexID(), texture);
    EXPECT_EQ(AGLImage::GetImageGlobalCount(), images);
    // An unchanged texture name does not prove new content, so the texture is drawn: 4 x 2 gives 8
    // blue pixels.
    mesa.SharpContext(kRed).DrawImage(image, AGPoint{0, 0}, kAGAffineTransformIdentity, kAGImageQualityDefault);
    EXPECT_EQ(mesa.Read().Count(kAGColorBlue), 8u);

    // A copy keeps its pixels: the refreshed image takes a texture of its own.
    AGLImage const copy(image);
    frame.ClearPixels(kRed);
    ASSERT_TRUE(image.RefreshFromBitmap(frame));
    EXPECT_NE(image.GetGLTexID(), copy.GetGLTexID());
    // The two 4 x 2 images go to places that do not overlap, so a single read shows the old pixels
    // and the new ones side by side.
    mesa.SharpContext(kRed).DrawImage(copy, AGPoint{10, 10}, kAGAffineTransformIdentity, kAGImageQualityDefault);
    mesa.SharpContext(kRed).DrawImage(image, AGPoint{20, 20}, kAGAffineTransformIdentity, kAGImageQualityDefault);
    AGLPixels const window = mesa.Read();
    EXPECT_EQ(window.At(10, 10), kAGColorBlue);
    EXPECT_EQ(window.At(20, 20), kRed);

    // Another size: a new texture of that size.
    AGLBitmap const wider(6, 2);
    ASSERT_TRUE(image.RefreshFromBitmap(wider));
    EXPECT_EQ(image.GetWidth(), 6u);
    // A refresh from an empty bitmap fails and also empties the image; the earlier pixels are not
    // kept.
    EXPECT_FALSE(image.RefreshFromBitmap(AGLBitmap()));
    EXPECT_TRUE(image.IsEmpty());
}

TEST(AGLImageTests, PixelAccessOnAFramebufferIsRefusedAndLoggedOnce)
{
    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    // Capturing starts before the bitmap is made, so the exact line count below also requires its
    // creation to log nothing.
    LogCapture log;
    AGLBitmap bitmap(4, 4);
    // Two rounds make six refused calls but only three log lines, one for each method, in the
    // order of the first round.
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(bitmap.BaseAddress(), nullptr);
        bitmap.SetPixelColor(1, 1, kRed);
        EXPECT_EQ(bitmap.GetPixelColor(1, 1), AGColor(0));
    }
    std::vector<std::string> const lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("-1990"), std::string::npos);
    EXPECT_NE(lines[0].find("AGLBitmap::BaseAddress()"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("AGLBitmap::SetPixelColor()"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("AGLBitmap::GetPixelColor()"), std::string::npos) << lines[2];
}

// What a procedure saw; it fills the lower-left quarter of its bounds.
struct ProcCall {
    // Stays 0 when the procedure never runs, which is how the tests for areas without pixels tell.
    int calls = 0;
    double scale = 0;
    AGRect bounds = kAGNullRect;
    // Written by the scrolled procedures only; the plain ones leave it null.
    AGRect content = kAGNullRect;
};

// Records its arguments in the ProcCall behind data, then paints. The callback type passes data as
// const, so the cast is needed to write, and it is valid because the tests pass ProcCall objects
// that are not const themselves.
void GLQuarter(AGLContext const& context, double scale, AGRect const& bounds, void const* data)
{
    ProcCall* call = const_cast<ProcCall*>(static_cast<ProcCall const*>(data));
    ++call->calls;
    call->scale = scale;
    call->bounds = bounds;
    // The context comes in as const; options and brush are changed on a copy.
    AGLContext c = context;
    c.options = 0;
    c.brush.SetStyleSolid(kRed);
    // For bounds of 10 x 5 units this is a rectangle of 5 x 2.5 units at the origin.
    c.DrawRect({0, 0, bounds.x2 / 2, bounds.y2 / 2});
}

void CGQuarter(AGContext const& context, double scale, AGRect const& bounds, void const* data)
{
    ProcCall* call = const_cast<ProcCall*>(static_cast<ProcCall const*>(data));
    ++call->calls;
    call->scale = scale;
    call->bounds = bounds;
    AGContext c = context;
    c.options = 0;
    c.brush.SetStyleSolid(kRed);
    c.DrawRect({0, 0, bounds.x2 / 2, bounds.y2 / 2});
}

// Stores the content rectangle and leaves counting and painting to GLQuarter, which gets the same
// data. One render therefore still counts as one call.
void GLScrolled(AGLContext const& context, double scale, AGRect const& bounds, AGRect const& content, void const* data)
{
    static_cast<ProcCall*>(const_cast<void*>(data))->content = content;
    GLQuarter(context, scale, bounds, data);
}

void CGScrolled(AGContext const& context, double scale, AGRect const& bounds, AGRect const& content, void const* data)
{
    static_cast<ProcCall*>(const_cast<void*>(data))->content = content;
    CGQuarter(context, scale, bounds, data);
}

TEST(AGLImageTests, ProceduresRenderAtTheDisplayScaleAndShowUpright)
{
    // Must equal the rectangle written out in the scrolled cases below: their lambdas convert to
    // plain function pointers and so cannot capture this local.
    AGRect const content = {100, 0, 110, 5};
    struct Case {
        char const* name;
        double expectedScale;
        AGLImage* (*render)(ProcCall*);
        // A GL procedure's units are the scale's, not the display's: its
        // quarter of 5 x 2.5 units covers as many framebuffer pixels.
        AGRect painted;
    };
    Case const cases[] = {
        {"GL",
         1,
         [](ProcCall* c) {
             // 10 x 5 units with the factors 1 and 2 give a texture of 20 x 10 pixels, yet the GL
             // procedure is told scale 1. Its half row does not show, so 2 rows are expected, not
             // 2.5.
             return AGLImageCreateWithProc(GLQuarter, {10, 5}, 1, 2, c);
         },
         {0, 0, 5, 2}},
        {"off-screen",
         2,
         [](ProcCall* c) {
             // Here the scale of 2 applies to the drawing as well: 5 x 2.5 units become 10 x 5
             // pixels, a true quarter of the 20 x 10 texture.
             return AGLImageCreateWithProc(CGQuarter, {10, 5}, 1, 2, c);
         },
         {0, 0, 10, 5}},
        {"GL scrolled",
         1,
         [](ProcCall* c) {
             return AGLImageScrolledCreateWithProc(GLScrolled, {10, 5}, AGRect{100, 0, 110, 5}, 1, 2, c);
         },
         {0, 0, 5, 2}},
        {"off-screen scrolled",
         2,
         [](ProcCall* c) {
             return AGLImageScrolledCreateWithProc(CGScrolled, {10, 5}, AGRect{100, 0, 110, 5}, 1, 2, c);
         },
         {0, 0, 10, 5}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AGLMesaContext mesa(32, 16);
        ASSERT_TRUE(mesa.IsReady());
        ProcCall call;
        // The create functions return an image the caller owns. The procedure has already run by
        // then, so call can be checked at once.
        std::unique_ptr<AGLImage> const image(c.render(&call));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(call.calls, 1);
        EXPECT_EQ(call.scale, c.expectedScale);
        // Bounds are in units and start at 0 even for the scrolled cases, whose content starts at
        // 100; the position in the content arrives only through the content rectangle.
        EXPECT_EQ(call.bounds, (AGRect{0, 0, 10, 5}));
        if (std::string(c.name).find("scrolled") != std::string::npos) {
            EXPECT_EQ(call.content, content);
        }
        EXPECT_EQ(image->GetWidth(), 20u);
        EXPECT_EQ(image->GetHeight(), 10u);
        mesa.SharpContext(kRed).DrawImage(*image, AGPoint{0, 0}, kAGAffineTransformIdentity, kAGImageQualityDefault);
        AGLPixels const pixels = mesa.Read();
        AGLMesaContext::Dump(pixels, "gl-proc-quarter");
        EXPECT_EQ(pixels.PaintedBounds(kGround), c.painted);
        // With the bounds already checked, a red count equal to their area shows that the
        // rectangle is filled without gaps: 5 x 2 = 10 or 10 x 5 = 50 pixels.
        EXPECT_EQ(pixels.Count(kRed), unsigned((c.painted.x2 - c.painted.x1) * (c.painted.y2 - c.painted.y1)));
    }
}

TEST(AGLImageTests, AProcedureWithoutPixelsGivesAnEmptyImageAndDoesNotRun)
{
    AGLMesaContext mesa(16, 16);
    ASSERT_TRUE(mesa.IsReady());
    {
        LogCapture log;
        ProcCall call;
        // A width of 0.2 is positive but rounds to 0 pixels, which gives an empty image, not a
        // null pointer.
        std::unique_ptr<AGLImage> const image(AGLImageCreateWithProc(GLQuarter, {0.2, 5}, 1, 1, &call));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->IsEmpty());
        EXPECT_EQ(call.calls, 0);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("-1989"), std::string::npos);
        // Nothing reached the window either.
        EXPECT_EQ(mesa.Read().PaintedBounds(kGround), kAGNullRect);
    }
    ProcCall call;
    std::unique_ptr<AGLImage> const image(AGLImageCreateWithProc(CGQuarter, {10, 0.2}, 1, 1, &call));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsEmpty());
    EXPECT_EQ(call.calls, 0);
    // A size of zero or less is refused earlier than one that merely rounds to nothing: the result
    // is a null pointer, and there is no image to delete.
    EXPECT_EQ(AGLImageCreateWithProc(GLQuarter, {0, 5}, 1, 1, &call), nullptr);
    EXPECT_EQ(AGLImageCreateWithProc(CGQuarter, {5, -1}, 1, 1, &call), nullptr);
}

// The levels of a texture's mipmap, read back from the GL: bytes of each
// level as stored (B, G, R, A), down to 1 x 1.
std::vector<std::vector<uint8_t>> TextureLevels(AGLTexID texture, std::vector<std::pair<int, int>>* sizes)
{
    std::vector<std::vector<uint8_t>> levels;
    glBindTexture(GL_TEXTURE_2D, texture);
    // There is no upper limit: the loop ends at the first level that has no size. A 5 x 3 texture
    // gives 5 x 3, 2 x 1 and 1 x 1; one without a mipmap gives its base level only.
    for (GLint level = 0;; ++level) {
        // Width and height start at 0 so that a query which fails and writes nothing also ends the
        // loop.
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        if (width == 0 || height == 0)
            break;
        sizes->emplace_back(width, height);
        levels.emplace_back(size_t(width) * height * 4);
        // Pixels of 4 bytes keep each row a multiple of the GL's default pack alignment of 4, so
        // no padding is written and the buffer size above is exact.
        glGetTexImage(GL_TEXTURE_2D, level, GL_BGRA, GL_UNSIGNED_BYTE, levels.back().data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return levels;
}

TEST(AGLImageTests, BitmapTexturesCarryTheMipmapTheGLWouldGenerate)
{
    // Mipmaps of bitmap textures are on by default; each level must be the
    // one the GL's own generation makes (within one step of 8 bits, its
    // rounding), at odd and even sizes, down to 1 x 1.
    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    // Without this option the image's texture would have no smaller levels to compare, so the
    // precondition is checked first.
    ASSERT_TRUE(AGLGraphicsLow::IsRenderOption(kAGLRenderOptionMipmapBitmap));
    struct Case {
        unsigned int width;
        unsigned int height;
    };
    // The sizes cover uneven halving: 37 goes to 18, 9, 4, 2, 1, and at 300 x 7 the height reaches
    // 1 at level 2 while the width goes on shrinking to level 8.
    Case const cases[] = {{64, 64}, {37, 20}, {5, 3}, {1, 9}, {300, 7}, {2, 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        AGBitmap bitmap(c.width, c.height, 0);
        ASSERT_NE(bitmap.GetPixels(), nullptr);
        // Rows may be longer than the visible width. The whole row is filled and the reference
        // texture is made this wide, so padding takes part in the comparison too.
        unsigned int const rowLength = bitmap.GetRowLength();
        // Premultiplied pixels with sharp edges and gradients.
        uint32_t seed = 12345u + c.width * 7u + c.height;
        for (unsigned int y = 0; y < c.height; ++y)
            for (unsigned int x = 0; x < rowLength; ++x) {
                // Unsigned arithmetic wraps, so the sequence is well defined and each size gets
                // the same pixels on every run.
                seed = seed * 1103515245u + 12345u;
                // Every third diagonal is opaque and the rest take their alpha from the sequence,
                // which puts hard alpha edges between neighbours.
                uint32_t const alpha = (x + y) % 3 == 0 ? 255u : (seed >> 24);
                // A ramp from 0 to 255 along the row, shifted by noise and wrapped at 256. The
                // maximum avoids a division by zero when a row is one pixel long.
                uint32_t const level = (x * 255u / std::max(1u, rowLength - 1) + (seed >> 16)) % 256u;
                // Premultiplied, so no colour exceeds its alpha: level 200 at alpha 128 gives red
                // 200 * 128 / 255 = 100 and green 55 * 128 / 255 = 27.
                uint32_t const red = level * alpha / 255u;
                uint32_t const green = (255u - level) * alpha / 255u;
                uint32_t const blue = ((seed >> 8) & 0xFFu) * alpha / 255u;
                bitmap.GetPixels()[size_t(y) * rowLength + x] = (alpha << 24) | (red << 16) | (green << 8) | blue;
            }
        AGLImage const image(bitmap);
        ASSERT_NE(image.GetGLTexID(), kAGLNullTexID);

        // The reference gets the same pixels, but its smaller levels come from glGenerateMipmap.
        GLuint reference = 0;
        glGenTextures(1, &reference);
        glBindTexture(GL_TEXTURE_2D, reference);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(rowLength), GLsizei(c.height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     bitmap.GetPixels());
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);

        std::vector<std::pair<int, int>> sizes;
        std::vector<std::pair<int, int>> expectedSizes;
        auto const levels = TextureLevels(image.GetGLTexID(), &sizes);
        auto const expected = TextureLevels(reference, &expectedSizes);
        // Both sets of levels are already in memory. Deleting the reference before the assertions
        // keeps it from leaking when one of them leaves the test.
        glDeleteTextures(1, &reference);
        // Equal size lists also mean equally many levels of equal byte counts, so the indexing of
        // expected below stays in range.
        ASSERT_EQ(sizes, expectedSizes);
        ASSERT_EQ(sizes.back(), std::make_pair(1, 1));
        for (size_t level = 0; level < levels.size(); ++level) {
            // Keeps the largest difference over all bytes of a level, so a bad level gives one
            // failure with its number and not one for each byte.
            int worst = 0;
            for (size_t k = 0; k < levels[level].size(); ++k)
                worst = std::max(worst, std::abs(int(levels[level][k]) - int(expected[level][k])));
            EXPECT_LE(worst, 1) << "level " << level;
        }
    }
}

}  // namespace
