// The containers' tests prove that an allocation the system refuses leaves an
// array as it was. The address sanitizer would end the program at such an
// allocation instead of failing it as the C library does; in this test program
// it fails it (a variable in ASAN_OPTIONS still overrides this).
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif
