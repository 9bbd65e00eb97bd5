// Linked into the test programs that run Qt WebEngine, in AddressSanitizer builds only.
//
// Chromium inside Qt WebEngine frees objects with a sized delete whose size differs from the one
// they were made with (its own code: every frame is in libQt6WebEngineCore, the first report comes
// from ~WebContentsAdapter). A suppression file cannot name this kind of report, so these programs
// turn the size check off; every other AddressSanitizer check stays on, and ASAN_OPTIONS still
// adds to or overrides these defaults.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
