// Puts SEARCH_DIR on the loader's search (LD_LIBRARY_PATH, which also holds
// where a sanitizer's dlopen interceptor hides the caller's run path).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

int main(int argc, char** argv) {
  // The loader reads LD_LIBRARY_PATH once, at start: set it and start again.
  const char* path = getenv("LD_LIBRARY_PATH");
  if (path == nullptr || std::string(path) != SEARCH_DIR) {
    setenv("LD_LIBRARY_PATH", SEARCH_DIR, 1);
    execv("/proc/self/exe", argv);
    return 127;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
