/* Starts one program of a portable Korvex folder through the folder's own dynamic loader and
   libraries, so that the program never uses the C library or another library of the machine it
   runs on. The starter itself is linked statically: it needs nothing from the machine.

   A folder ROOT that carries a program NAME holds:
     ROOT/NAME            this starter, under the program's name (what the user starts)
     ROOT/NAME-linux.exe  this starter again, for a FAT32 stick: desktops mount those so that
                          only names ending in .exe can be started
     ROOT/lib/bin/NAME    the program itself: the loader reads it, it is never started itself
     ROOT/lib/ld/NAME.exe the folder's dynamic loader, copied under the program's name: it is the
                          running process's executable, so process lists (and the single-copy
                          rule, which reads a name without its ".exe") see the program's name
     ROOT/lib/            every library the program loads, the C library included
     ROOT/lib/gconv/      the C library's character set modules, when the folder has them
     ROOT/lib/libexec/QtWebEngineProcess-linux.exe
                          the starter of the browser engine's helper, when the folder has it

   ROOT is this starter's folder, or the folder ROOT_FROM_HERE leads to from there (a helper
   program that lives below the root). The program gets NAME beside this starter as argv[0],
   whichever of its two starters ran: it is the program's file as the user sees it, and the
   program takes its own folder and name from it (platform/linux/Platform.cpp,
   runningExecutable), so both starters run one program with one name, one set of settings
   and one single-copy rule. The loader takes the library folder as an argument, in place of
   LD_LIBRARY_PATH, so it holds for this one process and reaches no program it starts. The
   variables set here do reach them: Korvex takes them away again from the environment of the
   tools it starts (util/ToolEnvironment.cpp lists the same variables). */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ROOT_FROM_HERE
#define ROOT_FROM_HERE "."
#endif

/* What a starter's name ends in on a FAT32 stick. Never NAME.exe alone: the Windows program's
   stick may hold Korvex.exe and launcher.exe in the same folder, and FAT32 ignores letter case. */
static const char kFat32Ending[] = "-linux.exe";

static int join(char* out, const char* a, const char* b, const char* c) {
  const int n = snprintf(out, PATH_MAX, "%s%s%s", a, b, c);
  return n > 0 && n < PATH_MAX;
}

int main(int argc, char** argv) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    perror("cannot find this program's own file (/proc/self/exe)");
    return 127;
  }
  self[n] = '\0';
  char* slash = strrchr(self, '/');
  *slash = '\0';
  const char* started = slash + 1;

  /* The program's name: this starter's, without the FAT32 ending. */
  char name[NAME_MAX + 1];
  snprintf(name, sizeof name, "%s", started);
  const size_t length = strlen(name), ending = strlen(kFat32Ending);
  if (length > ending && strcmp(name + length - ending, kFat32Ending) == 0) name[length - ending] = '\0';

  char loaderName[NAME_MAX + 5];
  snprintf(loaderName, sizeof loaderName, "%s.exe", name);

  char given[PATH_MAX], root[PATH_MAX], starter[PATH_MAX], argv0[PATH_MAX], loader[PATH_MAX], libs[PATH_MAX],
      program[PATH_MAX], gconv[PATH_MAX], helper[PATH_MAX];
  if (!join(given, self, "/", ROOT_FROM_HERE) || !realpath(given, root)) {
    fprintf(stderr, "%s: cannot find the folder %s\n", started, given);
    return 127;
  }
  if (!join(starter, self, "/", started) || !join(argv0, self, "/", name) || !join(libs, root, "/lib", "") ||
      !join(loader, libs, "/ld/", loaderName) || !join(program, libs, "/bin/", name) ||
      !join(gconv, libs, "/gconv", "") || !join(helper, libs, "/libexec/QtWebEngineProcess", kFat32Ending)) {
    fprintf(stderr, "%s: the folder's path is too long\n", started);
    return 127;
  }
  /* The folder's C library reads its own character set modules, never the machine's. */
  struct stat st;
  if (stat(gconv, &st) == 0 && S_ISDIR(st.st_mode)) setenv("GCONV_PATH", gconv, 1);
  /* Qt would start the browser engine's helper as lib/libexec/QtWebEngineProcess, a name that a
     FAT32 stick does not let start; it is told the name ending in .exe, which every stick lets
     start. */
  if (stat(helper, &st) == 0 && S_ISREG(st.st_mode)) setenv("QTWEBENGINEPROCESS_PATH", helper, 1);
  /* The folder carries no OpenGL driver (the machine's would need the machine's C library):
     the help page's browser view draws in software. */
  setenv("QT_QUICK_BACKEND", "software", 1);

  char** args = calloc((size_t)argc + 8, sizeof *args);
  if (!args) return 127;
  int i = 0;
  args[i++] = starter;
  /* Not the machine's library cache either: a library missing here must not come from there. */
  args[i++] = "--inhibit-cache";
  args[i++] = "--library-path";
  args[i++] = libs;
  args[i++] = "--argv0";
  args[i++] = argv0;
  args[i++] = program;
  for (int a = 1; a < argc; ++a) args[i++] = argv[a];
  args[i] = NULL;
  execv(loader, args);
  fprintf(stderr, "%s: cannot start %s: ", started, loader);
  perror(NULL);
  return 127;
}
