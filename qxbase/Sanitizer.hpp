// Whether this translation unit is built under the address sanitizer. GCC defines
// __SANITIZE_ADDRESS__; clang reports it through __has_feature. Code that keeps its own memory
// pools hands allocation to the system allocator under the sanitizer, so it sees every block.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_ADDRESS_SANITIZER 1
#endif
#endif
