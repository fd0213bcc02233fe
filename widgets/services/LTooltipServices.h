#pragma once

// LTooltipServices: the tooltip texts, which the application keeps above the
// widget layer. Panels carry a small tooltip ID; the floating tooltip asks
// the installed services for the text of an ID, and a renderer that reloads
// its appearance asks them to reload the texts. The application installs an
// object of its own at start-up; tests install fakes. Until then, and after
// Install(nullptr), this base answers an empty text for every ID (no tooltip
// shows) and reloads nothing. Main thread only.

#include "foundation/text/AKString.h"

class LTooltipServices
{
public:
    LTooltipServices() = default;
    virtual ~LTooltipServices() = default;

    LTooltipServices(LTooltipServices const&) = delete;
    LTooltipServices& operator=(LTooltipServices const&) = delete;

    // The text of the tooltip ID; empty when it has none. Base: empty.
    virtual AKString GetTooltipString(unsigned int tooltipID) const;
    // Reads the texts again (an edited resource file takes effect). Base:
    // nothing.
    virtual void ReloadTooltipTexts() const;

    // The installed services; null installs the base again. The object
    // stays owned by the caller and must outlive its installation.
    static void Install(LTooltipServices const* services);
    static LTooltipServices const& Get();
};
