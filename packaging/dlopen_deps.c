/* Linked against libraries the program opens at run time, so that
   dpkg-shlibdeps names their packages (packaging/CMakeLists.txt). */
int talvorine_dlopen_deps(void) { return 0; }
