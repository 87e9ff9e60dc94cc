// The raster thread pool: triangles and polygons drawn in bands.
#include "engine/rasterBands.h"

#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/CMini3D_raster.h"
#include "engine/SWorkVertex.h"
#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/thread.h"
#include "support/convert.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr int32_t kMaxRasterThreads = 16;
// Work is counted in pixels; each row of a triangle also costs about this many pixels' worth of
// edge set-up, stepping and span set-up.
constexpr double kRowWork = 24.0;
// Each thread drawing a list gets at least this much work (some tens of microseconds), else the
// list is drawn by fewer threads; below twice this the caller draws it alone.
constexpr double kWorkPerThread = 24000.0;
// A claim of rows carries at least this much work, so claiming and walking the list stay cheap.
constexpr double kWorkPerClaim = 20000.0;
// How long a worker looks for the next list before it sleeps, and how often the caller looks for
// the last claims before it yields its processor to whoever holds them.
constexpr uint64_t kWorkerSpinNs = 50000;
constexpr int32_t kJoinSpins = 256;
// A shared list in which the caller waited for the others' last claims more than this share of
// its time takes a thread away, one in which it waited less than the other share may add one (a
// machine shared fairly with other work stalls some lists and not others, and keeps most
// threads). While the caller draws alone, every so many lists try two threads again.
constexpr double kMostWaited = 0.5;
constexpr double kLittleWaited = 0.15;
constexpr int32_t kListsBetweenTrials = 8;
// Notes made room for at first: the triangles of the largest batch of clipped triangles.
constexpr size_t kFirstNotes = 4096;

void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// A triangle of the list that may draw rows: its index, the rows from top up to bottom
// (exclusive) that it can reach on the frame, and its work for each of them.
struct STriangleRows {
    int32_t triangle;
    int32_t top;
    int32_t bottom;
    float workPerRow;
};

// A list of triangles, or one convex polygon when polygonCount is set.
struct SRasterJob {
    const SWorkVertex* list = nullptr;
    const uint16_t* indices = nullptr;
    const STriangleRows* triangles = nullptr;
    int32_t count = 0;
    int32_t top = 0;
    int32_t polygonCount = 0;
    float polygonWorkPerRow = 0.0f;
};

bool cornersWithin(const uint16_t* const corner, const int32_t count) {
    return corner[0] < count && corner[1] < count && corner[2] < count;
}

// The rows a triangle can draw lie between its truncated highest and lowest corners; corners
// that are not numbers bound nothing. False when it draws nothing on the frame.
bool triangleRows(const SWorkVertex& a, const SWorkVertex& b, const SWorkVertex& c, const int32_t rows,
                  int32_t& top, int32_t& bottom) {
    if (CMini3D::isCulled(&a, &b, &c)) {
        return false;
    }
    if (std::isnan(a.sy) || std::isnan(b.sy) || std::isnan(c.sy)) {
        top = 0;
        bottom = rows;
    } else {
        top = std::max(truncateToInt32(std::min({a.sy, b.sy, c.sy})), 0);
        bottom = std::min(truncateToInt32(std::max({a.sy, b.sy, c.sy})), rows);
    }
    return top < bottom;
}

// About the pixels and rows a triangle costs, its area taken within the rows it reaches.
double triangleWork(const SWorkVertex& a, const SWorkVertex& b, const SWorkVertex& c, const int32_t top,
                    const int32_t bottom) {
    const double rows = bottom - top;
    const double area = std::fabs((static_cast<double>(b.sx) - a.sx) * (static_cast<double>(c.sy) - a.sy) -
                                  (static_cast<double>(b.sy) - a.sy) * (static_cast<double>(c.sx) - a.sx)) *
                        0.5;
    const double widest = static_cast<double>(std::max({a.sx, b.sx, c.sx})) - std::min({a.sx, b.sx, c.sx});
    const double work = std::min(area, rows * widest) + rows * kRowWork;
    return std::isfinite(work) ? work : rows * kRowWork;
}

