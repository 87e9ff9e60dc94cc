#include "engine/rasterBands.h"

#include "engine/CMini3D_raster.h"
#include "engine/SWorkVertex.h"
#include "platform/cpu.h"
#include "platform/thread.h"
#include "support/convert.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace {

constexpr int32_t kMaxRasterThreads = 16;
// Below this many triangles waking the workers costs more than it saves.
constexpr int32_t kMinSharedTriangles = 16;

struct SRasterJob {
    const SWorkVertex* list = nullptr;
    int32_t count = 0;
    const uint16_t* indices = nullptr;
    int32_t triangles = 0;
    int32_t rows = 0;
    int32_t bands = 1;
};

// A triangle's rows lie between its truncated highest and lowest corners, so one wholly above or
// below the band surely misses it. Corners that are not numbers decide nothing.
bool missesBand(const SWorkVertex& a, const SWorkVertex& b, const SWorkVertex& c, const int32_t top,
                const int32_t bottom) {
    if (std::isnan(a.sy) || std::isnan(b.sy) || std::isnan(c.sy)) {
        return false;
    }
    const float highest = std::min({a.sy, b.sy, c.sy});
    const float lowest = std::max({a.sy, b.sy, c.sy});
    return truncateToInt32(lowest) <= top || truncateToInt32(highest) >= bottom;
}

void drawBand(const SRasterJob& job, const int32_t band) {
    const int32_t top = static_cast<int32_t>(static_cast<int64_t>(job.rows) * band / job.bands);
    const int32_t bottom = static_cast<int32_t>(static_cast<int64_t>(job.rows) * (band + 1) / job.bands);
    if (top >= bottom) {
        return;
    }
    for (int32_t t = 0; t < job.triangles; ++t) {
        const uint16_t* const corner = job.indices + static_cast<size_t>(t) * 3;
        if (corner[0] >= job.count || corner[1] >= job.count || corner[2] >= job.count) {
            continue;
        }
        const SWorkVertex& a = job.list[corner[0]];
        const SWorkVertex& b = job.list[corner[1]];
        const SWorkVertex& c = job.list[corner[2]];
        if (job.bands == 1 || !missesBand(a, b, c, top, bottom)) {
            rasterTriangleRows(&a, &b, &c, top, bottom);
        }
    }
}

// Worker threads that take bands of the current job until none is left. The rows are cut into
// more bands than there are threads, so a thread that the system runs late leaves its share to
// the others. A ticket word holds the job's generation, its band count and the next band; taking
// a band is a compare-and-swap on it, so a thread waking late can only take bands of the job in
// hand. The job is rewritten only after all its bands are done, and the ticket is published after
// it, so whoever holds a band reads the job it belongs to.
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
    }
    int32_t threads() const { return mThreads; }

    void run(SRasterJob job) {
        if (mThreads <= 1 || job.triangles < kMinSharedTriangles) {
            job.bands = 1;
            drawBand(job, 0);
            return;
        }
        start();
        if (mWorkerCount == 0) {
            job.bands = 1;
            drawBand(job, 0);
            return;
        }
        job.bands = std::min(mThreads * kBandsPerThread, std::max(job.rows, 1));
        mJob = job;
        mBandsDone.store(0, std::memory_order_relaxed);
        mGeneration = (mGeneration + 1) & kGenerationMask;
        mTicket.store(mGeneration << kGenerationShift | static_cast<uint64_t>(job.bands) << kBandsShift,
                      std::memory_order_release);
        for (int32_t i = 0; i < mWorkerCount; ++i) {
            mWorkers[i].start.set();
        }
        drawBands();
        // A finished band set the event; one set in an earlier job only costs a look.
        while (mBandsDone.load(std::memory_order_acquire) != job.bands) {
            mAllDone.wait(-1.0);
        }
    }

    void stop() {
        if (mWorkerCount == 0) {
            return;
        }
        mQuit.store(true, std::memory_order_relaxed);
        for (int32_t i = 0; i < mWorkerCount; ++i) {
            mWorkers[i].start.set();
        }
        for (int32_t i = 0; i < mWorkerCount; ++i) {
            mWorkers[i].thread.join();
        }
        mWorkers.reset();
        mWorkerCount = 0;
        mQuit.store(false, std::memory_order_relaxed);
    }

private:
    static constexpr int32_t kBandsPerThread = 4;
    static constexpr int32_t kBandsShift = 20;
    static constexpr int32_t kGenerationShift = 40;
    static constexpr uint64_t kFieldMask = (uint64_t{1} << 20) - 1;
    static constexpr uint64_t kGenerationMask = (uint64_t{1} << 24) - 1;

    struct SWorker {
        plat::thread::Thread thread;
        plat::thread::Event start;
        CRasterPool* pool = nullptr;
    };

    // Takes and draws bands of the current job until none is left.
    void drawBands() {
        uint64_t ticket = mTicket.load(std::memory_order_acquire);
        for (;;) {
            const uint64_t next = ticket & kFieldMask;
            const uint64_t bands = (ticket >> kBandsShift) & kFieldMask;
            if (next >= bands) {
                return;
            }
            if (!mTicket.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel,
                                               std::memory_order_acquire)) {
                continue;
            }
            drawBand(mJob, static_cast<int32_t>(next));
            if (mBandsDone.fetch_add(1, std::memory_order_acq_rel) + 1 == static_cast<int32_t>(bands)) {
                mAllDone.set();
            }
            ticket = mTicket.load(std::memory_order_acquire);
        }
    }

    static void workerMain(void* const parameter) {
        SWorker& worker = *static_cast<SWorker*>(parameter);
        CRasterPool& pool = *worker.pool;
        for (;;) {
            worker.start.wait(-1.0);
            if (pool.mQuit.load(std::memory_order_relaxed)) {
                return;
            }
            pool.drawBands();
        }
    }

    // The caller takes bands too; a worker for each other thread. Workers that cannot be
    // started are done without.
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
    std::unique_ptr<SWorker[]> mWorkers;
    int32_t mWorkerCount = 0;
    SRasterJob mJob;
    uint64_t mGeneration = 0;
    std::atomic<uint64_t> mTicket{0};
    std::atomic<int32_t> mBandsDone{0};
    std::atomic<bool> mQuit{false};
    plat::thread::Event mAllDone;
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
    rasterPool().run(SRasterJob{list, count, indices, triangles, rasterRowLimit(), 1});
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
