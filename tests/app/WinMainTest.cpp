#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/TMainWindow.h"
#include "app/WinMain.h"
#include "platform/windows/Window.h"
#include "support/Modal.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedServer.h"

namespace fs = std::filesystem;

TEST(WinMain, MissingWorkingDirectoryIsToldOnceAndTheRunEndsWithZero) {
  resetAppState();
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  ScopedEnv temp("TEMP", config.path().toStdString() + "/no-such-directory");
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path().toStdString());
  modal::Answers answers({modal::press("OK")});

  char name[] = "skein";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(WinMain(1, argv), 0);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, "I cannot find the TEMP directory. Please create it first.");
  EXPECT_EQ(answers.seen()[0].caption, "Sorry!");
  EXPECT_FALSE(fs::exists(config.path().toStdString() + "/skein.ini"));
  EXPECT_EQ(app().COUNLIST, 0);  // no server was contacted
}

TEST(WinMain, RunOpensTheHomeMenuAtStartAndEndsWithZeroAfterExit) {
  resetAppState();
  ScriptedServer::Script script;
  script.reply = "0Read me\t/readme\t127.0.0.1\t70\r\n";
  ScriptedServer srv(script);
  ASSERT_TRUE(srv.ok());
  QTemporaryDir work;
  QTemporaryDir config;
  ASSERT_TRUE(work.isValid() && config.isValid());
  std::ofstream(config.path().toStdString() + "/skein.ini", std::ios::binary)
      << "[Host Information]\r\nhost=127.0.0.1\r\nport=" << srv.portText()
      << "\r\n[Startup]\r\nnewgopher=1\r\n";
  ScopedEnv temp("TEMP", work.path().toStdString());
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path().toStdString());

  // Runs inside the message loop, once the frame is on screen and its start-up ran.
  std::vector<std::string> titles;
  bool ran = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        ran = true;
        if (!QTest::qWaitFor([] { return app().MAINSTART == 0; }, 30000)) return;
        TMainWindow* frame = app().CALLWINDOW;
        if (frame == nullptr) return;
        for (TWindow* w : frame->ChildWindows()) titles.push_back(w->Title);
        frame->Command(cmd::Exit);
      },
      Qt::QueuedConnection);

  char name[] = "skein";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(WinMain(1, argv), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(titles, std::vector<std::string>{"Home Gopher Server"});
  EXPECT_EQ(srv.request(), "\r\n");
  EXPECT_EQ(app().CALLWINDOW, nullptr);
}
