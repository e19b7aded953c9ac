/* Planted in a folder under the name of a library the program links or opens:
   loaded, it appends its path to "planted-library-loaded" in the working folder. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

__attribute__((constructor)) static void mark_loaded(void) {
  Dl_info info;
  const char* name = dladdr((void*)&mark_loaded, &info) && info.dli_fname ? info.dli_fname : "?";
  int fd = open("planted-library-loaded", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  (void)!write(fd, name, strlen(name));
  (void)!write(fd, "\n", 1);
  close(fd);
}
