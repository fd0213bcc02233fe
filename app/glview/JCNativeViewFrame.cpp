/*
 * Draws one frame in a fixed order: context first, then a resize notice if the size changed, then
 * the paint.
 */
#include "app/glview/JCNativeViewFrame.h"

#include "app/glview/JCNativeComponent.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLHelpers.h"

void JCNativeViewFrame::Draw(JCNativeComponent& owner, AGSize const& size)
{
    AGLContext const context(nullptr, size);
    AGRect const bounds{0, 0, size.width, size.height};
    if (bounds.x1 != mCurrBounds.x1 || bounds.y1 != mCurrBounds.y1 || bounds.x2 != mCurrBounds.x2 ||
        bounds.y2 != mCurrBounds.y2) {
        // Stored before the owner is called, so a nested Draw of the same size sends no second
        // notice.
        mCurrBounds = bounds;
        AGLHelpers::SetViewPortFor2D(static_cast<unsigned int>(size.width > 0 ? size.width : 0),
                                     static_cast<unsigned int>(size.height > 0 ? size.height : 0));
        owner.nativeViewResized(size);
    }
    owner.nativeViewPaint(context);
}
