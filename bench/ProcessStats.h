// What the kernel counts of a running process, for the window benchmarks.
#pragma once

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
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

// The first process whose folder in /proc (as "/proc/PID") `holds` accepts;
// 0 when none does.
template <typename Holds>
pid_t FirstProcess(Holds holds) {
    DIR* proc = opendir("/proc");
    if (!proc) {
        return 0;
    }
    pid_t found = 0;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0 || found) {
            continue;
        }
        if (holds(std::string("/proc/") + entry->d_name)) {
            found = pid;
        }
    }
    closedir(proc);
    return found;
}

// The process that serves the X display `display` (":N" or ":N.S"): the one
// holding the socket that listens at /tmp/.X11-unix/XN; 0 when none of this
// user's processes does (a server of another user, or over the network).
inline pid_t XServerPid(const char* display) {
    if (!display || display[0] != ':') {
        return 0;
    }
    const std::string number(display + 1, display + 1 + std::strspn(display + 1, "0123456789"));
    const std::string path = "/tmp/.X11-unix/X" + number;
    // /proc/net/unix: "Num RefCount Protocol Flags Type St Inode Path".
    std::set<std::string> sockets;
    std::ifstream unix("/proc/net/unix");
    std::string line;
    std::getline(unix, line);
    while (std::getline(unix, line)) {
        std::istringstream fields(line);
        std::string num, refs, protocol, flags, type, state, inode, name;
        if (fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> name &&
            (name == path || name == "@" + path)) {
            sockets.insert("socket:[" + inode + "]");
        }
    }
    if (sockets.empty()) {
        return 0;
    }
    return FirstProcess([&](const std::string& dir) {
        const std::string fds = dir + "/fd";
        DIR* fdDir = opendir(fds.c_str());
        if (!fdDir) {
            return false;  // another user's
        }
        bool holds = false;
        while (const dirent* fd = readdir(fdDir)) {
            char target[64];
            const ssize_t n = readlink((fds + "/" + fd->d_name).c_str(), target, sizeof target - 1);
            if (n > 0 && sockets.count(std::string(target, static_cast<size_t>(n)))) {
                holds = true;
                break;
            }
        }
        closedir(fdDir);
        return holds;
    });
}
