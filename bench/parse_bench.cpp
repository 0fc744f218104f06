// Reading numbers: parse_real beside strtod and fast_float::from_chars, parse_integer beside
// std::from_chars and strtol, all on one corpus made from a fixed seed.
//
// The real classes go by significant digits: short up to 8, medium 9 to 12 (whose digits stay
// below 2^40 whatever they are, so the six-byte real holds them exactly), long 13 to 20, and
// extra-long 21 to 38; the short and medium ones each with and without a point, since where the
// point stands (and whether leading zeros follow it) is what a reader's branches hang on. Integers
// of 1 to 10 digits and numerals with an exponent are classes of their own, and the whole corpus
// is every class together, shuffled, so that no reader is timed on a predictable order. Each class
// holds CLASS_SIZE tokens, more than a branch predictor learns by heart over repeated passes.
//
// The reals are timed twice:
//   throughput  independent tokens: the processor may overlap the reading of several;
//   chain       where the next token starts depends on the previous result (by an offset that is
//               always zero but known only once the result is), so the time is the latency of
//               one reading.
// Every value stays well inside the range of the six-byte real, and before anything is timed
// each parser must accept each of its tokens whole, and the values must agree.

#include <benchmark/benchmark.h>
#include <fast_float/fast_float.h>

#include <algorithm>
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
  std::vector<Token> real_short_point, real_short_plain, real_medium_point, real_medium_plain;
  std::vector<Token> real_long, real_extra_long, real_exponent;
};

// Tokens in each real class, and in each of the two integer classes.
constexpr int CLASS_SIZE = 2000;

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

Corpus make_corpus(Classes& classes) {
  Corpus corpus;
  Generator gen(SEED);
  for (int i = 0; i < CLASS_SIZE; ++i) {
    corpus.add(integer_text(gen, gen.in(1, 8)), classes.integer_short);
    corpus.add(integer_text(gen, gen.in(9, 10)), classes.integer_medium);
  }
  const auto add_reals = [&](std::vector<Token>& cls, int low, int high, int fraction_percent) {
    for (int i = 0; i < CLASS_SIZE; ++i) {
      corpus.add(real_text(gen, gen.in(low, high), gen.chance(fraction_percent), 0, false), cls);
    }
  };
  add_reals(classes.real_short_point, 1, 8, 100);
  add_reals(classes.real_short_plain, 1, 8, 0);
  add_reals(classes.real_medium_point, 9, 12, 100);
  add_reals(classes.real_medium_plain, 9, 12, 0);
  add_reals(classes.real_long, 13, 20, 75);
  add_reals(classes.real_extra_long, 21, 38, 75);
  // With an exponent: the value stays within about 10^-30 to 10^30.
  for (int i = 0; i < CLASS_SIZE; ++i) {
    const int significant = gen.in(1, 20);
    corpus.add(real_text(gen, significant, gen.chance(60),
                         gen.in(-30 + significant, 30 - significant), true),
               classes.real_exponent);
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

std::vector<Token> shuffled(std::vector<Token> tokens) {
  std::shuffle(tokens.begin(), tokens.end(), std::mt19937_64(SEED + 1));
  return tokens;
}

// Integers are reals too: the whole corpus for the real readers includes them.
const std::vector<Token> all_integers =
    shuffled(joined({&classes.integer_short, &classes.integer_medium}));
const std::vector<Token> all_reals = shuffled(
    joined({&classes.integer_short, &classes.integer_medium, &classes.real_short_point,
            &classes.real_short_plain, &classes.real_medium_point, &classes.real_medium_plain,
            &classes.real_long, &classes.real_extra_long, &classes.real_exponent}));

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

// The same tokens, each one's place in the corpus moved by the difference between the previous
// result and what that result is known to be: zero, but the processor cannot start on a token
// before it has the previous one's value.
template <class Read>
void read_chained(benchmark::State& state, const std::vector<Token>& tokens, Read read) {
  std::vector<std::uint64_t> expected;
  for (const Token t : tokens) {
    bool whole = false;
    const auto value = read(t, whole);
    expected.push_back(bits_of(value) + whole);
  }
  for (auto _ : state) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      Token t = tokens[i];
      t.offset += static_cast<std::uint32_t>(carry);
      bool whole = false;
      const auto value = read(t, whole);
      carry = bits_of(value) + whole - expected[i];
    }
    benchmark::DoNotOptimize(carry);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tokens.size()));
}

template <class Read>
void add(const std::string& name, const std::vector<Token>& tokens, Read read) {
  benchmark::RegisterBenchmark(
      name.c_str(), [&tokens, read](benchmark::State& state) { read_all(state, tokens, read); });
}

template <class Read>
void add_chained(const std::string& name, const std::vector<Token>& tokens, Read read) {
  benchmark::RegisterBenchmark(name.c_str(), [&tokens, read](benchmark::State& state) {
    read_chained(state, tokens, read);
  });
}

void add_real(const std::string& row, const std::vector<Token>& tokens) {
  for (const char* mode : {"throughput", "chain"}) {
    const std::string group = row + "/" + mode;
    const auto add_mode = [&](const std::string& subject, auto read) {
      if (mode == std::string("chain")) {
        add_chained(group + "/" + subject, tokens, read);
      } else {
        add(group + "/" + subject, tokens, read);
      }
    };
#ifdef LAGTERM_BENCH_PARSE_REAL
    add_mode("parse_real", read_parse_real);
#endif
    add_mode("strtod", read_strtod);
    add_mode("fast_float", read_fast_float);
  }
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
  add_real("real/short_point", classes.real_short_point);
  add_real("real/short_plain", classes.real_short_plain);
  add_real("real/medium_point", classes.real_medium_point);
  add_real("real/medium_plain", classes.real_medium_plain);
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
      "corpus: %zu real tokens (short %zu with a point, %zu without; medium %zu with a point, %zu "
      "without; long %zu, extra-long %zu, exponent %zu), %zu integer tokens (short %zu, medium "
      "%zu)\n",
      all_reals.size(), classes.real_short_point.size(), classes.real_short_plain.size(),
      classes.real_medium_point.size(), classes.real_medium_plain.size(), classes.real_long.size(),
      classes.real_extra_long.size(), classes.real_exponent.size(), all_integers.size(),
      classes.integer_short.size(), classes.integer_medium.size());
  register_all();
  return bench::run_with_ratios(
      argc, argv, {"parse_real", "parse_integer", "strtod", "fast_float", "from_chars", "strtol"},
      {"throughput", "chain"},
      {"tokens",
       {{"real/all", "whole corpus"},
        {"real/short_point", "short, up to 8 digits, with a point"},
        {"real/short_plain", "short, up to 8 digits, without"},
        {"real/medium_point", "medium, 9 to 12, with a point"},
        {"real/medium_plain", "medium, 9 to 12, without"},
        {"real/long", "long, 13 to 20"},
        {"real/extra_long", "21 to 38 digits"},
        {"real/exponent", "with an exponent"},
        {"real/integers", "integers only"},
        {"integer/all", "all integers"},
        {"integer/short", "1 to 8 digits"},
        {"integer/medium", "9 and 10 digits"}},
       {{"from_chars", "`std::from_chars`"}}});
}
