#pragma once

// The compiled text conversions compute with the compiler's 128-bit integer in either form of the
// library: only the inline code, which consumers compile, has a portable form. So these sources
// need a compiler with the type (g++, clang++).

namespace real48::detail {

__extension__ typedef unsigned __int128 Uint128;

}  // namespace real48::detail
