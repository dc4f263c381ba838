// LeakSanitizer's default suppressions for test programs that show Qt
// widgets: fontconfig keeps caches for the life of the process that it
// never frees, which is not a leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