// The rows a polygon can draw and its work, as for a triangle; false when it draws nothing.
bool polygonRows(const SWorkVertex* const polygon, const int32_t n, const int32_t rows, int32_t& top,
                 int32_t& bottom, double& work) {
    float highest = polygon[0].sy;
    float lowest = polygon[0].sy;
    float left = polygon[0].sx;
    float right = polygon[0].sx;
    bool numbers = true;
    double twiceArea = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const SWorkVertex& a = polygon[i];
        const SWorkVertex& b = polygon[(i + 1) % n];
        numbers = numbers && !std::isnan(a.sy);
        highest = std::min(highest, a.sy);
        lowest = std::max(lowest, a.sy);
        left = std::min(left, a.sx);
        right = std::max(right, a.sx);
        twiceArea += static_cast<double>(a.sx) * b.sy - static_cast<double>(b.sx) * a.sy;
    }
    if (numbers) {
        top = std::max(truncateToInt32(highest), 0);
        bottom = std::min(truncateToInt32(lowest), rows);
    } else {
        top = 0;
        bottom = rows;
    }
    if (top >= bottom) {
        return false;
    }
    const double span = bottom - top;
    const double widest = static_cast<double>(right) - left;
    work = std::min(std::fabs(twiceArea) * 0.5, span * widest) + span * kRowWork;
    if (!std::isfinite(work)) {
        work = span * kRowWork;
    }
    return true;
}

// Draws the list's triangles that reach the rows from top up to bottom (exclusive), in order;
// returns the work done.
double drawRows(const SRasterJob& job, const int32_t top, const int32_t bottom) {
    if (job.polygonCount != 0) {
        rasterFacingPolygonRows(job.list, job.polygonCount, top, bottom);
        return static_cast<double>(job.polygonWorkPerRow) * (bottom - top);
    }
    double work = 0.0;
    for (int32_t i = 0; i < job.count; ++i) {
        const STriangleRows& t = job.triangles[i];
        if (t.bottom <= top || t.top >= bottom) {
            continue;
        }
        const uint16_t* const corner = job.indices + static_cast<size_t>(t.triangle) * 3;
        rasterFacingTriangleRows(&job.list[corner[0]], &job.list[corner[1]], &job.list[corner[2]], top, bottom);
        work += static_cast<double>(t.workPerRow) * (std::min(bottom, t.bottom) - std::max(top, t.top));
    }
    return work;
}

// Worker threads that, with the caller, draw a list in claims of rows; each row is drawn by one
// thread in the list's order, so it comes out as if drawn by one thread.
//
// The caller first notes the rows each triangle can reach and the list's work, and chooses the
// threads from that work. A claim takes the next rows of the list, a share of what is left for
// the threads drawing so far but no more than one thread's share of the list: the caller alone
// takes big claims, leaving the rest to workers that wake late, and the claims shrink toward the
// end, so a thread the system runs late holds back little. A ticket word holds the job's
// generation, its end row and the next row; a claim is a compare-and-swap on it, so a thread
// waking late can only claim rows of the job in hand. The job is rewritten only after all its
// rows are drawn, and the ticket is published after it, so whoever holds a claim reads the job it
// belongs to. While the pool runs at full strength, workers look for the next job for a short
// while before they sleep, so the lists of one frame seldom wake them; the caller never sleeps on
// them: it draws claims until none is left and then waits only for the claims in hand.
//
// On a busy machine the workers may get a processor late, which costs nothing (the caller draws
// their share), or lose it while holding a claim, which holds the caller up. A list in which the
// caller, done with its claims, spent long waiting for the others takes a thread away, down to
// the caller alone with a trial of two threads now and then, and lists in which it drew about its
// share and hardly waited add them back.
class CRasterPool {
public:
    ~CRasterPool() { stop(); }
    CRasterPool() = default;
    CRasterPool(const CRasterPool&) = delete;
    CRasterPool& operator=(const CRasterPool&) = delete;

    void setThreads(const int32_t threads) {
        if (threads != mThreads) {
            stop();
            mThreads = threads;
        }
        mActive.store(mThreads, std::memory_order_relaxed);
        mListsAlone = 0;
    }
    int32_t threads() const { return mThreads; }

