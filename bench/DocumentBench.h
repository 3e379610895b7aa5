#pragma once
// The document benchmarks register themselves (bench/DocumentBench.cpp); main() only asks
// whether this process was started to show one document for the memory row.

// The memory benchmark's child: when argv asks for it, shows the 5 MB document in this fresh
// process and returns its exit code (0 when every line was shown); otherwise returns -1.
int runDocumentProbe(int argc, char** argv);
