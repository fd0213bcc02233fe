#pragma once

// CTooltipServices: the widget layer's tooltip texts from the application's
// shared tooltip table (CTooltipMgr). A reload empties the table and loads
// the resource file again. The application installs it at start-up and
// removes it at shut-down. Main thread only.

#include "widgets/services/LTooltipServices.h"

class CTooltipServices : public LTooltipServices
{
public:
    AKString GetTooltipString(unsigned int tooltipID) const override;
    void ReloadTooltipTexts() const override;
};
