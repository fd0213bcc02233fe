#pragma once

// Every appearance record kind of the widget layer.

#include "widgets/appearance/LAppearButton.h"
#include "widgets/appearance/LAppearIndicators.h"
#include "widgets/appearance/LAppearPicture.h"
#include "widgets/appearance/LAppearSlider.h"
#include "widgets/appearance/LAppearText.h"
#include "widgets/appearance/LAppearence.h"
