/*
 * Hands frames from one thread to another through a bounded deque, with one lock and one condition
 * variable for both sides. Closing lets the remaining frames be popped, whereas cancelling
 * discards them and makes both waits end with False.
 */
#include "FrameQueue.h"

bool TFrameQueue::Push(TFrame&& Frame) {
  std::unique_lock Lock(FLock);
  FChanged.wait(Lock, [&] { return FCancelled || FFrames.size() < FCapacity; });
  if (FCancelled) return false;
  FFrames.push_back(std::move(Frame));
  FChanged.notify_all();
  return true;
}

bool TFrameQueue::Pop(TFrame& Frame) {
  std::unique_lock Lock(FLock);
  FChanged.wait(Lock, [&] { return FCancelled || FClosed || !FFrames.empty(); });
  if (FCancelled || FFrames.empty()) return false;
  Frame = std::move(FFrames.front());
  FFrames.pop_front();
  FChanged.notify_all();
  return true;
}

void TFrameQueue::Close() {
  std::lock_guard Lock(FLock);
  FClosed = true;
  FChanged.notify_all();
}

void TFrameQueue::Cancel() {
  std::lock_guard Lock(FLock);
  FCancelled = true;
  FFrames.clear();
  FChanged.notify_all();
}
