/* A DLL that imports one that cannot be found (absent.c), as a DLL whose own
   dependency is missing is. */
__declspec(dllimport) int talvorine_absent_entry(void);
__declspec(dllexport) int talvorine_needs_absent(void) { return talvorine_absent_entry(); }
