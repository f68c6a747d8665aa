/*
 * Collects the benchmarks' measured values by label and prints them as one table. Report and Note
 * both go through Keep, which stores the value under a mutex; PrintFigures later walks the labels
 * in the order they were first recorded and judges those that carry a target.
 */
#include "figures.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace krn::bench {

namespace {

struct Figure {
  double measured = 0;
  std::string unit;
  // Empty for a figure from Note; PrintFigures then prints "-" and leaves the verdict alone.
  std::optional<double> target;
  Better better = Better::Lower;
};

std::mutex mutex;
std::vector<std::string> order;
std::map<std::string, Figure> figures;

void Keep(const std::string& label, Figure figure) {
  std::lock_guard lock(mutex);
  // Tested before the assignment below creates the entry, so a repeated label keeps its first
  // place in the table.
  if (!figures.count(label)) order.push_back(label);
  figures[label] = std::move(figure);
}

}  // namespace

void Report(const std::string& label, double measured, const std::string& unit, double target,
            Better better) {
  Keep(label, {measured, unit, target, better});
}

void Note(const std::string& label, double measured, const std::string& unit) {
  Keep(label, {measured, unit, std::nullopt, Better::Lower});
}

bool PrintFigures() {
  std::lock_guard lock(mutex);
  bool allMet = true;
  std::printf("\n%-58s %14s %16s  %s\n", "figure", "measured", "target", "");
  for (const std::string& label : order) {
    const Figure& f = figures[label];
    if (!f.target) {
      std::printf("%-58s %10.3f %-3s %16s\n", label.c_str(), f.measured, f.unit.c_str(), "-");
      continue;
    }
    // A value equal to its target counts as met in either direction.
    const bool met = f.better == Better::Lower ? f.measured <= *f.target : f.measured >= *f.target;
    allMet = allMet && met;
    std::printf("%-58s %10.3f %-3s %2s %9.3f %-3s  %s\n", label.c_str(), f.measured, f.unit.c_str(),
                f.better == Better::Lower ? "<=" : ">=", *f.target, f.unit.c_str(), met ? "met" : "NOT MET");
  }
  return allMet;
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace krn::bench
