#include "FrameQueue.h"

#include <algorithm>

namespace {

constexpr std::size_t MinQueuedFrames = 2;
constexpr std::size_t MaxQueuedFrames = 16;
constexpr std::size_t MaxQueuedBytes = std::size_t{128} << 20;

}  // namespace

std::size_t FrameQueueCapacity(QSize Frame) {
  const std::size_t Bytes = static_cast<std::size_t>(Frame.width()) * Frame.height() * 4;
  return std::clamp<std::size_t>(MaxQueuedBytes / std::max<std::size_t>(Bytes, 1),
                                 MinQueuedFrames, MaxQueuedFrames);
}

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
  std::swap(Frame, FFrames.front());
  FSpares.push_back(std::move(FFrames.front()));
  FFrames.pop_front();
  FChanged.notify_all();
  return true;
}

TFrame TFrameQueue::Spare() {
  std::lock_guard Lock(FLock);
  if (FSpares.empty()) return {};
  TFrame Frame = std::move(FSpares.back());
  FSpares.pop_back();
  return Frame;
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
  FSpares.clear();
  FChanged.notify_all();
}
