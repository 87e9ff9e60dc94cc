#include "engine/rasterBands.h"

#include "engine/CMini3D_raster.h"
#include "engine/SWorkVertex.h"
#include "platform/cpu.h"
#include "platform/thread.h"
#include "support/convert.h"

#include <algorithm>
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

// Worker threads that each wait for a job, draw their band and report. The job is written
// before the start events are set and read after they are waited for, so the events order it.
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
        job.bands = mThreads;
        mJob = job;
        for (int32_t i = 0; i < mWorkerCount; ++i) {
            mWorkers[i].start.set();
        }
        drawBand(mJob, 0);
        for (int32_t i = 0; i < mWorkerCount; ++i) {
            mWorkers[i].done.wait(-1.0);
        }
    }

    void stop() {
        if (mWorkerCount == 0) {
            return;
        }
        mQuit = true;
        for (int32_t i = 0; i < mWorkerCount; ++i) {
            mWorkers[i].start.set();
        }
        for (int32_t i = 0; i < mWorkerCount; ++i) {
            mWorkers[i].thread.join();
        }
        mWorkers.reset();
        mWorkerCount = 0;
        mQuit = false;
    }

private:
    struct SWorker {
        plat::thread::Thread thread;
        plat::thread::Event start;
        plat::thread::Event done;
        CRasterPool* pool = nullptr;
        int32_t band = 0;
    };

    static void workerMain(void* const parameter) {
        SWorker& worker = *static_cast<SWorker*>(parameter);
        for (;;) {
            worker.start.wait(-1.0);
            if (worker.pool->mQuit) {
                return;
            }
            drawBand(worker.pool->mJob, worker.band);
            worker.done.set();
        }
    }

    // The caller draws band 0; a worker each of the others.
    void start() {
        if (mWorkerCount == mThreads - 1) {
            return;
        }
        stop();
        mWorkers = std::make_unique<SWorker[]>(static_cast<size_t>(mThreads - 1));
        for (int32_t i = 0; i < mThreads - 1; ++i) {
            SWorker& worker = mWorkers[i];
            worker.pool = this;
            worker.band = i + 1;
            if (!worker.thread.start(workerMain, &worker)) {
                break;
            }
            ++mWorkerCount;
        }
        // Without every worker the bands cannot all be drawn: draw alone.
        if (mWorkerCount != mThreads - 1) {
            stop();
            mThreads = 1;
        }
    }

    int32_t mThreads = std::min(plat::cpu::processorCount(), kMaxRasterThreads);
    std::unique_ptr<SWorker[]> mWorkers;
    int32_t mWorkerCount = 0;
    SRasterJob mJob;
    bool mQuit = false;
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
