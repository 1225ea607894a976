// The one entry point of the skinning library SkinH_EL.dll, shared by the
// library that defines it and the program's binding that calls it.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Gives the whole application the look described by the skin data.
// data/size: a skin in the ".SHE" format (she_format.h), or null and 0 for
// "no skin", which is accepted and leaves the default look. The library
// copies what it keeps before it returns; the caller may free data at once.
// text and the three integers are reserved: the program passes "", 0, 0, 0.
// Returns SKINH_OK or one of the negative SKINH_E_* codes; on an error the
// look is left as it was.
// REQUIRES: a QApplication exists; GUI thread.
typedef int (*SkinH_AttachResFunction)(const unsigned char* data, int size, const char* text,
                                       int reserved1, int reserved2, int reserved3);

int SkinH_AttachRes(const unsigned char* data, int size, const char* text, int reserved1,
                    int reserved2, int reserved3);

#ifdef __cplusplus
}
#endif

#define SKINH_LIBRARY_FILE "SkinH_EL.dll"
#define SKINH_ATTACH_RES_EXPORT "SkinH_AttachRes"

enum {
  SKINH_OK = 0,
  SKINH_E_ARGUMENT = -1,        // null data with a size, or a negative size
  SKINH_E_TRUNCATED = -2,       // shorter than its header or than the size it declares
  SKINH_E_MAGIC = -3,           // does not begin with ".SHE"
  SKINH_E_VERSION = -4,         // a format version this library does not read
  SKINH_E_CHECKSUM = -5,        // the body does not match its checksum
  SKINH_E_RECORD = -6,          // a malformed, unknown, repeated or out-of-range property
  SKINH_E_INCOMPLETE = -7,      // a property the look needs is missing
  SKINH_E_NO_APPLICATION = -8,  // called without a QApplication
};
