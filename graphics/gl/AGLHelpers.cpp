/*
 * Sets up the current GL context for 2-D drawing and redirects drawing into a framebuffer object
 * for the length of a scope. The set-up functions keep no state of their own. AGLBitmapLocker
 * does: its constructors bind the frame and, given a size, save the view before replacing it, and
 * its destructor undoes this from the saved values.
 */
#include "graphics/gl/AGLHelpers.h"

#include "graphics/gl/internal/AGLOpenGL.h"

#include <algorithm>
#include <cmath>

void AGLHelpers::SetViewPortFor2D(unsigned int width, unsigned int height)
{
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, double(width), 0.0, double(height), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}

AGSize AGLHelpers::GetViewPortSize()
{
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    return AGSize{double(v[2] - v[0]), double(v[3] - v[1])};
}

AGSize AGLHelpers::GetViewPortSizeMax()
{
    GLint v[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, v);
    return AGSize{double(v[0]), double(v[1])};
}

void AGLHelpers::ClearPixels(AGColor color)
{
    glClearColor(float(color.GetRed()) / 255.0f, float(color.GetGreen()) / 255.0f, float(color.GetBlue()) / 255.0f,
                 float(color.GetAlpha()) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

AGLBitmapLocker::AGLBitmapLocker(AGLFrameID frame) : fFrame(frame)
{
    if (fFrame != kAGLNullFrameID)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fFrame);
}

AGLBitmapLocker::AGLBitmapLocker(AGLFrameID frame, double width, double height) : AGLBitmapLocker(frame)
{
    if (fFrame == kAGLNullFrameID)
        return;
    // The window's viewport and projection would clip and scale the
    // framebuffer's content: draw in the framebuffer's own pixels.
    glGetIntegerv(GL_VIEWPORT, fViewport);
    glGetIntegerv(GL_MATRIX_MODE, &fMatrixMode);
    glGetDoublev(GL_PROJECTION_MATRIX, fProjection);
    fViewSaved = true;
    // Rounds to whole pixels and turns negative sizes into 0: 100.5 becomes 101.
    double const w = std::max(0.0, std::floor(width + 0.5));
    double const h = std::max(0.0, std::floor(height + 0.5));
    glViewport(0, 0, GLsizei(w), GLsizei(h));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    // Puts the caller's matrix mode back, so that its next matrix calls reach the stack it had
    // chosen. The model-view matrix is left as it was.
    glMatrixMode(GLenum(fMatrixMode));
}

AGLBitmapLocker::~AGLBitmapLocker()
{
    if (fFrame == kAGLNullFrameID)
        return;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // False when only the frame was given; the saved fields then hold zeros and must not be
    // loaded.
    if (fViewSaved) {
        glViewport(fViewport[0], fViewport[1], fViewport[2], fViewport[3]);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(fProjection);
        glMatrixMode(GLenum(fMatrixMode));
    }
}
