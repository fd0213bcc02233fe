#pragma once

// Every appearance record kind of the widget layer.

#include "widgets/appearance/LAppearButton.h"
#include "widgets/appearance/LAppearTimedIndicator.h"
#include "widgets/appearance/LAppearStaticPicture.h"
#include "widgets/appearance/LAppearSlider.h"
#include "widgets/appearance/LAppearStaticText.h"
#include "widgets/appearance/LAppearence.h"
