#pragma once
// Runs a peer Gopher client (curl, lynx) as the benchmarks' yardstick. The program is
// started directly with its arguments, never through a shell; its output goes to /dev/null.

#include <string>
#include <vector>

// The full path of a program found on PATH, or empty.
std::string findProgram(const std::string& name);

// Runs argv[0] (a path) with the arguments and waits for it. True when it exited with 0.
bool runQuietly(const std::vector<std::string>& argv);
// The same, and the process's peak resident memory in KiB, as GNU time reports it (a child
// started by this large process would otherwise count this process's memory as its own).
bool runMeasured(const std::vector<std::string>& argv, long& peakKb);
