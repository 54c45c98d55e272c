// The Netgame Settings dialog (resource 1002) and its key.
#ifndef VARNIX_SETUP_NETGAME_H
#define VARNIX_SETUP_NETGAME_H

#include "platform.h"

void OpenNetgameDialog(HWND mainDialog);

#endif
