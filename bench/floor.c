/* The least a program can do for this job, as the yardstick of the whole-process benchmark:
 * one read of standard input, three decimal numbers, the table of terms, one write of the result
 * line. No checks beyond what keeps it inside its arrays, no buffering layer, no stdio. */

#include <stdint.h>
#include <unistd.h>

#define TABLE_SIZE 1000
/* Large enough for the biggest benchmark input, so that one read takes all of it from a file. */
#define INPUT_SIZE (4 << 20)

static unsigned char input[INPUT_SIZE];
static int32_t table[TABLE_SIZE + 1];

static const unsigned char* number(const unsigned char* p, const unsigned char* end, int32_t* out) {
  while (p < end && *p <= ' ') ++p;
  int negative = p < end && *p == '-';
  if (negative) ++p;
  uint32_t value = 0;
  while (p < end && *p >= '0' && *p <= '9') value = value * 10 + (uint32_t)(*p++ - '0');
  *out = (int32_t)(negative ? 0u - value : value);
  return p;
}

int main(void) {
  ssize_t got = read(0, input, sizeof input);
  const unsigned char* p = input;
  const unsigned char* end = input + (got > 0 ? got : 0);
  int32_t a = 0, b = 0, n = 0;
  p = number(p, end, &a);
  p = number(p, end, &b);
  number(p, end, &n);
  if (n < 1 || n > TABLE_SIZE) n = 1;

  for (int32_t i = 1; i <= n; ++i) {
    if (i <= a || i <= b) {
      table[i] = 1;
    } else {
      int32_t ia = i - a, ib = i - b;
      uint32_t x = ia >= 1 && ia <= TABLE_SIZE ? (uint32_t)table[ia] : 0;
      uint32_t y = ib >= 1 && ib <= TABLE_SIZE ? (uint32_t)table[ib] : 0;
      table[i] = (int32_t)(x + y);
    }
  }

  unsigned char line[16];
  unsigned char* q = line + sizeof line;
  *--q = '\n';
  *--q = '\r';
  int32_t term = table[n];
  uint32_t magnitude = term < 0 ? 0u - (uint32_t)term : (uint32_t)term;
  do {
    *--q = (unsigned char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (term < 0) *--q = '-';
  ssize_t written = write(1, q, (size_t)(line + sizeof line - q));
  return written < 0;
}
