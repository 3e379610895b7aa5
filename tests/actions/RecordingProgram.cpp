#include "RecordingProgram.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThread>
#include <fstream>
#include <iterator>

namespace {
constexpr int RecordWaitMs = 20'000;  // bound on waiting for the started program
}

RecordingProgram::RecordingProgram(const std::string& dir, const std::string& name)
    : path_(dir + "/" + name), record_(dir + "/" + name + ".args") {
  std::ofstream out(path_);
  // The record's path is fixed here by the test, never taken from the arguments.
  out << "#!/bin/sh\n"
         "for a in \"$@\"; do printf '%s\\000' \"$a\"; done > '"
      << record_ << ".tmp' && mv '" << record_ << ".tmp' '" << record_ << "'\n";
  out.close();
  ::chmod(path_.c_str(), 0755);
}

bool RecordingProgram::wasStarted() const { return ::access(record_.c_str(), F_OK) == 0; }

std::optional<std::vector<std::string>> RecordingProgram::waitForArguments() const {
  QElapsedTimer timer;
  timer.start();
  while (!wasStarted()) {
    if (timer.elapsed() > RecordWaitMs) return std::nullopt;
    QThread::msleep(10);
  }
  std::ifstream in(record_, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string cur;
  for (const char c : all) {
    if (c == '\0') {
      args.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  return args;
}
