#pragma once
// The document benchmarks: a 5 MB text document, and a 22 MB one that outgrows the view (the
// out-of-space question answered Yes and a file given, the time in the dialogs left out),
// fetched by Skein, lynx -dump and curl in the same run; and the peak memory of a process that
// shows the 5 MB document, against lynx -dump's. Each row is printed as the median of several
// runs with their minimum and maximum.

#include <string>

class BenchServer;
class SkeinClient;

// The memory benchmark's child: when argv asks for it, shows the 5 MB document in this fresh
// process and returns its exit code (0 when every line was shown); otherwise returns -1.
int runDocumentProbe(int argc, char** argv);

// Puts the documents on the server; before it starts.
void addDocuments(BenchServer& server);

// Registers the benchmarks. curl or lynx may be empty (not installed): their rows are skipped.
// workDir takes the overflow file of the large document.
void registerDocumentBenchmarks(const BenchServer& server, SkeinClient& skein,
                                const std::string& curl, const std::string& lynx,
                                const std::string& workDir);

// Prints the document rows after the benchmarks ran. False when a target was not met or a
// row could not be measured.
bool printDocumentReport();
