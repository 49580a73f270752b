/*
 * Lists the processes below this one by reading the Linux /proc tree. Each thread's children file
 * gives its direct children, and the pid list is walked breadth-first so that each found pid adds
 * its own children. Each pid's comm, statm and stat files then give its name, resident memory and
 * processor ticks. A process that exits meanwhile yields an empty name and zero values rather than
 * an error.
 */
#include "platform/ChildProcesses.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The first line of a small file under /proc; empty when it cannot be read.
std::string ReadLine(const std::string& path) {
    std::string line;
    // The 'e' mode flag opens the file close-on-exec. At most 4095 characters of the line are
    // kept, and a file that cannot be opened leaves the line empty.
    if (FILE* file = std::fopen(path.c_str(), "re")) {
        char buffer[4096];
        if (std::fgets(buffer, sizeof buffer, file) != nullptr)
            line = buffer;
        std::fclose(file);
    }
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

// The children of every thread of the process: the system lists a child under the thread that
// started it.
void AppendChildren(int pid, std::vector<int>& out) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        // Skips . and .. and any other entry not starting with a digit, so only thread ids are
        // followed.
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string list = ReadLine(tasks + "/" + entry->d_name + "/children");
        const char* at = list.c_str();
        char* end = nullptr;
        // strtol skips the blanks between ids. When it finds no digits it leaves end equal to at,
        // which ends the loop, also for an empty list.
        for (long child = std::strtol(at, &end, 10); end != at; child = std::strtol(at, &end, 10)) {
            out.push_back(static_cast<int>(child));
            at = end;
        }
    }
    closedir(dir);
}

// statm: the program's size, then its resident pages.
std::uint64_t ResidentBytes(const std::string& statmPath) {
    static const long pageSize = sysconf(_SC_PAGESIZE);
    const std::string statm = ReadLine(statmPath);
    // Resident pages times the page size, e.g. 2000 pages of 4096 bytes give 8192000; a line
    // without a blank, such as that of an unreadable file, gives 0.
    const std::size_t blank = statm.find(' ');
    return blank == std::string::npos
               ? 0
               : std::strtoull(statm.c_str() + blank + 1, nullptr, 10) * std::uint64_t(pageSize);
}

} // namespace

std::vector<ChildProcessInfo> DescendantProcesses() {
    std::vector<int> pids;
    AppendChildren(getpid(), pids);
    // Indexes rather than iterates, since AppendChildren grows pids while it is walked; each
    // appended pid is visited later, giving a breadth-first walk of the whole tree.
    for (std::size_t i = 0; i < pids.size(); ++i)
        AppendChildren(pids[i], pids);
    std::vector<ChildProcessInfo> processes;
    processes.reserve(pids.size());
    for (int pid : pids) {
        const std::string dir = "/proc/" + std::to_string(pid);
        ChildProcessInfo info;
        info.pid = pid;
        info.name = ReadLine(dir + "/comm");
        info.residentBytes = ResidentBytes(dir + "/statm");
        // stat: after the name in parentheses, the state is field 3, the user and system times
        // fields 14 and 15.
        const std::string stat = ReadLine(dir + "/stat");
        // The last ')' is taken because the name in parentheses may itself hold ')' or blanks.
        const std::size_t close = stat.rfind(')');
        if (close != std::string::npos) {
            const char* at = stat.c_str() + close + 1;
            // Each step moves to the blank before the next field, so after eleven steps at stands
            // before field 14; strtoull skips that blank, and end then points just past field 14
            // for field 15.
            for (int field = 3; field < 14 && *at != '\0'; ++field) {
                at = std::strchr(at + 1, ' ');
                if (at == nullptr)
                    break;
            }
            if (at != nullptr && *at != '\0') {
                char* end = nullptr;
                info.cpuTicks = std::strtoull(at, &end, 10);
                info.cpuTicks += std::strtoull(end, nullptr, 10);
            }
        }
        processes.push_back(std::move(info));
    }
    return processes;
}

std::uint64_t OwnResidentBytes() {
    return ResidentBytes("/proc/self/statm");
}

bool EndProcessNow(int pid) {
    // pid must be positive, since kill with 0 or a negative pid would signal a whole process
    // group.
    return pid > 0 && kill(pid, SIGKILL) == 0;
}
