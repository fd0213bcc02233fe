#pragma once

// CTooltipMgr: the texts of the document view's tooltips, by tooltip ID.
// Panels carry a small tooltip ID; the texts come from the resource
// "Tooltips_EN.txt": fields separated by "#", pairing up as name, text, name,
// text ... after an ignored first field. "$name" inside a text stands for the
// text of that name. Main thread only.

#include "foundation/text/AKString.h"

#include <vector>

constexpr unsigned int kCTooltipCount = 110;

class CTooltipMgr
{
public:
    static CTooltipMgr sShared;

    CTooltipMgr() = default;
    virtual ~CTooltipMgr() = default;

    // Loads the table from the resources when it is empty. A missing or empty
    // resource leaves every text empty. Returns 0.
    int Initialize();
    void Terminate();
    // The text of the ID; empty outside the table and while it is not loaded.
    AKString GetTooltipString(unsigned int tooltipID) const;

    // Builds the table from the text of a tooltip file (also used by the
    // loader above).
    void LoadFromText(AKString const& fileText);

    // The name each ID takes its text from in the resource file.
    static char const* GetTooltipName(unsigned int tooltipID);

private:
    std::vector<AKString> mTable;
};
