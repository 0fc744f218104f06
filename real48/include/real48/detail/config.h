#pragma once

// Internal to the library; no part of its interface. Which form the inline code takes: the fast
// one uses the compiler's 128-bit integer, x86 division and SSE2 where the compiler has them;
// the portable one only standard C++20. REAL48_PORTABLE (the CMake option of the same name, or a
// definition of the consumer's own) forces the portable form; a compiler without the 128-bit type
// gets it anyway.

#if defined(REAL48_PORTABLE) && REAL48_PORTABLE
#define REAL48_DETAIL_PORTABLE 1
#elif defined(__SIZEOF_INT128__)
#define REAL48_DETAIL_PORTABLE 0
#else
#define REAL48_DETAIL_PORTABLE 1
#endif

#if !REAL48_DETAIL_PORTABLE && defined(__SSE2__)
#define REAL48_DETAIL_SSE2 1
#else
#define REAL48_DETAIL_SSE2 0
#endif

#if !REAL48_DETAIL_PORTABLE && defined(__AVX2__)
#define REAL48_DETAIL_AVX2 1
#else
#define REAL48_DETAIL_AVX2 0
#endif
