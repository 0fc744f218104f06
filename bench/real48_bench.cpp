// The six-byte real's operations beside the host's double and, where it is installed, MPFR at
// 40 bits of precision with round-to-nearest, on the same operand values.
//
// Each operation is measured twice:
//   throughput  independent operands, out[i] = op(a[i], b[i]); the processor may overlap calls;
//   chain       a = op(a, b[i]), each result feeding the next call, so the time is the latency
//               of one call.
// Every batch is BATCH calls and starts from the same state, so each iteration does the same
// work. The operand values are chosen so that a chain never overflows or goes to zero: sums add
// values far below the running one, products and quotients use factors near 1, and the
// multiplication by ten restarts after CHAIN_TEN_STEPS steps from a value near the bottom of the
// range. The unary conversions (from an integer, integral part, truncation) have no value to
// carry over, so their chain picks the next operand by an index taken from the previous result.

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ratio_report.h"
#include "real48/real48.h"

#ifdef LAGTERM_BENCH_MPFR
#include <mpfr.h>
#endif

namespace {

using real48::Real48;

constexpr std::size_t BATCH = 1024;
constexpr std::size_t INDEX_MASK = BATCH - 1;
static_assert(std::has_single_bit(BATCH));
constexpr std::size_t CHAIN_TEN_STEPS = 64;
constexpr std::uint64_t SEED = 0x5EED'48;

// Keeps a value in a register the compiler must assume changed, without the store and load that
// benchmark::DoNotOptimize costs a double.
inline void opaque(double& value) {
  asm volatile("" : "+x"(value));
}

// ---- Operand sets ------------------------------------------------------------------------------

struct Operands {
  std::vector<Real48> a, b;
  std::vector<std::int32_t> n;
  Real48 start;  // the first value of a chain
};

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : engine_(seed) {}

  std::uint64_t below(std::uint64_t bound) {
    return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(engine_);
  }
  int in(int low, int high) { return low + static_cast<int>(below(std::uint64_t(high - low + 1))); }
  bool coin() { return below(2) == 1; }

  Real48 value(bool negative, int exponent) {
    return Real48::from_fields(negative, exponent,
                               Real48::LEADING_BIT | below(Real48::LEADING_BIT));
  }
  Real48 value(int low_exponent, int high_exponent) {
    return value(coin(), in(low_exponent, high_exponent));
  }

  // A factor within about 2^-8 of 1, above or below it, of either sign.
  Real48 near_one() {
    const std::uint64_t offset = below(std::uint64_t{1} << 31);
    if (coin()) return Real48::from_fields(coin(), 129, Real48::LEADING_BIT | offset);
    return Real48::from_fields(coin(), 128, (Real48::LEADING_BIT << 1) - 1 - offset);
  }

  std::int32_t integer() {
    const int bits = in(1, 31);
    const auto magnitude = static_cast<std::int32_t>((std::uint64_t{1} << (bits - 1)) |
                                                     below(std::uint64_t{1} << (bits - 1)));
    return coin() ? -magnitude : magnitude;
  }

 private:
  std::mt19937_64 engine_;
};

const Real48 ONE = real48::real_from_integer(1);

// Throughput of a sum: operands of one sign (or of opposite signs) at distances 0 to 40, where
// the whole of the addition runs, not the early return for an operand too small to count.
Operands sum_operands(bool opposite_signs) {
  Generator gen(SEED + (opposite_signs ? 1 : 0));
  Operands ops;
  for (std::size_t i = 0; i < BATCH; ++i) {
    const bool sign = gen.coin();
    const int e = gen.in(100, 160);
    Real48 x = gen.value(sign, e);
    Real48 y = gen.value(sign != opposite_signs, e - gen.in(0, 40));
    if (gen.coin()) std::swap(x, y);
    ops.a.push_back(x);
    ops.b.push_back(y);
  }
  return ops;
}

// A chain of sums from 1 (or 1.5 for differences): each addend lies 2^-12 to 2^-40 below the
// running value, so 1024 of them move it by less than a half and the distance stays in range.
Operands sum_chain_operands(bool opposite_signs) {
  Generator gen(SEED + 2 + (opposite_signs ? 1 : 0));
  Operands ops;
  ops.start = opposite_signs
                  ? Real48::from_fields(false, 129, Real48::LEADING_BIT | Real48::LEADING_BIT >> 1)
                  : ONE;
  for (std::size_t i = 0; i < BATCH; ++i)
    ops.b.push_back(gen.value(opposite_signs, 129 - gen.in(12, 40)));
  return ops;
}

