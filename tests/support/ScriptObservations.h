#pragma once
// What a desktop script watched, as the test reads it: one "key value" line per observation.

#include <QByteArray>
#include <map>
#include <string>

inline std::map<std::string, std::string> observations(const QByteArray& output) {
  std::map<std::string, std::string> seen;
  for (const QByteArray& line : output.split('\n')) {
    const qsizetype blank = line.indexOf(' ');
    if (blank <= 0) continue;
    seen[line.left(blank).toStdString()] = line.mid(blank + 1).toStdString();
  }
  return seen;
}
