#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

#include "FrameLayout.h"

// Frames on their way from the replay to the encoder, at most Capacity of them: the replay
// waits while the queue is full, so memory stays bounded when the encoder falls behind.
class TFrameQueue {
public:
  explicit TFrameQueue(std::size_t Capacity) : FCapacity(Capacity < 1 ? 1 : Capacity) {}

  // Waits for room; False, and the frame dropped, once the queue has been cancelled.
  bool Push(TFrame&& Frame);
  // Waits for a frame; False once the queue is closed and empty, or cancelled.
  bool Pop(TFrame& Frame);
  void Close();   // no more frames will come
  void Cancel();  // the taker gives up: pushing stops

private:
  std::size_t FCapacity;
  std::deque<TFrame> FFrames;
  bool FClosed = false;
  bool FCancelled = false;
  std::mutex FLock;
  std::condition_variable FChanged;
};
