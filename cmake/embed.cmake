# Writes a C++ source that holds one file's bytes as a constant array.
# Called at build time: cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... [-DTEXT=1] -P embed.cmake
# With TEXT set the array is followed by a terminating zero and the size excludes it, so the
# content can be used as a C string of exactly the file's length.
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
if(TEXT)
  set(terminator "0x00")
else()
  set(terminator "")
endif()
file(WRITE "${OUTPUT}"
"// Generated from ${INPUT}; do not edit.\n#include <cstddef>\n\n"
"extern const unsigned char ${SYMBOL}[];\nextern const std::size_t ${SYMBOL}Size;\n"
"alignas(16) const unsigned char ${SYMBOL}[] = {\n${bytes}${terminator}};\n"
"const std::size_t ${SYMBOL}Size = ${byteCount};\n")
