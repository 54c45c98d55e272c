// SPDX-License-Identifier: BSD-2-Clause
// Runs the real main dialog under a test user.
#pragma once

#include "host_fixture.h"
#include "launch.h"
#include "main_dialog.h"
#include "resource.h"
#include "settings.h"

class MainDialogTest : public HostTest {
  protected:
    // The dialog's result: 1 for Save+Run, 0 for Save+Exit and Exit.
    static INT_PTR RunMainDialog(host::User user) {
        host::QueueUser(std::move(user));
        return ::RunMainDialog();
    }

    // The Netgame box as Save+Run reads it. Set without a click, so that no Netgame
    // Settings dialog opens: that dialog has tests of its own.
    static void SetNetgameBox(HWND dialog, bool checked) {
        CheckDlgButton(dialog, IDC_NETGAME, checked ? BST_CHECKED : BST_UNCHECKED);
    }

    static std::optional<DWORD> Stored(const char* name) {
        return host::GetDword(MainKeyPath, name);
    }
};
