# SPDX-License-Identifier: BSD-2-Clause
# Writes a C++ source that holds a file's bytes as an array, for the native host to
# read the program's compiled resources (.res) from.
#   cmake -DINPUT=file -DOUTPUT=source.cpp -DSYMBOL=Name -P embed_bytes.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}"
"// Generated from ${INPUT} by cmake/embed_bytes.cmake; do not edit.
#include <cstddef>

alignas(4) extern const unsigned char ${SYMBOL}[] = {
    ${bytes}
};
extern const std::size_t ${SYMBOL}Size = ${size};
")
