// The sanitizers' run-time defaults, read by their runtimes before main(). An environment
// variable (ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS) still overrides each of them.
extern "C" {
const char* __asan_default_options() { return "detect_leaks=1"; }
const char* __lsan_default_options() { return "suppressions=" NM_LSAN_SUPPRESSIONS; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}
