// Summaries of measured frame times.
#pragma once
#include <vector>

struct FrameStats {
  int count;
  double median, p90, worst, mean;   // seconds
};

// Nearest-rank percentiles (p90 is the smallest time that at least 90 %
// of the frames do not exceed). All zero for no frames.
FrameStats frameStats(const std::vector<double> &seconds);
// Indices of the k largest times, slowest first; ties keep the earlier.
std::vector<int> slowestFrames(const std::vector<double> &seconds, int k);
