/*
 * Builds the fatal-error text, turning its Chinese fixed parts from UTF-8 into Text.
 */
#include "platform/encoding.h"
#include "platform/fatal_error.h"

namespace ravelko {

Text fatalErrorText(const Text& message) {
  return textFromUtf8("运行时出错!\r\n\r\n错误信息：") + message + "\r\n";
}

}  // namespace ravelko