Operands product_operands() {
  Generator gen(SEED + 4);
  Operands ops;
  for (std::size_t i = 0; i < BATCH; ++i) {
    ops.a.push_back(gen.value(100, 160));
    ops.b.push_back(gen.value(100, 160));
  }
  return ops;
}

Operands near_one_operands() {
  Generator gen(SEED + 5);
  Operands ops;
  ops.start = ONE;
  for (std::size_t i = 0; i < BATCH; ++i) ops.b.push_back(gen.near_one());
  return ops;
}

// Values from near the bottom of the range: 64 multiplications by ten keep them below the top.
Operands ten_operands() {
  Generator gen(SEED + 6);
  Operands ops;
  for (std::size_t i = 0; i < BATCH; ++i) ops.a.push_back(gen.value(1, 240));
  for (std::size_t i = 0; i < BATCH / CHAIN_TEN_STEPS; ++i)
    ops.b.push_back(gen.value(false, gen.in(1, 40)));
  return ops;
}

Operands integer_operands() {
  Generator gen(SEED + 7);
  Operands ops;
  for (std::size_t i = 0; i < BATCH; ++i) ops.n.push_back(gen.integer());
  return ops;
}

// Magnitudes from 1 to below 2^31: the integral part has bits to clear, the truncation fits.
Operands integral_operands() {
  Generator gen(SEED + 8);
  Operands ops;
  for (std::size_t i = 0; i < BATCH; ++i) ops.a.push_back(gen.value(129, 159));
  return ops;
}

std::vector<double> doubles(const std::vector<Real48>& values) {
  std::vector<double> result;
  for (const Real48 v : values) result.push_back(real48::to_double(v));
  return result;
}

void count_items(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(BATCH));
}

// An overflow in a batch that is meant to stay in range means the benchmark measures the wrong
// path; it is a fault of the operand sets, so it stops the run.
void expect_in_range(benchmark::State& state, bool overflow) {
  if (overflow) state.SkipWithError("an operation overflowed: the operands leave the range");
}

// ---- Real48 ------------------------------------------------------------------------------------

