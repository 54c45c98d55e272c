// SPDX-License-Identifier: BSD-2-Clause
// Resource and control ids of the setup program. Shared by the resource script
// and the C++ sources, so it holds preprocessor definitions only.
#pragma once

#define IDI_SETUP 1000
#define IDD_MAIN 1001
#define IDD_NETGAME 1002

// Main dialog
#define IDC_RESOLUTION 101
#define IDC_SAVE_EXIT 102
#define IDC_FULLSCREEN 103
#define IDC_DLL 104
#define IDC_ADVANCED 105
#define IDC_HIGH_SOUND 106
#define IDC_NETGAME 107
#define IDC_PARAMETERS 108
#define IDC_CONTROLS 109
#define IDC_FIX_SPRITES 110
#define IDC_HEAP_SIZE 111
#define IDC_RESOLUTION_LABEL 1101
#define IDC_DLL_LABEL 1104
#define IDC_PARAMETERS_LABEL 1108
#define IDC_HEAP_SIZE_LABEL 1111

// Netgame Settings dialog
#define IDC_NUM_PLAYERS 200
#define IDC_DRONE 201
#define IDC_VIEW_BACK 202
#define IDC_VIEW_LEFT 203
#define IDC_VIEW_RIGHT 204
#define IDC_PLAYER 205
#define IDC_COOPERATIVE 206
#define IDC_DEATHMATCH 207
#define IDC_DEATHMATCH2 208
#define IDC_PORT 109
#define IDC_NODE_FIRST 220 // "Node &1" to "Node &7" are 220 to 226

// Advanced Settings dialog (built in memory): option i has field 1000 + i
#define IDC_OPTION_FIELD_FIRST 1000

// Controls dialog (built in memory)
#define IDC_KEY_BUTTON_FIRST 1000 // key action k: button 1000 + 2k, key name 1001 + 2k
#define IDC_KEY_NAME_FIRST 1001
#define IDC_MOUSE_BUTTON_FIRST 1100    // button action k: 1100 + k
#define IDC_JOYSTICK_BUTTON_FIRST 1200 // button action k: 1200 + k
#define IDC_USE_MOUSE 101
#define IDC_USE_JOYSTICK 102
#define IDC_ANALOGUE_JOYSTICK 103
#define IDC_CONTROLS_LABEL 0 // column headings and button-action labels, never addressed

// Select Key dialog (built in memory): the key at layout index i is 1000 + i
#define IDC_PICKER_KEY_FIRST 1000
