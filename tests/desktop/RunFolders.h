#pragma once
// What a desktop test gives one run of the program: fresh folders, removed with the run, and
// for a program of its own the environment it starts in.

#include <sys/stat.h>

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <optional>
#include <string>

#include "support/Files.h"

// The settings folder (XDG_CONFIG_HOME) and the working folder (TEMP) of one run. Given ini,
// the settings folder holds skein.ini with that content; else it is empty, and the program
// makes its own.
class RunFolders {
 public:
  explicit RunFolders(const std::optional<std::string>& ini = std::nullopt)
      : ok_(config.isValid() && work.isValid() && (!ini || writeFile(settingsFile(), *ini))) {}
  bool ok() const { return ok_; }
  std::string configPath() const { return config.path().toStdString(); }
  std::string workPath() const { return work.path().toStdString(); }
  std::string settingsFile() const { return configPath() + "/skein.ini"; }

  const QTemporaryDir config, work;

 private:
  const bool ok_;
};

// For a program of its own, also a private runtime folder (XDG_RUNTIME_DIR): in it the program
// finds no other one to hand its addresses to.
class ProcessFolders : public RunFolders {
 public:
  explicit ProcessFolders(const std::optional<std::string>& ini = std::nullopt)
      : RunFolders(ini),
        runtimeReady_(runtime.isValid() && ::chmod(runtime.path().toLocal8Bit().constData(), 0700) == 0) {}
  bool ok() const { return RunFolders::ok() && runtimeReady_; }

  // The three folders named in env.
  void nameIn(QProcessEnvironment& env) const {
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("TEMP", work.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
  }

  const QTemporaryDir runtime;

 private:
  const bool runtimeReady_;
};

// The test's own environment for a program on the X display that xvfb-run starts: X, not
// Wayland. Which Qt platform it asks for is the caller's to say.
inline QProcessEnvironment xDisplayEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("WAYLAND_DISPLAY");
  // Leaks inside the X and D-Bus libraries are none of these tests' business.
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  return env;
}
