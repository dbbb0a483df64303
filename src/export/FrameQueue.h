#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "FrameLayout.h"

// Frames on their way from the replay to the encoder, at most Capacity of them: the replay
// waits while the queue is full, so memory stays bounded when the encoder falls behind.
// Frames that the encoder is done with come back as spares, so their storage is used again:
// a replay that takes its frames from Spare never has more than Capacity + 2 frames' storage
// (those queued, the one it makes and the one being written).
// How many frames of this size may wait for the encoder: as many as fit into 128 MB, from 2
// to 16. Two let the replay make the next frame while the encoder takes one even when frames
// are as large as a canvas can be (164 MB). With the frame being made and the one being
// written, the frames of an export take at most max(128 MB, 2 frames) + 2 frames.
std::size_t FrameQueueCapacity(QSize Frame);

class TFrameQueue {
public:
  explicit TFrameQueue(std::size_t Capacity) : FCapacity(Capacity < 1 ? 1 : Capacity) {}

  // Waits for room; False, and the frame dropped, once the queue has been cancelled.
  bool Push(TFrame&& Frame);
  // Waits for a frame; False once the queue is closed and empty, or cancelled. What Frame
  // held before is kept as a spare.
  bool Pop(TFrame& Frame);
  // A spare frame with its storage, or a new empty one when there is none.
  TFrame Spare();
  void Close();   // no more frames will come
  void Cancel();  // the taker gives up: pushing stops

private:
  std::size_t FCapacity;
  std::deque<TFrame> FFrames;
  std::vector<TFrame> FSpares;
  bool FClosed = false;
  bool FCancelled = false;
  std::mutex FLock;
  std::condition_variable FChanged;
};
