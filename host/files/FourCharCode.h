#pragma once

#include <cstdint>
#include <string>

namespace corvale::host
{

// A four-character code as text: a chunk's id ('elck'), a manufacturer's
// ('Trnw'), or its hexadecimal value when it has characters that do not print.
std::string fourCharCodeText(uint32_t code);

} // namespace corvale::host
