/*
 * Summarises frame times from sorted copies, leaving the caller's vector in frame order.
 */
#include <math.h>
#include <algorithm>
#include "frame_stats.h"

static double rank(const std::vector<double> &sorted, double fraction)
{
  size_t n = sorted.size();
  // The small subtraction keeps a product just above a whole number from rounding up a rank. Of
  // ten values, 0.9 picks the ninth; of four, 0.5 picks the second, without averaging.
  size_t r = (size_t)ceil(fraction * (double)n - 1e-9);
  if (r < 1) r = 1;
  if (r > n) r = n;
  return sorted[r - 1];
}

FrameStats frameStats(const std::vector<double> &seconds)
{
  FrameStats s{};
  if (seconds.empty()) return s;
  std::vector<double> sorted = seconds;
  std::sort(sorted.begin(), sorted.end());
  s.count = (int)sorted.size();
  s.median = rank(sorted, 0.5);
  s.p90 = rank(sorted, 0.9);
  s.worst = sorted.back();
  double sum = 0.0;
  for (double v : sorted) sum += v;
  s.mean = sum / (double)sorted.size();
  return s;
}

std::vector<int> slowestFrames(const std::vector<double> &seconds, int k)
{
  std::vector<int> order(seconds.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = (int)i;
  // Sorts indices, not times, so callers can look up the frame.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return seconds[a] > seconds[b]; });
  if (k < 0) k = 0;
  if ((size_t)k < order.size()) order.resize((size_t)k);
  return order;
}
