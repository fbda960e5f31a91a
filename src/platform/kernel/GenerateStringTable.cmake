# Turns a "<id> <text>" list (one string a line, '#' comments, blank lines
# ignored) into a C++ table of string resources. The file is read as bytes, so
# Latin-1 texts pass through unchanged; every byte outside printable ASCII is
# written as an octal escape.
#   cmake -DINPUT=<txt> -DOUTPUT=<cpp> [-DQUIET=ON] -P GenerateStringTable.cmake
cmake_minimum_required(VERSION 3.25)

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)

set(entries "")
set(seenIds ";")
set(line "")
set(lineNumber 0)
set(pos 0)
# One pass over the bytes; a line is collected as hex pairs and handled at its end.
while(TRUE)
  if(pos LESS hexLength)
    string(SUBSTRING "${hex}" ${pos} 2 byte)
    math(EXPR pos "${pos} + 2")
  else()
    set(byte "0a")
  endif()
  if(NOT byte STREQUAL "0a")
    if(NOT byte STREQUAL "0d")
      string(APPEND line "${byte}")
    endif()
    continue()
  endif()

  math(EXPR lineNumber "${lineNumber} + 1")
  # Split "<digits> <text>": the id, one blank, then everything up to the line end.
  string(REGEX MATCH "^((3[0-9])+)20(.*)$" parts "${line}")
  set(idHex "${CMAKE_MATCH_1}")
  set(textHex "${CMAKE_MATCH_3}")
  if(line STREQUAL "" OR line MATCHES "^23")
    # blank line or comment
  elseif(NOT parts)
    if(NOT QUIET)
      message(WARNING "${INPUT}:${lineNumber}: not an '<id> <text>' line, skipped")
    endif()
  else()
    string(REGEX REPLACE "3([0-9])" "\\1" id "${idHex}")
    math(EXPR id "${id}")
    if(seenIds MATCHES ";${id};")
      if(NOT QUIET)
        message(WARNING "${INPUT}:${lineNumber}: string ${id} given twice, the first is kept")
      endif()
    else()
      string(APPEND seenIds "${id};")
      set(literal "")
      string(LENGTH "${textHex}" textLength)
      set(i 0)
      while(i LESS textLength)
        string(SUBSTRING "${textHex}" ${i} 2 b)
        math(EXPR i "${i} + 2")
        math(EXPR code "0x${b}")
        # Printable ASCII goes in as it is, except the quote, the backslash and
        # the question mark (which could start a trigraph).
        if(code GREATER_EQUAL 32 AND code LESS 127 AND NOT code EQUAL 34 AND NOT code EQUAL 92
           AND NOT code EQUAL 63)
          string(ASCII ${code} ch)
          string(APPEND literal "${ch}")
        else()
          math(EXPR d1 "${code} / 64")
          math(EXPR d2 "(${code} / 8) % 8")
          math(EXPR d3 "${code} % 8")
          string(APPEND literal "\\${d1}${d2}${d3}")
        endif()
      endwhile()
      string(APPEND entries "    {${id}, \"${literal}\"},\n")
    endif()
  endif()
  set(line "")
  if(pos GREATER_EQUAL hexLength)
    break()
  endif()
endwhile()

set(content "// Generated from assets/inscriptions.txt by GenerateStringTable.cmake; do not edit.
#include \"StringTable.h\"

namespace jk::kernel {

const StringTableEntry kStringTable[] = {
${entries}    {-1, \"\"},
};
const std::size_t kStringTableSize = sizeof(kStringTable) / sizeof(kStringTable[0]) - 1;

} // namespace jk::kernel
")
file(WRITE "${OUTPUT}" "${content}")
