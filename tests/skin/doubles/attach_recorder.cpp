// A stand-in SkinH_EL.dll that records its calls instead of skinning.
#include "tests/skin/doubles/attach_record.h"
#include "tests/skin/doubles/double_export.h"

namespace {
AttachRecord record;
}

DOUBLE_EXPORT int SkinH_AttachRes(const unsigned char* data, int size, const char* text,
                                  int reserved1, int reserved2, int reserved3) {
  ++record.calls;
  record.data = data;
  record.size = size;
  record.bytes.assign(data, data == nullptr || size <= 0 ? data : data + size);
  record.text = text == nullptr ? "(null)" : text;
  record.reserved[0] = reserved1;
  record.reserved[1] = reserved2;
  record.reserved[2] = reserved3;
  return 0;
}

DOUBLE_EXPORT const AttachRecord* recordedAttach() { return &record; }
