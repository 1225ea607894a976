// Clang's thread-safety attributes, so that which lock guards what is checked
// by the compiler (-Wthread-safety, the Clang lane of tools/run-tests.sh)
// rather than kept in comments. Other compilers see nothing.
#pragma once

#if defined(__clang__)
#define RAVELKO_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define RAVELKO_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) RAVELKO_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY RAVELKO_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) RAVELKO_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) RAVELKO_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) RAVELKO_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) RAVELKO_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) RAVELKO_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define RELEASE(...) RAVELKO_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define EXCLUDES(...) RAVELKO_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) RAVELKO_THREAD_ATTRIBUTE(assert_capability(x))
#define RETURN_CAPABILITY(x) RAVELKO_THREAD_ATTRIBUTE(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS RAVELKO_THREAD_ATTRIBUTE(no_thread_safety_analysis)