    void run(const SWorkVertex* const list, const int32_t count, const uint16_t* const indices,
             const int32_t triangles) {
        const int32_t allowed = allowedThreads();
        if (allowed <= 1) {
            drawAlone(list, count, indices, triangles);
            return;
        }
        // The workers and the notes are made on the first list, so that frames allocate nothing.
        start();
        const size_t notes = std::max(static_cast<size_t>(triangles), kFirstNotes);
        if (mTriangles.size() < notes) {
            mTriangles.resize(notes);
        }
        const int32_t rows = rasterRowLimit();
        int32_t kept = 0;
        int32_t top = rows;
        int32_t bottom = 0;
        double work = 0.0;
        for (int32_t t = 0; t < triangles; ++t) {
            const uint16_t* const corner = indices + static_cast<size_t>(t) * 3;
            if (!cornersWithin(corner, count)) {
                continue;
            }
            const SWorkVertex& a = list[corner[0]];
            const SWorkVertex& b = list[corner[1]];
            const SWorkVertex& c = list[corner[2]];
            int32_t first = 0;
            int32_t end = 0;
            if (!triangleRows(a, b, c, rows, first, end)) {
                continue;
            }
            const double cost = triangleWork(a, b, c, first, end);
            mTriangles[static_cast<size_t>(kept++)] =
                STriangleRows{t, first, end, static_cast<float>(cost / (end - first))};
            top = std::min(top, first);
            bottom = std::max(bottom, end);
            work += cost;
        }
        if (kept == 0) {
            return;
        }
        const SRasterJob job{list, indices, mTriangles.data(), kept, top};
        const int32_t span = bottom - top;
        const int32_t threads = threadsFor(allowed, work, span);
        if (threads <= 1) {
            drawRows(job, top, bottom);
            return;
        }
        const int32_t minClaim = std::clamp(static_cast<int32_t>(kWorkPerClaim * span / work), 1, span);
        runShared(job, span, threads, minClaim, work);
    }

    // A convex polygon known to face the viewer, its rows shared as a list's.
    void runPolygon(const SWorkVertex* const polygon, const int32_t n) {
        int32_t top = 0;
        int32_t bottom = 0;
        double work = 0.0;
        if (!polygonRows(polygon, n, rasterRowLimit(), top, bottom, work)) {
            return;
        }
        const int32_t allowed = allowedThreads();
        if (allowed > 1) {
            start();
        }
        const int32_t threads = allowed > 1 ? threadsFor(allowed, work, bottom - top) : 1;
        if (threads <= 1) {
            rasterFacingPolygonRows(polygon, n, 0, kFrameRowCapacity);
            return;
        }
        SRasterJob job{polygon, nullptr, nullptr, 0, top};
        job.polygonCount = n;
        job.polygonWorkPerRow = static_cast<float>(work / (bottom - top));
        const int32_t span = bottom - top;
        const int32_t minClaim = std::clamp(static_cast<int32_t>(kWorkPerClaim * span / work), 1, span);
        runShared(job, span, threads, minClaim, work);
    }

    void stop() {
        if (mWorkerCount == 0) {
            mWorkers.reset();
            return;
        }
        mQuit.store(true, std::memory_order_relaxed);
        for (int32_t i = 0; i < mWorkerCount; ++i) {
            wake(mWorkers[i]);
        }
        for (int32_t i = 0; i < mWorkerCount; ++i) {
            mWorkers[i].thread.join();
        }
        mWorkers.reset();
        mWorkerCount = 0;
        mQuit.store(false, std::memory_order_relaxed);
    }

private:
    static constexpr int32_t kEndShift = 20;
    static constexpr int32_t kGenerationShift = 40;
    static constexpr uint64_t kFieldMask = (uint64_t{1} << 20) - 1;
    static constexpr uint64_t kGenerationMask = (uint64_t{1} << 24) - 1;

    // Each worker on its own cache line, with the word it sleeps on.
    struct alignas(64) SWorker {
        plat::thread::Thread thread;
        std::atomic<uint32_t> call{0};
        CRasterPool* pool = nullptr;
    };

    // The threads the machine lately allows: 1 draws on the caller alone; while it gives no gain
    // the caller draws alone, and every so many lists two threads try again.
    int32_t allowedThreads() {
        if (mThreads <= 1) {
            return 1;
        }
        const int32_t active = mActive.load(std::memory_order_relaxed);
        if (active > 1) {
            return active;
        }
        ++mListsAlone;
        return mListsAlone % kListsBetweenTrials == 0 ? 2 : 1;
    }

