#pragma once
// A desktop test's script or program run to its end: what it printed and how it ended.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct RunResult {
  bool started = false;
  bool finished = false;
  QProcess::ExitStatus exitStatus = QProcess::CrashExit;
  int exitCode = -1;
  QByteArray output;  // the standard output; with MergedChannels the error output too
};

// Runs program with arguments in env and waits for its end without a limit of its own:
// ctest's time limit ends a stuck run. ForwardedErrorChannel lets the error output through
// to the test's own.
inline RunResult runToEnd(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& env, QProcess::ProcessChannelMode channels) {
  QProcess run;
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(channels);
  run.start(program, arguments);
  RunResult result;
  result.started = run.waitForStarted(-1);
  if (!result.started) return result;
  result.finished = run.waitForFinished(-1);
  result.exitStatus = run.exitStatus();
  result.exitCode = run.exitCode();
  result.output = run.readAllStandardOutput();
  return result;
}
