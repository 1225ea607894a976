// A loadable library named like the skinning library but without its export.
#include "tests/skin/doubles/double_export.h"

DOUBLE_EXPORT int SkinH_Attach() { return 0; }
