// SPDX-License-Identifier: BSD-2-Clause
// The Netgame Settings dialog (resource 1002) and its key: the number of players,
// this machine's player number, the port, seven node fields, the drone and its view,
// and the game mode. OK writes the Netgame key at once; Cancel leaves it alone.
#pragma once

#include "platform.h"

// Runs the dialog, owned by the main dialog, when its Netgame box has just been
// checked; does nothing when the box has just been unchecked.
void RunNetgameDialog(HWND mainDialog);
