/*
 * Forwards to the one shared tooltip table; a reload must empty it first, since Initialize loads
 * only an empty table.
 */
#include "app/shell/CTooltipServices.h"

#include "app/shell/CTooltipMgr.h"

AKString CTooltipServices::GetTooltipString(unsigned int tooltipID) const
{
    return CTooltipMgr::sShared.GetTooltipString(tooltipID);
}

void CTooltipServices::ReloadTooltipTexts() const
{
    CTooltipMgr::sShared.Terminate();
    CTooltipMgr::sShared.Initialize();
}
