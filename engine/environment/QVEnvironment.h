#pragma once

// The engine environment in one include: the engine's start and stop, its
// start options, the standard folders and the localisation hooks.

#include "engine/environment/QVLibBasicOptions.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/environment/QVLocale.h"
#include "engine/environment/QVMathFormula.h"
#include "engine/environment/QVStandardFolders.h"
