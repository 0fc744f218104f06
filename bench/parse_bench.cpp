// Reading numbers: parse_real beside strtod and fast_float::from_chars, parse_integer beside
// std::from_chars and strtol, all on one corpus made from a fixed seed.
//
// The corpus holds integers of 1 to 10 digits, reals with 1 to 20 significant digits with and
// without a fraction and an exponent, and a few long numerals of 21 to 38 significant digits.
// Every token is measured in its class (by significant digits: short up to 8, medium 9 to 15,
// long 16 to 20, extra-long beyond; any token with an exponent in the exponent class) and in the
// whole corpus, so that no class hides behind the mix. Every value stays well inside the range
// of the six-byte real, and before anything is timed each parser must accept each of its tokens
// whole, and the values must agree.

#include <benchmark/benchmark.h>
#include <fast_float/fast_float.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "numerals/numerals.h"
#include "ratio_report.h"

#ifdef LAGTERM_BENCH_PARSE_REAL
#include "real48/parse_real.h"
#include "real48/real48.h"
#endif

namespace {

constexpr std::uint64_t SEED = 0x70A7'5EED;

struct Token {
  std::uint32_t offset;
  std::uint32_t length;
};

// All tokens in one buffer, each followed by a NUL for the C library's readers; the others get
// the length and never see the NUL.
class Corpus {
 public:
  void add(const std::string& text, std::vector<Token>& cls) {
    const Token token{static_cast<std::uint32_t>(text_.size()),
                      static_cast<std::uint32_t>(text.size())};
    text_ += text;
    text_ += '\0';
    cls.push_back(token);
  }
  const char* chars(Token t) const { return text_.data() + t.offset; }
  std::span<const std::uint8_t> bytes(Token t) const {
    return {reinterpret_cast<const std::uint8_t*>(text_.data()) + t.offset, t.length};
  }

