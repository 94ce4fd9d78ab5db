// Linked once into every fuzz program and into the seed replay: fontconfig keeps what the first
// font lookup loads for the life of the process, and the targets that draw text look fonts up.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
