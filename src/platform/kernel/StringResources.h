#pragma once
// String resources by number: the stock inscriptions compiled into the program.

#include <cstddef>
#include <string>

namespace jk::kernel {

/// The string with this number, at most bufferSize-1 characters; empty when absent.
std::string loadString(int id, std::size_t bufferSize = 15);

} // namespace jk::kernel
