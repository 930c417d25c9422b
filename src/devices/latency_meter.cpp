#include "devices/latency_meter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace paint16 {

void LatencyMeter::note_input() {
  // Of a flood of input only the first inputs of a read are timed.
  constexpr std::size_t kTimedInputs = 256;
  if (seen_.size() < kTimedInputs) seen_.push_back(Clock::now());
}

void LatencyMeter::start_read(bool frame_pending) {
  // An input that changed nothing on the screen has no frame to wait for.
  if (frame_pending) to_show_.insert(to_show_.end(), seen_.begin(), seen_.end());
  seen_.clear();
}

void LatencyMeter::frame_shown(WindowStats* stats) {
  const Clock::time_point now = Clock::now();
  if (stats->frames_presented == 0) {
    stats->first_frame_clock_s = std::chrono::duration<double>(now.time_since_epoch()).count();
  }
  ++stats->frames_presented;
  ++stats->rects_presented;
  for (const Clock::time_point input : to_show_) {
    const double latency = std::chrono::duration<double, std::milli>(now - input).count();
    ++stats->latency_samples;
    stats->latency_total_ms += latency;
    stats->latency_max_ms = std::max(stats->latency_max_ms, latency);
    const auto step = static_cast<std::size_t>(latency / WindowStats::kLatencyStepMs);
    ++stats->latency_counts[std::min(step, stats->latency_counts.size() - 1)];
  }
  to_show_.clear();
}

double latency_percentile_ms(const WindowStats& stats, double fraction) {
  if (stats.latency_samples == 0) return 0;
  const auto wanted = static_cast<std::uint64_t>(fraction * static_cast<double>(stats.latency_samples));
  std::uint64_t below = 0;
  for (std::size_t step = 0; step < stats.latency_counts.size(); ++step) {
    below += stats.latency_counts[step];
    if (below > wanted) {
      // The last step holds every longer sample: the longest is all that is known of them.
      if (step + 1 == stats.latency_counts.size()) return stats.latency_max_ms;
      return static_cast<double>(step + 1) * WindowStats::kLatencyStepMs;
    }
  }
  return stats.latency_max_ms;
}

}  // namespace paint16
