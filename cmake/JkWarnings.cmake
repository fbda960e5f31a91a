# Warnings for the program's own targets: jk_target_defaults(<target>) is
# called by every library, program and test of the project.
function(jk_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  # g++ 12 at -O3 takes std::string's own concatenation for overlapping copies (GCC bug
  # 105651, mended in 13); the warning then says nothing about our code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# The sanitised build: everything added after this call (the program, its
# tests and benchmarks) is built with ASan and UBSan; 16-bit arithmetic faults
# and memory faults then fail the run.
macro(jk_enable_sanitizers)
  if(JK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
endmacro()
