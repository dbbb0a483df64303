#pragma once

#include <functional>

// Threads that the passes over a whole canvas (composites, whole-layer transforms) may use:
// TESSERA_COMPOSITE_THREADS when set, else the cores, at most 8. 1 keeps every pass on the
// calling thread.
int PassThreads();
void SetPassThreads(int Count);

// Runs Task(K) for every K in 0 .. Count - 1, each on one of up to PassThreads() threads (the
// calling one among them), a thread for every Grain tasks at most, and returns once all are
// done. The tasks make their tiles under the calling thread's tile account. When a task
// throws, no further task is started and the first exception is thrown here once the running
// ones have finished. Called from within a task, it runs its tasks on that task's thread.
void ParallelFor(int Count, const std::function<void(int)>& Task, int Grain = 1);
