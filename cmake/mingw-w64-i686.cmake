# SPDX-License-Identifier: BSD-2-Clause
# 32-bit Windows build with Debian's mingw-w64 cross compiler; its programs run in the
# private 32-bit Wine of scripts/install-wine32.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
