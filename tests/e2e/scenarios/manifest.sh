# SPDX-License-Identifier: BSD-2-Clause
# The application manifest of every program, as the system reads it: run with the
# user's own rights (a program named "Setup" would otherwise be taken for an
# installer and elevated), Windows 7 to 11 supported, DPI aware, and version 6 of
# the common controls.

# Each element the manifest must hold, one per line.
MANIFEST_ELEMENTS='<requestedExecutionLevel level="asInvoker" uiAccess="false"/>
<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>
<supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>
<supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>
<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>
<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>
<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>
name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'

scenario_manifest_in_every_program() {
    local program manifest element
    for program in setup/VarnixSetup compressor/Lumpress compressor/Unlumpress; do
        manifest=$(wine "$E2E_BUILD/tests/e2e/print-manifest.exe" "$E2E_BUILD/$program.exe")
        while IFS= read -r element; do
            [[ "$manifest" == *"$element"* ]] ||
                { echo "    ${program#*/}.exe: no $element" >&2; return 1; }
        done <<<"$MANIFEST_ELEMENTS"
    done
}