    // The threads for work over span rows within those allowed and started.
    int32_t threadsFor(const int32_t allowed, const double work, const int32_t span) const {
        const int32_t byWork = static_cast<int32_t>(std::min(work / kWorkPerThread, double{kMaxRasterThreads}));
        return std::min({allowed, byWork, span, mWorkerCount + 1});
    }

    // One thread, no notes: as CMini3D::rasterTriangle for each triangle.
    static void drawAlone(const SWorkVertex* const list, const int32_t count, const uint16_t* const indices,
                          const int32_t triangles) {
        for (int32_t t = 0; t < triangles; ++t) {
            const uint16_t* const corner = indices + static_cast<size_t>(t) * 3;
            if (cornersWithin(corner, count)) {
                rasterTriangleRows(&list[corner[0]], &list[corner[1]], &list[corner[2]], 0, kFrameRowCapacity);
            }
        }
    }

    // Rows are counted from the job's top row within the ticket.
    void runShared(const SRasterJob& job, const int32_t span, const int32_t threads, const int32_t minClaim,
                   const double work) {
        const uint64_t begin = plat::clock::monotonicNs();
        mJob = job;
        mDrawing.store(1, std::memory_order_relaxed);
        mClaimMinimum.store(static_cast<uint64_t>(minClaim), std::memory_order_relaxed);
        mClaimMaximum.store(static_cast<uint64_t>((span + threads - 1) / threads), std::memory_order_relaxed);
        mRowsDone.store(0, std::memory_order_relaxed);
        mGeneration = (mGeneration + 1) & kGenerationMask;
        mTicket.store(mGeneration << kGenerationShift | static_cast<uint64_t>(span) << kEndShift,
                      std::memory_order_release);
        // Waking is slow on a busy machine: each worker is woken at once rather than by another.
        for (int32_t i = 0; i < threads - 1; ++i) {
            wake(mWorkers[i]);
        }
        double callerWork = 0.0;
        drawClaims(&callerWork);
        const uint64_t claimsDone = plat::clock::monotonicNs();
        // The claims still in hand: the caller keeps looking (a sleeping caller wakes late on a
        // busy machine), now and then leaving its processor to whoever holds one.
        for (int32_t spins = 1;; ++spins) {
            const int32_t done = mRowsDone.load(std::memory_order_acquire);
            if (done == span) {
                break;
            }
            if (spins % kJoinSpins == 0) {
                std::this_thread::yield();
            } else {
                cpuRelax();
            }
        }
        const uint64_t end = plat::clock::monotonicNs();
        const double waited = static_cast<double>(end - claimsDone) / static_cast<double>(end - begin);
        adjustThreads(threads, callerWork / work, waited);
    }

    // A list went badly when the caller, done with its claims, waited long for claims held by
    // threads the system had stopped, and well when it drew about its share and hardly waited.
    // Workers that never got a processor cost the caller nothing: it drew their share itself.
    void adjustThreads(const int32_t threads, const double drawn, const double waited) {
        const int32_t active = mActive.load(std::memory_order_relaxed);
        int32_t next = active;
        if (waited > kMostWaited) {
            next = std::max(1, threads - 1);
        } else if (threads < active) {
            return;
        } else if (threads == 2 && active <= 1) {
            next = 2;
        } else if (waited < kLittleWaited && drawn < 1.5 / threads) {
            next = std::min(threads + 1, mThreads);
        }
        mActive.store(next, std::memory_order_relaxed);
    }

    static void wake(SWorker& worker) {
        worker.call.fetch_add(1, std::memory_order_release);
        worker.call.notify_one();
    }

