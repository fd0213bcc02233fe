#pragma once

// CTooltipMgr: the texts of the document view's tooltips, by tooltip ID.
// The texts are not loaded yet: every ID gives the empty text. Main thread
// only.

#include "foundation/text/AKString.h"

class CTooltipMgr
{
public:
    static CTooltipMgr sShared;

    CTooltipMgr() = default;
    virtual ~CTooltipMgr() = default;

    int Initialize() { return 0; }
    void Terminate() {}
    AKString GetTooltipString(unsigned int) const { return AKString(); }
};
