// The game's control bindings: key, mouse and joystick bindings and three switches,
// their defaults, the key names, and their load and save with the main settings.
#ifndef VARNIX_SETUP_BINDINGS_H
#define VARNIX_SETUP_BINDINGS_H

#include "settings.h"

void LoadBindings(SettingsKey key);
void SaveBindings(SettingsKey key);
void RunControlsDialog(HWND mainDialog);

#endif
