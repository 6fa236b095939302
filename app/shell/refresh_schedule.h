#ifndef MV_APP_SHELL_REFRESH_SCHEDULE_H_
#define MV_APP_SHELL_REFRESH_SCHEDULE_H_

#include <functional>

namespace mv {

// Interval of the main window's refresh timer, and how many ticks make one
// slow pass (activity panel, buffered data, keep-awake).
inline constexpr int kRefreshIntervalMs = 100;
inline constexpr int kTicksPerSlowPass = 5;

// The refresh requests of the main window and what one timer tick does with
// them. Requests only set a flag; the next tick runs one pass of each kind
// requested (the connection pass first) and then clears its flag, so any
// number of requests between two ticks cost one pass, and a request raised
// while its pass runs is absorbed by it. User-interface thread only.
class RefreshSchedule {
 public:
  struct Passes {
    std::function<void()> activity;     // every fifth tick, first
    std::function<void()> buffered;     // every fifth tick, second
    std::function<void()> keep_awake;   // every fifth tick, third
    std::function<void()> connection;   // when requested
    std::function<void()> contents;     // when requested
  };

  void RequestContents() { contents_requested_ = true; }
  void RequestConnection() { connection_requested_ = true; }
  bool contents_requested() const { return contents_requested_; }
  bool connection_requested() const { return connection_requested_; }

  // One tick of the timer.
  void Tick(const Passes& passes);

 private:
  bool contents_requested_ = false;
  bool connection_requested_ = false;
  int ticks_ = 0;
};

}  // namespace mv

#endif  // MV_APP_SHELL_REFRESH_SCHEDULE_H_
