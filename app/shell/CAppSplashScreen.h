#pragma once

// The splash screen shown at start-up. Not built yet: nothing is shown.
void CAppShowSplashScreen();
