/*
 * Draws numbered discs on demand and keeps one per index for all pads. The drawing procedure
 * receives the cache itself as user data and asks it which number to draw, so GetHandleImage has
 * to store the index before it starts the drawing. The cache owns the images: a pointer it handed
 * out is no longer valid after Clear.
 */
#include "docview/players/CPanelCrsMapImages.h"

#include "docview/players/CPanelCrsMapRange.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/images/AGGraphicsMgr.h"
#include "graphics/images/AGImage.h"
#include "graphics/images/AGImageProcs.h"

#include <cstdio>

CPanelCrsMapImages CPanelCrsMapImages::sShared;

namespace {

// A disc over the whole square with the number centred on it.
void DrawHandlePicture(AGContext const& context, double, AGRect const& bounds, void const* userData)
{
    auto const* images = static_cast<CPanelCrsMapImages const*>(userData);
    AGContext disc(context);
    disc.brush.SetStyleSolid(kCPanelCrsMapHandleBackColor);
    disc.pen.SetStyleNone();
    disc.DrawEllipseInRect(bounds);

    char number[8];
    // The highest index is 98, so the text is at most "99" and fits the buffer.
    std::snprintf(number, sizeof number, "%u", images->GetDrawingIndex() + 1);
    AGContext text(context);
    text.brush.SetStyleSolid(kCPanelCrsMapHandleLetterColor);
    text.pen.SetStyleNone();
    AGFont const font(AKString(kCPanelCrsMapHandleLetterFontName), kCPanelCrsMapHandleLetterFontSize);
    text.DrawText(AKString(number), font, bounds, 0, 0);
}

}  // namespace

CPanelCrsMapImages::CPanelCrsMapImages() = default;
CPanelCrsMapImages::~CPanelCrsMapImages() = default;

AGImage const* CPanelCrsMapImages::GetHandleImage(unsigned int index)
{
    if (index >= kCPanelCrsMapNumberedHandles)
        return nullptr;
    if (fImages[index] == nullptr) {
        fDrawingIndex = index;
        AGSize const size{kCPanelCrsMapHandleSize, kCPanelCrsMapHandleSize};
        fImages[index].reset(AGImageCreateWithProc(DrawHandlePicture, size, 2.0, gAGDisplayScale, this));
    }
    AGImage const* const image = fImages[index].get();
    // An empty image stays in its slot and gives null on each call without being drawn again,
    // while a null slot is tried again next time.
    return image != nullptr && !image->IsEmpty() ? image : nullptr;
}

void CPanelCrsMapImages::Clear()
{
    for (auto& image : fImages)
        image.reset();
}

unsigned int CPanelCrsMapImages::CountImages() const
{
    unsigned int n = 0;
    for (auto const& image : fImages)
        n += image != nullptr ? 1 : 0;
    return n;
}
