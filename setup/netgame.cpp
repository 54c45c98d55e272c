#include "netgame.h"

void OpenNetgameDialog(HWND) {}
