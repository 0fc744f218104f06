#pragma once

// A console reporter that, after the usual per-benchmark lines, prints one table: a row per
// group of benchmarks with the nanoseconds per item of every subject, and for each peer how many
// times as long it takes as the group's first subject (ours), so above 1 means ours is faster.
// The machine these run on is shared, so only such side-by-side ratios from one run mean much;
// absolute times are for orientation.
//
// Benchmark names are "<group>/<subject>"; the subject is the part after the last '/'. Every
// benchmark reports its work with State::SetItemsProcessed, so items_per_second gives the time
// per item whatever the batch size. With repetitions the median is used.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The subjects in the order of the table; the first one a group has is its reference.
  explicit RatioReporter(std::vector<std::string> subject_order)
      : subject_order_(std::move(subject_order)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) continue;
      const auto rate = run.counters.find("items_per_second");
      if (rate == run.counters.end() || rate->second.value <= 0) continue;
      record(run.run_name.function_name, run.family_index, 1e9 / rate->second.value);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    print_table();
  }

 private:
  struct Result {
    std::string subject;
    double ns_per_item;
  };
  struct Group {
    std::string name;
    std::int64_t first_family;  // registration order; the runs themselves come interleaved
    std::vector<Result> results;
  };

  void record(const std::string& name, std::int64_t family, double ns_per_item) {
    const std::size_t cut = name.rfind('/');
    if (cut == std::string::npos) return;
    const std::string group_name = name.substr(0, cut);
    auto found = index_.find(group_name);
    if (found == index_.end()) {
      found = index_.emplace(group_name, groups_.size()).first;
      groups_.push_back({group_name, family, {}});
    }
    Group& group = groups_[found->second];
    group.first_family = std::min(group.first_family, family);
    group.results.push_back({name.substr(cut + 1), ns_per_item});
  }

  std::size_t rank(const std::string& subject) const {
    const auto at = std::find(subject_order_.begin(), subject_order_.end(), subject);
    return static_cast<std::size_t>(at - subject_order_.begin());
  }

  void print_table() {
    if (groups_.empty()) return;
    std::sort(groups_.begin(), groups_.end(),
              [](const Group& a, const Group& b) { return a.first_family < b.first_family; });
    std::printf("\n| group | ours: ns/item | peers: ns/item (time / ours) |\n|---|---|---|\n");
    for (Group& group : groups_) {
      std::stable_sort(
          group.results.begin(), group.results.end(),
          [this](const Result& a, const Result& b) { return rank(a.subject) < rank(b.subject); });
      const Result& ours = group.results.front();
      std::printf("| %s | %s %.2f |", group.name.c_str(), ours.subject.c_str(), ours.ns_per_item);
      for (std::size_t i = 1; i < group.results.size(); ++i) {
        const Result& peer = group.results[i];
        std::printf(" %s %.2f (%.2f) |", peer.subject.c_str(), peer.ns_per_item,
                    peer.ns_per_item / ours.ns_per_item);
      }
      std::printf("\n");
    }
    std::fflush(stdout);
  }

  std::vector<std::string> subject_order_;
  std::vector<Group> groups_;
  std::map<std::string, std::size_t> index_;
};

// Runs the registered benchmarks. Unless the command line says otherwise, every benchmark is
// repeated with the repetitions interleaved at random, so that a burst of load on the machine
// hits every subject alike, and only the aggregates are printed.
inline int run_with_ratios(int argc, char** argv, std::vector<std::string> subject_order) {
  std::vector<char*> args;
  args.push_back(argv[0]);
  static char repetitions[] = "--benchmark_repetitions=9";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  static char min_time[] = "--benchmark_min_time=0.05";
  args.insert(args.end(), {repetitions, interleaving, aggregates, min_time});
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);  // later flags win
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RatioReporter reporter(std::move(subject_order));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
