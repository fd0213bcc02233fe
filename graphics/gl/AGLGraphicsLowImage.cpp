// Textures, framebuffer objects and the drawing of textures.

#include "graphics/gl/AGLGraphicsLow.h"

#include "foundation/system/AKLog.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLBitmap.h"
#include "graphics/gl/AGLBitmapRaw.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLHelpers.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/internal/AGLDrawState.h"
#include "graphics/gl/internal/AGLMipmapLevels.h"
#include "graphics/gl/internal/AGLOpenGL.h"

namespace {

// Acts on the texture currently bound. OpenGL's default minifying filter expects mipmaps, so a
// texture with a single level must be given GL_LINEAR, or it counts as incomplete and is not
// sampled. With mipmaps set, the caller has to supply the smaller levels.
void SetFilters(bool mipmaps)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
}

// A texture of the pixels (B, G, R, A bytes, first row at the bottom).
AGLTexID UploadPixels(void const* pixels, unsigned int width, unsigned int height, bool mipmaps)
{
    // Tested before a name is generated, so nothing has to be released on this way out.
    if (pixels == nullptr || width == 0 || height == 0)
        return kAGLNullTexID;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0)
        return kAGLNullTexID;
    glBindTexture(GL_TEXTURE_2D, texture);
    // Clamping keeps linear filtering at one edge from mixing in texels of the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    SetFilters(mipmaps);
    // GL copies the pixels during the call, so the caller may free or change them afterwards. Four
    // bytes per pixel make every row a multiple of 4, which fits the default unpack alignment at
    // any width.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    // The levels the GL would generate, filtered here from the pixels at hand.
    if (mipmaps)
        AGLUploadMipmapLevels(pixels, width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace

AGLTexID AGLGraphicsLow::AGLImageBuildGLTex(AGLBitmap const& bitmap)
{
    if (bitmap.GetFrameID() == kAGLNullFrameID || bitmap.GetWidth() == 0 || bitmap.GetHeight() == 0)
        return kAGLNullTexID;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0)
        return kAGLNullTexID;
    bool const mipmaps = IsRenderOption(kAGLRenderOptionMipmapFrame);
    // glCopyTexImage2D reads from the bound framebuffer, so this must come before the copy. On
    // return framebuffer 0 is bound, whatever was bound before; a caller drawing into another one
    // has to bind it again.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, bitmap.GetFrameID());
    glBindTexture(GL_TEXTURE_2D, texture);
    SetFilters(mipmaps);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, GLsizei(bitmap.GetWidth()), GLsizei(bitmap.GetHeight()), 0);
    // Derived from level 0, so it has to follow the copy.
    if (mipmaps)
        glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return texture;
}

bool AGLGraphicsLow::AGLImageCopyGLTex(AGLTexID texture, AGLBitmap const& bitmap)
{
    if (texture == kAGLNullTexID || bitmap.GetFrameID() == kAGLNullFrameID || bitmap.GetWidth() == 0 ||
        bitmap.GetHeight() == 0)
        return false;
    bool const mipmaps = IsRenderOption(kAGLRenderOptionMipmapFrame);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, bitmap.GetFrameID());
    glBindTexture(GL_TEXTURE_2D, texture);
    // Set again on each copy, since the render option may have changed after the texture was made.
    // If it was switched on meanwhile, the filter now wants the smaller levels, and the generation
    // below provides them.
    SetFilters(mipmaps);
    // Writes into the existing storage, which is why the texture must already have the bitmap's
    // size.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(bitmap.GetWidth()), GLsizei(bitmap.GetHeight()));
    // Without this the smaller levels would go on showing the previous content.
    if (mipmaps)
        glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return true;
}

AGLTexID AGLGraphicsLow::AGLImageBuildGLTex(AGLBitmapRaw const& bitmap)
{
    return UploadPixels(bitmap.GetPixels(), bitmap.GetWidth(), bitmap.GetHeight(),
                        IsRenderOption(kAGLRenderOptionMipmapFrame));
}

AGLTexID AGLGraphicsLow::AGLImageBuildGLTex(AGBitmap const& bitmap)
{
    // UploadPixels declares four bytes per pixel and would misread any other layout.
    if (bitmap.GetBytesPerPixel() != 4)
        return kAGLNullTexID;
    // UploadPixels takes rows that follow each other without a gap, so the full row length is
    // passed as the width.
    return UploadPixels(bitmap.GetPixels(), bitmap.GetRowLength(), bitmap.GetHeight(),
                        IsRenderOption(kAGLRenderOptionMipmapBitmap));
}

void AGLGraphicsLow::AGLImageDeleteGLTex(AGLTexID texture)
{
    if (texture != kAGLNullTexID) {
        GLuint const name = texture;
        glDeleteTextures(1, &name);
    }
}