 private:
  std::string text_;
};

struct Classes {
  std::vector<Token> integer_short, integer_medium;  // 1 to 8 digits, 9 and 10 digits
  std::vector<Token> real_short, real_medium, real_long, real_extra_long, real_exponent;
};

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : engine_(seed) {}
  int in(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  bool chance(int percent) { return in(0, 99) < percent; }
  char digit() { return static_cast<char>('0' + in(0, 9)); }
  char leading_digit() { return static_cast<char>('1' + in(0, 8)); }
  std::string digits(int count) {
    std::string text(1, leading_digit());
    while (static_cast<int>(text.size()) < count) text += digit();
    return text;
  }

 private:
  std::mt19937_64 engine_;
};

// An integer of exactly `count` digits within the 32-bit range, negative one time in four.
std::string integer_text(Generator& gen, int count) {
  std::string text;
  do {
    text = gen.digits(count);
  } while (count == 10 && text > "2147483647");
  return gen.chance(25) ? "-" + text : text;
}

// A real of `significant` digits: the point after `whole` of them (none when whole equals the
// count and no point is asked for), or leading zeros after "0." when whole is negative.
std::string real_text(Generator& gen, int significant, bool fraction, int exponent,
                      bool with_exponent) {
  std::string mantissa = gen.digits(significant);
  std::string text;
  if (!fraction) {
    text = mantissa;
  } else {
    const int whole = gen.in(-3, significant - 1);
    if (whole <= 0) {
      text = "0." + std::string(static_cast<std::size_t>(-whole), '0') + mantissa;
    } else {
      text = mantissa.substr(0, static_cast<std::size_t>(whole)) + "." +
             mantissa.substr(static_cast<std::size_t>(whole));
    }
  }
  if (gen.chance(20)) text = "-" + text;
  if (with_exponent) {
    text += gen.chance(50) ? 'e' : 'E';
    if (exponent < 0) {
      text += '-';
    } else if (gen.chance(30)) {
      text += '+';
    }
    text += std::to_string(std::abs(exponent));
  }
  return text;
}

std::vector<Token>& real_class(Classes& classes, int significant) {
  if (significant <= 8) return classes.real_short;
  if (significant <= 15) return classes.real_medium;
  if (significant <= 20) return classes.real_long;
  return classes.real_extra_long;
}

Corpus make_corpus(Classes& classes) {
  Corpus corpus;
  Generator gen(SEED);
  for (int count = 1; count <= 10; ++count) {
    for (int i = 0; i < 200; ++i) {
      corpus.add(integer_text(gen, count),
                 count <= 8 ? classes.integer_short : classes.integer_medium);
    }
  }
  for (int significant = 1; significant <= 20; ++significant) {
    for (int i = 0; i < 150; ++i) {
      const bool fraction = significant > 1 ? gen.chance(75) : gen.chance(50);
      corpus.add(real_text(gen, significant, fraction, 0, false), real_class(classes, significant));
    }
    // With an exponent: the value stays within about 10^-30 to 10^30.
    for (int i = 0; i < 60; ++i) {
      const bool fraction = gen.chance(60);
      corpus.add(
          real_text(gen, significant, fraction, gen.in(-30 + significant, 30 - significant), true),
          classes.real_exponent);
    }
  }
  for (int i = 0; i < 40; ++i) {
    const int significant = gen.in(21, 38);
    corpus.add(real_text(gen, significant, gen.chance(75), 0, false), classes.real_extra_long);
  }
  return corpus;
}

Classes classes;
const Corpus corpus = make_corpus(classes);

std::vector<Token> joined(std::initializer_list<const std::vector<Token>*> parts) {
  std::vector<Token> all;
  for (const auto* part : parts) all.insert(all.end(), part->begin(), part->end());
  return all;
}

// Integers are reals too: the whole corpus for the real readers includes them.
const std::vector<Token> all_integers = joined({&classes.integer_short, &classes.integer_medium});
const std::vector<Token> all_reals = joined(
    {&classes.integer_short, &classes.integer_medium, &classes.real_short, &classes.real_medium,
     &classes.real_long, &classes.real_extra_long, &classes.real_exponent});

[[noreturn]] void corpus_fault(const char* reader, Token token) {
  std::fprintf(stderr, "%s does not read the corpus token \"%s\" as expected\n", reader,
               corpus.chars(token));
  std::exit(2);
}

// ---- Readers, each giving bits to fold into a checksum -----------------------------------------

double read_strtod(Token t, bool& whole) {
  const char* text = corpus.chars(t);
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  whole = end == text + t.length;
  return value;
}

double read_fast_float(Token t, bool& whole) {
  const char* text = corpus.chars(t);
  double value = 0;
  const auto result = fast_float::from_chars(text, text + t.length, value);
  whole = result.ec == std::errc{} && result.ptr == text + t.length;
  return value;
}

std::int32_t read_from_chars(Token t, bool& whole) {
  const char* text = corpus.chars(t);
  std::int32_t value = 0;
  const auto result = std::from_chars(text, text + t.length, value);
  whole = result.ec == std::errc{} && result.ptr == text + t.length;
  return value;
}

long read_strtol(Token t, bool& whole) {
  const char* text = corpus.chars(t);
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  whole = end == text + t.length && errno == 0;
  return value;
}

std::int32_t read_parse_integer(Token t, bool& whole) {
  const numerals::ParsedInteger parsed = numerals::parse_integer(corpus.bytes(t));
  whole = parsed.ok && parsed.left == 0;
  return parsed.value;
}

#ifdef LAGTERM_BENCH_PARSE_REAL
real48::Real48 read_parse_real(Token t, bool& whole) {
  const real48::ParsedReal parsed = real48::parse_real(corpus.bytes(t));
  whole = parsed.ok() && parsed.left == 0;
  return parsed.value;
}
#endif

// ---- Checking the corpus -----------------------------------------------------------------------

void check_corpus() {
  for (const Token t : all_reals) {
    bool whole_strtod = false, whole_fast = false;
    const double by_strtod = read_strtod(t, whole_strtod);
    const double by_fast = read_fast_float(t, whole_fast);
    if (!whole_strtod) corpus_fault("strtod", t);
    if (!whole_fast || by_fast != by_strtod) corpus_fault("fast_float", t);
#ifdef LAGTERM_BENCH_PARSE_REAL
    bool whole_real = false;
    const double by_real = real48::to_double(read_parse_real(t, whole_real));
    // The six-byte real holds about 12 digits and rounds at every digit; it must still be close.
    if (!whole_real || std::fabs(by_real - by_strtod) > 1e-9 * std::fabs(by_strtod)) {
      corpus_fault("parse_real", t);
    }
#endif
  }
  for (const Token t : all_integers) {
    bool whole_ours = false, whole_std = false, whole_strtol = false;
    const std::int32_t ours = read_parse_integer(t, whole_ours);
    const std::int32_t by_std = read_from_chars(t, whole_std);
    const long by_strtol = read_strtol(t, whole_strtol);
    if (!whole_std) corpus_fault("std::from_chars", t);
    if (!whole_strtol || by_strtol != by_std) corpus_fault("strtol", t);
    if (!whole_ours || ours != by_std) corpus_fault("parse_integer", t);
  }
}

// ---- Benchmarks --------------------------------------------------------------------------------

std::uint64_t bits_of(double value) {
  return std::bit_cast<std::uint64_t>(value);
}
std::uint64_t bits_of(std::int64_t value) {
  return static_cast<std::uint64_t>(value);
}
std::uint64_t bits_of(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}
#ifdef LAGTERM_BENCH_PARSE_REAL
std::uint64_t bits_of(real48::Real48 value) {
  return value.fraction() << 8 | static_cast<std::uint64_t>(value.exponent());
}
#endif

// Every result and its whole-token flag go into a checksum, so no call can be left out.
template <class Read>
void read_all(benchmark::State& state, const std::vector<Token>& tokens, Read read) {
  for (auto _ : state) {
    std::uint64_t checksum = 0;
    for (const Token t : tokens) {
      bool whole = false;
      const auto value = read(t, whole);
      checksum += bits_of(value) + whole;
    }
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tokens.size()));
}

