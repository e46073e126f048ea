// What the kernel counts of a running process, for the window benchmarks.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <fstream>
#include <stdexcept>
#include <string>

// The CPU time of all the process's threads, in nanoseconds.
inline double CpuNs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) {
        throw std::runtime_error("cannot read " + tasks);
    }
    double sum = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        double ns = 0;
        if (stat >> ns) {
            sum += ns;
        }
    }
    closedir(dir);
    return sum;
}

// The process's peak resident size so far, in MB.
inline double PeakMb(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    std::ifstream status(path);
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
    }
    throw std::runtime_error("no VmHWM in " + path);
}
