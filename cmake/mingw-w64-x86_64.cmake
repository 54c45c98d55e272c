# SPDX-License-Identifier: BSD-2-Clause
# 64-bit Windows build with Debian's mingw-w64 cross compiler; runs here under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
