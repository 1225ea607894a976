// A loadable library named like the skinning library but without its export.
extern "C" __attribute__((visibility("default"))) int SkinH_Attach() { return 0; }
