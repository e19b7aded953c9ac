/* A DLL that needs_absent.dll imports, kept where no search finds it. */
__declspec(dllexport) int talvorine_absent_entry(void) { return 1; }
