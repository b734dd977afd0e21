#include "fuzz_fatal.h"
#include <pthread.h>
#include <setjmp.h>
#include <atomic>
#include <stdint.h>
#include <stdlib.h>
#include <sanitizer/allocator_interface.h>
#include "drux_core.h"

// The allocations of a call, tracked through the sanitizer's malloc and
// free hooks: a table from address to its place in a dense list of the live
// ones, so a fatal's leftovers are found without a walk over the table. A
// leftover that stays unfreed would make libFuzzer re-run every such input
// looking for a leak, and after a thousand of those stop looking at all.
namespace {

constexpr size_t SLOTS = 1 << 14;   // a power of two; small enough to stay in the cache
constexpr int MOST_LIVE = (int)(SLOTS / 2);

struct Slot {
  const void *address;   // null: empty
  int live;              // index into `live`
};
Slot slots[SLOTS];
const void *live[MOST_LIVE];
int liveCount;
std::atomic<int> tracking;   // set while a call runs
int overflowed;              // more live allocations than the list holds: nothing is freed
pthread_t tracked;           // the caller's thread: only its allocations count
// A free on another thread (the GL driver's) can meet one of them.
std::atomic_flag busy = ATOMIC_FLAG_INIT;

struct Locked {
  Locked() { while (busy.test_and_set(std::memory_order_acquire)) {} }
  ~Locked() { busy.clear(std::memory_order_release); }
};

size_t home(const void *p)
{
  uint64_t x = (uint64_t)(uintptr_t)p >> 4;
  return (size_t)((x * 0x9E3779B97F4A7C15ull) >> 48) & (SLOTS - 1);
}

size_t find(const void *p)
{
  for (size_t i = home(p);; i = (i + 1) & (SLOTS - 1))
    if (slots[i].address == p || !slots[i].address) return i;
}

void add(const void *p)
{
  size_t i = find(p);
  if (slots[i].address) return;   // already live
  if (liveCount == MOST_LIVE) {
    overflowed = 1;
    return;
  }
  slots[i] = Slot{p, liveCount};
  live[liveCount++] = p;
}

void forget(const void *p)
{
  size_t i = find(p);
  if (!slots[i].address) return;   // allocated before the call
  int at = slots[i].live;
  const void *last = live[--liveCount];
  if (last != p) {
    live[at] = last;
    slots[find(last)].live = at;
  }
  // Linear probing without tombstones: entries after the hole move back
  // into it unless that would put them before their home slot.
  size_t hole = i;
  for (size_t j = (i + 1) & (SLOTS - 1); slots[j].address; j = (j + 1) & (SLOTS - 1)) {
    size_t h = home(slots[j].address);
    if (((j - h) & (SLOTS - 1)) >= ((j - hole) & (SLOTS - 1))) {
      slots[hole] = slots[j];
      hole = j;
    }
  }
  slots[hole].address = nullptr;
}

void onMalloc(const volatile void *p, size_t)
{
  if (!tracking || !pthread_equal(pthread_self(), tracked)) return;
  Locked locked;
  add((const void *)p);
}

void onFree(const volatile void *p)
{
  if (!tracking) return;
  Locked locked;
  forget((const void *)p);
}

void startTracking(void)
{
  static int installed = 0;
  if (!installed) installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
  tracked = pthread_self();
  tracking = installed;
}

// Frees what is still live, or only forgets it.
void stopTracking(int freeLive)
{
  tracking = 0;
  Locked locked;   // a driver thread's free in flight finishes first
  if (overflowed) freeLive = 0;
  while (liveCount > 0) {
    const void *p = live[liveCount - 1];
    forget(p);
    if (freeLive) free((void *)p);
  }
  overflowed = 0;
}

}  // namespace

int fuzzRunLoader(void (*call)(void *context), void *context, FuzzLeftovers leftovers)
{
  jmp_buf jump;
  // Under the override no fatal ends the call: nothing to track.
  if (druxOverride()) leftovers = FUZZ_KEEP_LEFTOVERS;
  if (leftovers == FUZZ_FREE_LEFTOVERS) startTracking();
  druxFatalJump = &jump;
  volatile int returned = 0;
  if (setjmp(jump) == 0) {
    call(context);
    returned = 1;
  }
  druxFatalJump = nullptr;
  // A call that returned frees its own results; what it left is a leak, for LeakSanitizer to find.
  if (leftovers == FUZZ_FREE_LEFTOVERS) stopTracking(!returned);
  return returned;
}