bool AGLGraphicsLow::AGLBitmapBuildGLFrame(AGLFrameID* frame, AGLRenderID* render, unsigned int width,
                                           unsigned int height)
{
    *frame = kAGLNullFrameID;
    *render = kAGLNullRenderID;
    if (width < 1 || height < 1) {
        AKLogError(kAGLErrorEmptyBitmap, "OpenGL can't complete with an empty image or bitmap");
        return false;
    }
    GLuint f = 0, r = 0;
    // Both names are requested before either is tested; the cleanup at the end copes with one
    // missing. With f = 0 and r = 7, it deletes renderbuffer 7 and skips the framebuffer.
    glGenFramebuffersEXT(1, &f);
    glGenRenderbuffersEXT(1, &r);
    // Takes the value AKLogError returns; non-zero means failure and leads to the common cleanup.
    int status = 0;
    if (f == 0) {
        status = AKLogError(kAGLErrorGenFramebuffer, "OpenGL glGenFramebuffersEXT() can't generate correct ID");
    } else if (r == 0) {
        status = AKLogError(kAGLErrorGenRenderbuffer, "OpenGL glGenRenderbuffersEXT() can't generate correct ID");
    } else {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, f);
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, r);
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA, GLsizei(width), GLsizei(height));
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, r);
        GLenum const check = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
        if (check == GL_FRAMEBUFFER_COMPLETE_EXT) {
            // New renderbuffer storage has undefined content, and clearing it needs a complete
            // framebuffer, hence the place after the check. The clear colour stays set in the GL
            // state.
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        } else {
            status = AKLogError(kAGLErrorFramebufferStatus, "OpenGL glCheckFramebufferStatusEXT() returns error %d",
                                int(check));
        }
        // Unbound on success and failure alike, so the names are no longer bound when the cleanup
        // deletes them.
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    if (status != 0) {
        AGLBitmapDeleteGLFrame(f, r);
        return false;
    }
    *frame = f;
    *render = r;
    return true;
}

void AGLGraphicsLow::AGLBitmapDeleteGLFrame(AGLFrameID frame, AGLRenderID render)
{
    if (render != kAGLNullRenderID) {
        GLuint const name = render;
        glDeleteRenderbuffersEXT(1, &name);
    }
    if (frame != kAGLNullFrameID) {
        GLuint const name = frame;
        glDeleteFramebuffersEXT(1, &name);
    }
}

// The quality is not used: the filtering was fixed on the texture by SetFilters when it was built
// or copied.
bool AGLGraphicsLow::AGLContextDrawImage(AGLContext const& context, AGLImage const& image, AGPoint const& point,
                                         AGAffineTransform const& transform, AGImageQuality, bool blend)
{
    if (image.GetGLTexID() == kAGLNullTexID || context.opacity < kAGLMinOpacity)
        return false;
    // Declared before the draw state, so it is destroyed after it and the target outlasts the
    // state.
    AGLBitmapLocker locker(context.frame, context.width, context.height);
    AGLDrawState state;
    state.Texture(image.GetGLTexID());
    if (blend) {
        // The texture is premultiplied: the opacity scales all four channels
        // and the source is added as it is, whatever the opacity.
        double const o = context.opacity;
        state.BlendPremultiplied();
        // With tint 1 and opacity 0.5 the colour is 0.5 in all four channels: a premultiplied
        // texel (0.4, 0.2, 0, 0.8) becomes (0.2, 0.1, 0, 0.4), still premultiplied. The tint
        // touches the colours but not alpha.
        glColor4d(context.tint * o, context.tint * o, context.tint * o, o);
    } else {
        // Unblended, the texture goes out unchanged: tint is ignored, and opacity matters just for
        // the early return above.
        glColor4d(1.0, 1.0, 1.0, 1.0);
    }
    // The translation comes first, so the transform also acts on the point. With point (10, 0) and
    // a scale of 2, the image's origin lands at (20, 0), not (10, 0).
    AGAffineTransform const at = AGAffineTransformMakeTranslation(point.x, point.y);
    AGLPushTransform(context, AGAffineTransformConcat(at, transform));
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    double const w = image.GetWidth(), h = image.GetHeight();
    glBegin(GL_QUADS);
    // Texture row 0 sits at y = 0, the lower edge, matching pixels stored from the bottom row up.
    glTexCoord2d(0.0, 0.0);
    glVertex2d(0.0, 0.0);
    glTexCoord2d(1.0, 0.0);
    glVertex2d(w, 0.0);
    glTexCoord2d(1.0, 1.0);
    glVertex2d(w, h);
    glTexCoord2d(0.0, 1.0);
    glVertex2d(0.0, h);
    glEnd();
    AGLPopTransform();
    return true;
}
