#include "app/shell/CAppSplashScreen.h"

void CAppShowSplashScreen() {}
