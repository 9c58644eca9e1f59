// Holds an exclusive lock on a folder, as another copy of Korvex in the middle of a PDF run
// does, until it is killed: folder_lock_holder FOLDER. Prints "locked" once it holds it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int fd = ::open(argv[1], O_RDONLY | O_DIRECTORY);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) return 1;
  std::printf("locked\n");
  std::fflush(stdout);
  for (;;) ::pause();
}
