# SPDX-License-Identifier: BSD-2-Clause
# Our model of Win32 proven against Wine: the cases of tests/win32_model/calls_test.cpp,
# which the native unit tests run against the model, run here on the real calls.

scenario_win32_model_cases_hold_on_wine() {
    wine "$E2E_BUILD/tests/win32_model/win32-calls.exe"
}
