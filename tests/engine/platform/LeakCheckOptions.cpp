// Mesa's software driver keeps a few allocations until the process ends, and it is unloaded
// before the leak check runs, so those cannot even be named or suppressed by module. The leak
// check is therefore off in the test programs that open a GL context; the address and
// undefined-behaviour checks stay on.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
