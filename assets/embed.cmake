# Writes a C++ source that holds the given .bmp files as byte arrays.
# cmake -DDIR=<folder of the .bmp files> -DNAMES=<a,b,...> -DOUTPUT=<file.cpp> -P embed.cmake
string(REPLACE "," ";" names "${NAMES}")
string(REPEAT "0x..," 16 line)  # 16 bytes a line
set(arrays "")
set(table "")
foreach(name IN LISTS names)
  file(READ "${DIR}/${name}.bmp" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "const unsigned char ${name}[${size}] = {\n    ${bytes}\n};\n\n")
  string(APPEND table "    {\"${name}\", ${name}, sizeof ${name}},\n")
endforeach()

set(source "// Generated from assets/*.bmp by embed.cmake; edit the pictures, not this file.
#include \"assets/Pictures.h\"

namespace {

${arrays}const EmbeddedBitmap bitmaps[] = {
${table}};

}  // namespace

std::span<const EmbeddedBitmap> EmbeddedBitmaps() { return bitmaps; }
")
file(WRITE "${OUTPUT}" "${source}")
