#include "bindings.h"

void LoadBindings(SettingsKey) {}
void SaveBindings(SettingsKey) {}