template <class Read>
void add(const std::string& name, const std::vector<Token>& tokens, Read read) {
  benchmark::RegisterBenchmark(
      name.c_str(), [&tokens, read](benchmark::State& state) { read_all(state, tokens, read); });
}

void add_real(const std::string& group, const std::vector<Token>& tokens) {
#ifdef LAGTERM_BENCH_PARSE_REAL
  add(group + "/parse_real", tokens, read_parse_real);
#endif
  add(group + "/strtod", tokens, read_strtod);
  add(group + "/fast_float", tokens, read_fast_float);
}

void add_integer(const std::string& group, const std::vector<Token>& tokens) {
  add(group + "/parse_integer", tokens, read_parse_integer);
  add(group + "/from_chars", tokens,
      [](Token t, bool& whole) { return std::int64_t{read_from_chars(t, whole)}; });
  add(group + "/strtol", tokens,
      [](Token t, bool& whole) { return std::int64_t{read_strtol(t, whole)}; });
}

void register_all() {
  add_real("real/all", all_reals);
  add_real("real/short", classes.real_short);
  add_real("real/medium", classes.real_medium);
  add_real("real/long", classes.real_long);
  add_real("real/extra_long", classes.real_extra_long);
  add_real("real/exponent", classes.real_exponent);
  add_real("real/integers", all_integers);
  add_integer("integer/all", all_integers);
  add_integer("integer/short", classes.integer_short);
  add_integer("integer/medium", classes.integer_medium);
}

}  // namespace

int main(int argc, char** argv) {
  check_corpus();
  std::printf(
      "corpus: %zu real tokens (short %zu, medium %zu, long %zu, extra-long %zu, exponent %zu), "
      "%zu integer tokens (short %zu, medium %zu)\n",
      all_reals.size(), classes.real_short.size(), classes.real_medium.size(),
      classes.real_long.size(), classes.real_extra_long.size(), classes.real_exponent.size(),
      all_integers.size(), classes.integer_short.size(), classes.integer_medium.size());
  register_all();
  return bench::run_with_ratios(
      argc, argv, {"parse_real", "parse_integer", "strtod", "fast_float", "from_chars", "strtol"});
}
