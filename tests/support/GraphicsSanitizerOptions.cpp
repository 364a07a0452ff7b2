// Linked into test programs that open a GL context. Mesa's software driver is unloaded at exit
// with allocations of its own still live; the leak checker then reports them against an unknown
// module, with no frame of ours. Leak checking is off for these programs only; address and
// undefined-behaviour checks stay on. (Options given in ASAN_OPTIONS still take precedence.)
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
