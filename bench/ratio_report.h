#pragma once

// A console reporter that, after the usual per-benchmark lines, prints Markdown tables of ratios:
// a row per group of benchmarks with the nanoseconds per item of the group's first subject (ours)
// and, for each peer, how many times as long it takes, so above 1 means ours is faster. Rows with
// the same columns share a table, so every row has every column. The machine these run on is
// shared, so only such side-by-side ratios from one run mean much; absolute times are for
// orientation.
//
// The per-benchmark lines and the library's own notes go to standard error, coloured only when
// that is a terminal; the tables alone go to standard output, so that `2>log` keeps the results.
//
// Benchmark names are "<group>/<subject>"; the subject is the part after the last '/'. A group
// named "<row>/<mode>", with a mode the caller names (such as "chain" and "throughput"), is a set
// of columns of the row, so that one row shows an operation in every mode. Every benchmark
// reports its work with State::SetItemsProcessed, so items_per_second gives the time per item
// whatever the batch size. With repetitions the median is used.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// What the tables call things, so that they read as the README's do: the first column's heading,
// a row's name for a group, and a column's for a subject (the reference's column holds its time,
// so its name says the unit). Anything without a label keeps its benchmark name.
struct Labels {
  std::string first_column = "benchmark";
  std::map<std::string, std::string> rows;
  std::map<std::string, std::string> columns;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The subjects in the order of the table; the first one a group has is its reference. The
  // modes in the order of their columns.
  RatioReporter(std::vector<std::string> subject_order, std::vector<std::string> modes,
                Labels labels)
      : ConsoleReporter(::isatty(STDERR_FILENO) ? OO_ColorTabular : OO_Tabular),
        subject_order_(std::move(subject_order)),
        modes_(std::move(modes)),
        labels_(std::move(labels)) {
    SetOutputStream(&std::cerr);
    SetErrorStream(&std::cerr);
  }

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
    print_tables();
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

  // A row of a table: its groups, one for each mode it has, in the order of the modes.
  struct Row {
    std::string name;
    std::vector<const Group*> groups;
  };
  // What makes the columns of a row: each of its groups' mode and subjects.
  using Layout = std::vector<std::pair<std::string, std::vector<std::string>>>;

  // One table per layout, rows in the order their first benchmark was registered.
  void print_tables() {
    std::sort(groups_.begin(), groups_.end(),
              [](const Group& a, const Group& b) { return a.first_family < b.first_family; });
    std::vector<Row> rows;
    for (Group& group : groups_) {
      std::stable_sort(
          group.results.begin(), group.results.end(),
          [this](const Result& a, const Result& b) { return rank(a.subject) < rank(b.subject); });
      const std::string name = row_name(group.name);
      auto row =
          std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.name == name; });
      if (row == rows.end()) row = rows.insert(rows.end(), Row{name, {}});
      row->groups.push_back(&group);
    }
    std::vector<Layout> layouts;
    for (Row& row : rows) {
      std::stable_sort(row.groups.begin(), row.groups.end(),
                       [this](const Group* a, const Group* b) {
                         return mode_rank(a->name) < mode_rank(b->name);
                       });
      const Layout layout = layout_of(row);
      if (std::find(layouts.begin(), layouts.end(), layout) == layouts.end())
        layouts.push_back(layout);
    }
    for (const Layout& layout : layouts) print_table(layout, rows);
    std::fflush(stdout);
  }

  // The mode of a group, or "" when its last part names none.
  std::string mode_of(const std::string& group) const {
    const std::size_t cut = group.rfind('/');
    if (cut == std::string::npos) return "";
    const std::string last = group.substr(cut + 1);
    return std::find(modes_.begin(), modes_.end(), last) == modes_.end() ? "" : last;
  }
  std::string row_name(const std::string& group) const {
    const std::string mode = mode_of(group);
    return mode.empty() ? group : group.substr(0, group.size() - mode.size() - 1);
  }
  std::size_t mode_rank(const std::string& group) const {
    const auto at = std::find(modes_.begin(), modes_.end(), mode_of(group));
    return static_cast<std::size_t>(at - modes_.begin());
  }

  Layout layout_of(const Row& row) const {
    Layout layout;
    for (const Group* group : row.groups) {
      std::vector<std::string> subjects;
      for (const Result& result : group->results) subjects.push_back(result.subject);
      layout.emplace_back(mode_of(group->name), subjects);
    }
    return layout;
  }

  static std::string label(const std::map<std::string, std::string>& labels,
                           const std::string& name, const std::string& otherwise) {
    const auto found = labels.find(name);
    return found == labels.end() ? otherwise : found->second;
  }

  // Three significant digits, as a reader compares them: 2.05, 12.7, 216.
  static void print_ns(double ns) { std::printf(" %.*f |", ns < 10 ? 2 : ns < 100 ? 1 : 0, ns); }

  void print_table(const Layout& layout, const std::vector<Row>& rows) const {
    std::printf("\n| %s |", labels_.first_column.c_str());
    for (const auto& [mode, subjects] : layout) {
      const std::string suffix = mode.empty() ? "" : ", " + mode;
      for (std::size_t i = 0; i < subjects.size(); ++i) {
        const std::string name = "`" + subjects[i] + "`";
        const std::string column =
            label(labels_.columns, subjects[i], i == 0 ? name + " ns" : name);
        std::printf(" %s%s |", column.c_str(), suffix.c_str());
      }
    }
    std::printf("\n|---|");
    for (const auto& column_set : layout)
      for (std::size_t i = 0; i < column_set.second.size(); ++i) std::printf("---:|");
    std::printf("\n");
    for (const Row& row : rows) {
      if (layout_of(row) != layout) continue;
      std::printf("| %s |", label(labels_.rows, row.name, row.name).c_str());
      for (const Group* group : row.groups) {
        const double ours = group->results.front().ns_per_item;
        print_ns(ours);
        for (std::size_t i = 1; i < group->results.size(); ++i)
          std::printf(" %.2fx |", group->results[i].ns_per_item / ours);
      }
      std::printf("\n");
    }
  }

  std::vector<std::string> subject_order_;
  std::vector<std::string> modes_;
  Labels labels_;
  std::vector<Group> groups_;
  std::map<std::string, std::size_t> index_;
};

// Runs the registered benchmarks and prints their tables; MODES and LABELS as for RatioReporter.
// Unless the command line says otherwise, every benchmark is repeated with the repetitions
// interleaved at random, so that a burst of load on the machine hits every subject alike, and only
// the aggregates are printed.
inline int run_with_ratios(int argc, char** argv, std::vector<std::string> subject_order,
                           std::vector<std::string> modes = {}, Labels labels = {}) {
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
  RatioReporter reporter(std::move(subject_order), std::move(modes), std::move(labels));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
