/* The smallest "shell" that hyperfine can time the programs through: it understands exactly
 *   redirect_shell -c "PROGRAM < INPUT > OUTPUT"
 * (either redirection may be left out), sets up the redirections and replaces itself with the
 * program. An empty command exits at once; hyperfine runs that to measure what starting the shell
 * costs and subtracts it from every timing. A real shell's start varies by hundreds of
 * microseconds between runs, more than the programs themselves take; this one is a static
 * executable that does almost nothing, so what is left after the subtraction is the program. */

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static void fail(const char* what) {
  (void)!write(2, "redirect_shell: ", 16);
  (void)!write(2, what, strlen(what));
  (void)!write(2, "\n", 1);
  _exit(127);
}

static char* next_word(char** cursor) {
  char* p = *cursor;
  while (*p == ' ') ++p;
  if (*p == '\0') return NULL;
  char* word = p;
  while (*p != '\0' && *p != ' ') ++p;
  if (*p == ' ') *p++ = '\0';
  *cursor = p;
  return word;
}

static void redirect(const char* path, int fd, int flags) {
  int opened = open(path, flags, 0644);
  if (opened < 0) fail(path);
  if (opened != fd) {
    if (dup2(opened, fd) < 0) fail("dup2");
    close(opened);
  }
}

int main(int argc, char** argv) {
  if (argc != 3 || strcmp(argv[1], "-c") != 0)
    fail("usage: redirect_shell -c 'PROGRAM [< IN] [> OUT]'");
  char* cursor = argv[2];
  char* program = next_word(&cursor);
  if (program == NULL) return 0;
  if (strcmp(program, "exec") == 0) program = next_word(&cursor);
  if (program == NULL) fail("no program");
  for (char* word; (word = next_word(&cursor)) != NULL;) {
    char* path = next_word(&cursor);
    if (path == NULL) fail("redirection without a file");
    if (strcmp(word, "<") == 0) {
      redirect(path, 0, O_RDONLY);
    } else if (strcmp(word, ">") == 0) {
      redirect(path, 1, O_WRONLY | O_CREAT | O_TRUNC);
    } else {
      fail("only < and > are understood");
    }
  }
  char* program_argv[] = {program, NULL};
  char* no_environment[] = {NULL};
  execve(program, program_argv, no_environment);
  fail(program);
  return 127;
}
