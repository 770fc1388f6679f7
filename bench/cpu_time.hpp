// Processor time for the GPU benchmarks, which the software driver spends mostly on threads of
// its own: a busy machine shifts it less than the wall clock.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <string>

namespace ov::bench {

/// Milliseconds of processor time so far, every thread of the process included.
inline double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct DriverThreadsCpu {
    double raster_ms = 0;  ///< the software driver's rasteriser threads
    double other_ms = 0;   ///< every other thread but the calling one (the driver's queue thread)
};

/// Processor milliseconds so far of the driver's threads, from each thread's scheduler
/// statistics (nanoseconds on a processor); zeros where /proc cannot be read.
inline DriverThreadsCpu driver_threads_cpu() {
    DriverThreadsCpu cpu;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return cpu;
    const std::string self = std::to_string(gettid());
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.' || self == e->d_name) continue;
        const std::string task = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm_file(task + "/comm"), stat_file(task + "/schedstat");
        std::string comm;
        std::getline(comm_file, comm);
        double ns = 0;
        stat_file >> ns;
        (comm.starts_with("llvmpipe") ? cpu.raster_ms : cpu.other_ms) += ns * 1e-6;
    }
    closedir(dir);
    return cpu;
}

}  // namespace ov::bench
