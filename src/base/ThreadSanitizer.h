#pragma once

// Whether this build checks its threads with ThreadSanitizer (gcc and clang say it differently).
#if defined(__SANITIZE_THREAD__)
#define VANTOREL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VANTOREL_THREAD_SANITIZER 1
#endif
#endif