    // Takes and draws claims of the current job until none is left; the caller also counts the
    // work it drew.
    void drawClaims(double* const drawnWork) {
        uint64_t ticket = mTicket.load(std::memory_order_acquire);
        for (;;) {
            const uint64_t next = ticket & kFieldMask;
            const uint64_t end = (ticket >> kEndShift) & kFieldMask;
            if (next >= end) {
                return;
            }
            // The job may only be read once a claim is held; the sizing words may belong to the
            // next job for a thread that is late, which only changes the size it asks for.
            const uint64_t left = end - next;
            const uint64_t drawing = static_cast<uint64_t>(std::max(mDrawing.load(std::memory_order_relaxed), 1));
            const uint64_t part = std::min(left / (2 * drawing), mClaimMaximum.load(std::memory_order_relaxed));
            const uint64_t size = std::min(left, std::max(part, mClaimMinimum.load(std::memory_order_relaxed)));
            if (!mTicket.compare_exchange_weak(ticket, ticket + size, std::memory_order_acq_rel,
                                               std::memory_order_acquire)) {
                continue;
            }
            const int32_t first = mJob.top + static_cast<int32_t>(next);
            const double work = drawRows(mJob, first, first + static_cast<int32_t>(size));
            if (drawnWork != nullptr) {
                *drawnWork += work;
            }
            mRowsDone.fetch_add(static_cast<int32_t>(size), std::memory_order_acq_rel);
            ticket = mTicket.load(std::memory_order_acquire);
        }
    }

    static void workerMain(void* const parameter) {
        SWorker& worker = *static_cast<SWorker*>(parameter);
        CRasterPool& pool = *worker.pool;
        uint32_t seen = 0;
        for (;;) {
            // Between the lists of a frame a worker looks out for the next only while the
            // machine gives the pool all its threads; on a busy one it sleeps at once.
            const uint64_t spin =
                pool.mActive.load(std::memory_order_relaxed) == pool.mThreads ? kWorkerSpinNs : 0;
            const uint64_t until = plat::clock::monotonicNs() + spin;
            for (int32_t spins = 1; worker.call.load(std::memory_order_acquire) == seen; ++spins) {
                if (spins % 64 == 0 && plat::clock::monotonicNs() >= until) {
                    worker.call.wait(seen, std::memory_order_acquire);
                } else {
                    cpuRelax();
                }
            }
            seen = worker.call.load(std::memory_order_acquire);
            if (pool.mQuit.load(std::memory_order_relaxed)) {
                return;
            }
            pool.mDrawing.fetch_add(1, std::memory_order_relaxed);
            pool.drawClaims(nullptr);
        }
    }

    // The caller draws too; a worker for each other thread. Workers that cannot be started are
    // done without.
    void start() {
        if (mWorkers != nullptr) {
            return;
        }
        mWorkers = std::make_unique<SWorker[]>(static_cast<size_t>(mThreads - 1));
        for (int32_t i = 0; i < mThreads - 1; ++i) {
            SWorker& worker = mWorkers[i];
            worker.pool = this;
            if (!worker.thread.start(workerMain, &worker)) {
                break;
            }
            ++mWorkerCount;
        }
    }

    int32_t mThreads = std::min(plat::cpu::processorCount(), kMaxRasterThreads);
    // The threads the machine has lately given a gain with, and the lists drawn alone since.
    std::atomic<int32_t> mActive{mThreads};
    int32_t mListsAlone = 0;
    std::unique_ptr<SWorker[]> mWorkers;
    int32_t mWorkerCount = 0;
    std::vector<STriangleRows> mTriangles;
    SRasterJob mJob;
    uint64_t mGeneration = 0;
    std::atomic<int32_t> mDrawing{1};
    std::atomic<uint64_t> mClaimMinimum{1};
    std::atomic<uint64_t> mClaimMaximum{1};
    alignas(64) std::atomic<uint64_t> mTicket{0};
    alignas(64) std::atomic<int32_t> mRowsDone{0};
    std::atomic<bool> mQuit{false};
};

CRasterPool& rasterPool() {
    static CRasterPool pool;
    return pool;
}

}  // namespace

void rasterTriangleList(const SWorkVertex* const list, const int32_t count, const uint16_t* const indices,
                        const int32_t triangles) {
    if (triangles <= 0 || count <= 0) {
        return;
    }
    rasterPool().run(list, count, indices, triangles);
}

void rasterPolygonShared(const SWorkVertex* const polygon, const int32_t count) {
    rasterPool().runPolygon(polygon, count);
}

void setRasterThreadCount(const int32_t count) {
    const int32_t threads = count > 0 ? count : plat::cpu::processorCount();
    rasterPool().setThreads(std::clamp(threads, 1, kMaxRasterThreads));
}

int32_t rasterThreadCount() {
    return rasterPool().threads();
}

void releaseRasterThreads() {
    rasterPool().stop();
}