template <class Op>
void real48_binary_throughput(benchmark::State& state, const Operands& ops, Op op) {
  std::vector<Real48> out(BATCH);
  bool overflow = false;
  for (auto _ : state) {
    for (std::size_t i = 0; i < BATCH; ++i) {
      const real48::RealResult r = op(ops.a[i], ops.b[i]);
      out[i] = r.value;
      overflow |= r.overflow;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  expect_in_range(state, overflow);
  count_items(state);
}

template <class Op>
void real48_binary_chain(benchmark::State& state, const Operands& ops, Op op) {
  bool overflow = false;
  for (auto _ : state) {
    Real48 a = ops.start;
    for (std::size_t i = 0; i < BATCH; ++i) {
      const real48::RealResult r = op(a, ops.b[i]);
      a = r.value;
      overflow |= r.overflow;
    }
    benchmark::DoNotOptimize(a);
  }
  expect_in_range(state, overflow);
  count_items(state);
}

void real48_ten_throughput(benchmark::State& state, const Operands& ops) {
  std::vector<Real48> out(BATCH);
  bool overflow = false;
  for (auto _ : state) {
    for (std::size_t i = 0; i < BATCH; ++i) {
      const real48::RealResult r = real48::real_times_ten(ops.a[i]);
      out[i] = r.value;
      overflow |= r.overflow;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  (void)overflow;  // the throughput set spans the whole range, and overflows are part of it
  count_items(state);
}

void real48_ten_chain(benchmark::State& state, const Operands& ops) {
  bool overflow = false;
  for (auto _ : state) {
    for (const Real48 start : ops.b) {
      Real48 a = start;
      for (std::size_t step = 0; step < CHAIN_TEN_STEPS; ++step) {
        const real48::RealResult r = real48::real_times_ten(a);
        a = r.value;
        overflow |= r.overflow;
      }
      benchmark::DoNotOptimize(a);
    }
  }
  expect_in_range(state, overflow);
  count_items(state);
}

// The conversions without a value to carry over: out[i] = op(inputs[i]).
template <class Input, class Op>
void unary_throughput(benchmark::State& state, const std::vector<Input>& inputs, Op op) {
  std::vector<decltype(op(inputs[0]))> out(BATCH);
  for (auto _ : state) {
    for (std::size_t i = 0; i < BATCH; ++i) out[i] = op(inputs[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  count_items(state);
}

// Their chain: each call's input is picked by an index made from bits of the previous result,
// which the operation decides, so the next load waits for the whole operation.
template <class Input, class Op, class IndexBits>
void unary_chain(benchmark::State& state, const std::vector<Input>& inputs, Op op,
                 IndexBits index_bits) {
  for (auto _ : state) {
    std::size_t index = 0;
    for (std::size_t i = 0; i < BATCH; ++i) {
      index = (index_bits(op(inputs[index])) + i) & INDEX_MASK;
    }
    benchmark::DoNotOptimize(index);
  }
  count_items(state);
}

void real48_trunc_throughput(benchmark::State& state, const Operands& ops) {
  std::vector<std::int32_t> out(BATCH);
  bool out_of_range = false;
  for (auto _ : state) {
    for (std::size_t i = 0; i < BATCH; ++i) {
      const real48::TruncResult r = real48::real_trunc(ops.a[i]);
      out[i] = r.value;
      out_of_range |= r.out_of_range;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  expect_in_range(state, out_of_range);
  count_items(state);
}

void real48_trunc_chain(benchmark::State& state, const Operands& ops) {
  bool out_of_range = false;
  for (auto _ : state) {
    std::size_t index = 0;
    for (std::size_t i = 0; i < BATCH; ++i) {
      const real48::TruncResult r = real48::real_trunc(ops.a[index]);
      out_of_range |= r.out_of_range;
      index = (static_cast<std::size_t>(static_cast<std::uint32_t>(r.value)) + i) & INDEX_MASK;
    }
    benchmark::DoNotOptimize(index);
  }
  expect_in_range(state, out_of_range);
  count_items(state);
}

// ---- double ------------------------------------------------------------------------------------

// Bits of a result for the next index, as lambdas so that the loops inline them.
constexpr auto exponent_bits = [](double value) {
  return static_cast<std::size_t>(std::bit_cast<std::uint64_t>(value) >> 52);
};
constexpr auto fraction_bits = [](double value) {
  return static_cast<std::size_t>(std::bit_cast<std::uint64_t>(value) >> 33);
};
constexpr auto integer_bits = [](std::int32_t value) {
  return static_cast<std::size_t>(static_cast<std::uint32_t>(value));
};

template <class Op>
void double_binary_throughput(benchmark::State& state, const Operands& ops, Op op) {
  const std::vector<double> a = doubles(ops.a), b = doubles(ops.b);
  std::vector<double> out(BATCH);
  for (auto _ : state) {
    for (std::size_t i = 0; i < BATCH; ++i) out[i] = op(a[i], b[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  count_items(state);
}

template <class Op>
void double_binary_chain(benchmark::State& state, const Operands& ops, Op op) {
  const std::vector<double> b = doubles(ops.b);
  const double start = real48::to_double(ops.start);
  for (auto _ : state) {
    double a = start;
    for (std::size_t i = 0; i < BATCH; ++i) a = op(a, b[i]);
    benchmark::DoNotOptimize(a);
  }
  count_items(state);
}

void double_ten_throughput(benchmark::State& state, const Operands& ops) {
  const std::vector<double> a = doubles(ops.a);
  std::vector<double> out(BATCH);
  for (auto _ : state) {
    for (std::size_t i = 0; i < BATCH; ++i) out[i] = std::fabs(a[i]) * 10.0;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  count_items(state);
}

// The chain's values are positive, and the compiler is not told so: fabs stays in, as it does in
// the throughput loop, for the same work as the real's times-ten (which ignores the sign).
void double_ten_chain(benchmark::State& state, const Operands& ops) {
  const std::vector<double> starts = doubles(ops.b);
  for (auto _ : state) {
    for (const double start : starts) {
      double a = start;
      for (std::size_t step = 0; step < CHAIN_TEN_STEPS; ++step) a = std::fabs(a) * 10.0;
      benchmark::DoNotOptimize(a);
    }
  }
  count_items(state);
}

// ---- MPFR --------------------------------------------------------------------------------------

#ifdef LAGTERM_BENCH_MPFR

constexpr mpfr_prec_t MPFR_BITS = Real48::SIGNIFICAND_BITS;

// A batch of MPFR numbers at 40 bits, set to the given values (exactly: each has 40 bits).
class MpfrBatch {
 public:
  explicit MpfrBatch(const std::vector<Real48>& values)
      : numbers_(values.empty() ? BATCH : values.size()) {
    for (std::size_t i = 0; i < numbers_.size(); ++i) {
      mpfr_init2(&numbers_[i], MPFR_BITS);
      mpfr_set_d(&numbers_[i], values.empty() ? 0.0 : real48::to_double(values[i]), MPFR_RNDN);
    }
  }
  ~MpfrBatch() {
    for (auto& number : numbers_) mpfr_clear(&number);
  }
  MpfrBatch(const MpfrBatch&) = delete;
  MpfrBatch& operator=(const MpfrBatch&) = delete;

  mpfr_ptr operator[](std::size_t i) { return &numbers_[i]; }
  std::size_t size() const { return numbers_.size(); }

 private:
  std::vector<__mpfr_struct> numbers_;
};

class Mpfr {
 public:
  explicit Mpfr(Real48 value = Real48{}) {
    mpfr_init2(number_, MPFR_BITS);
    mpfr_set_d(number_, real48::to_double(value), MPFR_RNDN);
  }
  ~Mpfr() { mpfr_clear(number_); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
  mpfr_ptr get() { return number_; }

 private:
  mpfr_t number_;
};

template <class Op>
void mpfr_binary_throughput(benchmark::State& state, const Operands& ops, Op op) {
  MpfrBatch a(ops.a), b(ops.b), out({});
  for (auto _ : state) {
    for (std::size_t i = 0; i < BATCH; ++i) op(out[i], a[i], b[i], MPFR_RNDN);
    benchmark::ClobberMemory();
  }
  count_items(state);
}

template <class Op>
void mpfr_binary_chain(benchmark::State& state, const Operands& ops, Op op) {
  MpfrBatch b(ops.b);
  Mpfr start(ops.start), a;
  for (auto _ : state) {
    mpfr_set(a.get(), start.get(), MPFR_RNDN);
    for (std::size_t i = 0; i < BATCH; ++i) op(a.get(), a.get(), b[i], MPFR_RNDN);
    benchmark::ClobberMemory();
  }
  count_items(state);
}

void mpfr_ten_throughput(benchmark::State& state, const Operands& ops) {
  MpfrBatch a(ops.a), out({});
  for (auto _ : state) {
    for (std::size_t i = 0; i < BATCH; ++i) mpfr_mul_ui(out[i], a[i], 10, MPFR_RNDN);
    benchmark::ClobberMemory();
  }
  count_items(state);
}

void mpfr_ten_chain(benchmark::State& state, const Operands& ops) {
  MpfrBatch starts(ops.b);
  Mpfr a;
  for (auto _ : state) {
    for (std::size_t s = 0; s < starts.size(); ++s) {
      mpfr_set(a.get(), starts[s], MPFR_RNDN);
      for (std::size_t step = 0; step < CHAIN_TEN_STEPS; ++step)
        mpfr_mul_ui(a.get(), a.get(), 10, MPFR_RNDN);
      benchmark::ClobberMemory();
    }
  }
  count_items(state);
}

void mpfr_from_integer_throughput(benchmark::State& state, const Operands& ops) {
  MpfrBatch out({});
  for (auto _ : state) {
    for (std::size_t i = 0; i < BATCH; ++i) mpfr_set_si(out[i], ops.n[i], MPFR_RNDN);
    benchmark::ClobberMemory();
  }
  count_items(state);
}

void mpfr_from_integer_chain(benchmark::State& state, const Operands& ops) {
  Mpfr r;
  for (auto _ : state) {
    std::size_t index = 0;
    for (std::size_t i = 0; i < BATCH; ++i) {
      mpfr_set_si(r.get(), ops.n[index], MPFR_RNDN);
      index = (static_cast<std::size_t>(mpfr_get_exp(r.get())) + i) & INDEX_MASK;
    }
    benchmark::DoNotOptimize(index);
  }
  count_items(state);
}

void mpfr_int_throughput(benchmark::State& state, const Operands& ops) {
  MpfrBatch a(ops.a), out({});
  for (auto _ : state) {
    for (std::size_t i = 0; i < BATCH; ++i) mpfr_trunc(out[i], a[i]);
    benchmark::ClobberMemory();
  }
  count_items(state);
}

// The index comes from the top limb, which holds the whole 40-bit significand.
void mpfr_int_chain(benchmark::State& state, const Operands& ops) {
  MpfrBatch a(ops.a);
  Mpfr r;
  for (auto _ : state) {
    std::size_t index = 0;
    for (std::size_t i = 0; i < BATCH; ++i) {
      mpfr_trunc(r.get(), a[index]);
      const auto limb = static_cast<std::uint64_t>(r.get()->_mpfr_d[0]);
      index = (static_cast<std::size_t>(limb >> 44) + i) & INDEX_MASK;
    }
    benchmark::DoNotOptimize(index);
  }
  count_items(state);
}

void mpfr_trunc_throughput(benchmark::State& state, const Operands& ops) {
  MpfrBatch a(ops.a);
  std::vector<long> out(BATCH);
  for (auto _ : state) {
    for (std::size_t i = 0; i < BATCH; ++i) out[i] = mpfr_get_si(a[i], MPFR_RNDZ);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  count_items(state);
}

void mpfr_trunc_chain(benchmark::State& state, const Operands& ops) {
  MpfrBatch a(ops.a);
  for (auto _ : state) {
    std::size_t index = 0;
    for (std::size_t i = 0; i < BATCH; ++i) {
      const long r = mpfr_get_si(a[index], MPFR_RNDZ);
      index = (static_cast<std::size_t>(r) + i) & INDEX_MASK;
    }
    benchmark::DoNotOptimize(index);
  }
  count_items(state);
}

#endif  // LAGTERM_BENCH_MPFR

// ---- Registration ------------------------------------------------------------------------------

// The operand sets, made once; every subject of a group measures the same values.
struct Sets {
  Operands same = sum_operands(false), opposite = sum_operands(true);
  Operands same_chain = sum_chain_operands(false), opposite_chain = sum_chain_operands(true);
  Operands products = product_operands(), factors = near_one_operands();
  Operands tens = ten_operands(), integers = integer_operands(), integrals = integral_operands();
};
const Sets& sets() {
  static const Sets instance;
  return instance;
}

template <class Fn>
void add(const std::string& name, Fn fn) {
  benchmark::RegisterBenchmark(name.c_str(), fn);
}

// The operations are passed as lambdas, not function pointers, so that each loop is compiled with
// its operation inlined, as a caller of the header would have it.
template <class RealOp, class HostOp>
void add_binary(const std::string& name, const Operands& throughput, const Operands& chain,
                RealOp real, HostOp host) {
  add(name + "/throughput/real48",
      [&throughput, real](benchmark::State& s) { real48_binary_throughput(s, throughput, real); });
  add(name + "/throughput/double",
      [&throughput, host](benchmark::State& s) { double_binary_throughput(s, throughput, host); });
  add(name + "/chain/real48",
      [&chain, real](benchmark::State& s) { real48_binary_chain(s, chain, real); });
  add(name + "/chain/double",
      [&chain, host](benchmark::State& s) { double_binary_chain(s, chain, host); });
}

using UnaryBench = void (*)(benchmark::State&, const Operands&);

void add_unary(const std::string& name, const std::string& subject, const Operands& ops,
               UnaryBench throughput, UnaryBench chain) {
  add(name + "/throughput/" + subject,
      [&ops, throughput](benchmark::State& s) { throughput(s, ops); });
  add(name + "/chain/" + subject, [&ops, chain](benchmark::State& s) { chain(s, ops); });
}

template <class Input, class Op, class IndexBits>
void add_unary_op(const std::string& name, const std::string& subject, std::vector<Input> inputs,
                  Op op, IndexBits index_bits) {
  add(name + "/throughput/" + subject,
      [inputs, op](benchmark::State& s) { unary_throughput(s, inputs, op); });
  add(name + "/chain/" + subject,
      [inputs, op, index_bits](benchmark::State& s) { unary_chain(s, inputs, op, index_bits); });
}

void register_all() {
  const Sets& v = sets();
  const auto real_add = [](Real48 a, Real48 b) { return real48::real_add(a, b); };
  add_binary("add_same_sign", v.same, v.same_chain, real_add,
             [](double a, double b) { return a + b; });
  add_binary("add_opposite_sign", v.opposite, v.opposite_chain, real_add,
             [](double a, double b) { return a + b; });
  add_binary(
      "mul", v.products, v.factors, [](Real48 a, Real48 b) { return real48::real_mul(a, b); },
      [](double a, double b) { return a * b; });
  add_binary(
      "div", v.products, v.factors, [](Real48 a, Real48 b) { return real48::real_div(a, b); },
      [](double a, double b) { return a / b; });
  add_unary("times_ten", "real48", v.tens, real48_ten_throughput, real48_ten_chain);
  add_unary("times_ten", "double", v.tens, double_ten_throughput, double_ten_chain);
  add_unary_op(
      "from_integer", "real48", v.integers.n,
      [](std::int32_t n) { return real48::real_from_integer(n); },
      [](Real48 r) { return static_cast<std::size_t>(r.exponent()); });
  add_unary_op(
      "from_integer", "double", v.integers.n, [](std::int32_t n) { return static_cast<double>(n); },
      // Without the register barrier the compiler reads the exponent off the integer directly.
      [](double r) {
        opaque(r);
        return exponent_bits(r);
      });
  // The index comes from the low fraction bits, which real_int clears or keeps depending on the
  // value.
  add_unary_op(
      "int", "real48", v.integrals.a, [](Real48 a) { return real48::real_int(a); },
      [](Real48 r) { return static_cast<std::size_t>(r.fraction() >> 20); });
  add_unary_op(
      "int", "double", doubles(v.integrals.a), [](double a) { return std::trunc(a); },
      fraction_bits);
  // The truncation keeps its own loops: they report an operand out of range.
  add_unary("trunc", "real48", v.integrals, real48_trunc_throughput, real48_trunc_chain);
  add_unary_op(
      "trunc", "double", doubles(v.integrals.a),
      [](double a) { return static_cast<std::int32_t>(a); }, integer_bits);

#ifdef LAGTERM_BENCH_MPFR
  const auto add_mpfr_binary = [](const std::string& name, const Operands& throughput,
                                  const Operands& chain,
                                  int (*op)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t)) {
    add(name + "/throughput/mpfr40",
        [&throughput, op](benchmark::State& s) { mpfr_binary_throughput(s, throughput, op); });
    add(name + "/chain/mpfr40",
        [&chain, op](benchmark::State& s) { mpfr_binary_chain(s, chain, op); });
  };
  add_mpfr_binary("add_same_sign", v.same, v.same_chain, mpfr_add);
  add_mpfr_binary("add_opposite_sign", v.opposite, v.opposite_chain, mpfr_add);
  add_mpfr_binary("mul", v.products, v.factors, mpfr_mul);
  add_mpfr_binary("div", v.products, v.factors, mpfr_div);
  add_unary("times_ten", "mpfr40", v.tens, mpfr_ten_throughput, mpfr_ten_chain);
  add_unary("from_integer", "mpfr40", v.integers, mpfr_from_integer_throughput,
            mpfr_from_integer_chain);
  add_unary("int", "mpfr40", v.integrals, mpfr_int_throughput, mpfr_int_chain);
  add_unary("trunc", "mpfr40", v.integrals, mpfr_trunc_throughput, mpfr_trunc_chain);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  return bench::run_with_ratios(
      argc, argv, {"real48", "mpfr40", "double"}, {"chain", "throughput"},
      {"operation",
       {{"add_same_sign", "`real_add`, same signs"},
        {"add_opposite_sign", "`real_add`, opposite signs"},
        {"mul", "`real_mul`"},
        {"div", "`real_div`"},
        {"times_ten", "`real_times_ten`"},
        {"from_integer", "`real_from_integer`"},
        {"int", "`real_int`"},
        {"trunc", "`real_trunc`"}},
       {{"real48", "ns"}, {"mpfr40", "MPFR 40 bits"}, {"double", "host `double`"}}});
}
