#include "app/shell/CTooltipMgr.h"

CTooltipMgr CTooltipMgr::sShared;
