// Fixed-piece parallel loops for passes over whole shapes. The pieces depend
// only on the item count and the piece size, never on the number of threads,
// so per-piece partial results summed in piece order give the same value on
// every machine.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// Number of threads the loops use: the hardware's, at most 8, at least 1.
int workerCount();

// Calls fn(piece, begin, end) for each piece [begin, end) of [0, n), pieces of
// `pieceSize` items (the last one shorter), spread over workerCount() threads.
// fn must only write data of its own piece (or per-piece slots).
template <class F>
void parallelPieces(size_t n, size_t pieceSize, F fn) {
  if (n == 0) return;
  if (pieceSize == 0) pieceSize = 1;
  size_t pieces = (n + pieceSize - 1) / pieceSize;
  size_t threads = std::min<size_t>((size_t)workerCount(), pieces);
  if (threads <= 1) {
    for (size_t p = 0; p < pieces; p++) fn(p, p * pieceSize, std::min(n, (p + 1) * pieceSize));
    return;
  }
  std::atomic<size_t> next{0};
  auto work = [&]() {
    for (;;) {
      size_t p = next.fetch_add(1);
      if (p >= pieces) return;
      fn(p, p * pieceSize, std::min(n, (p + 1) * pieceSize));
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (size_t t = 1; t < threads; t++) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}

// Number of pieces parallelPieces makes of n items.
inline size_t pieceCount(size_t n, size_t pieceSize) { return (n + pieceSize - 1) / pieceSize; }
