#pragma once
// A running application with its main frame, status line and menu bar, as after start-up.
// Tests write a request into the pending-request variables and have the frame make the
// browser window, exactly as New Gopher and item dispatch do.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/TCMDLGApp.h"
#include "app/TMainWindow.h"
#include "app/word/WordList.h"
#include "browser/TLBoxConnect.h"
#include "documents/TFileEd.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/Menu.h"
#include "platform/windows/WindowsObject.h"

class BrowserFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    // The platform part outlives a reset; limits lowered by an earlier test go back.
    app().platform.listBoxLimit = PlatformState{}.listBoxLimit;
    app().platform.editCapacity = PlatformState{}.editCapacity;
    application = std::make_unique<TCMDLGApp>("CMDLGAP", 0, nullptr);
    application->InitInstance();
    frame = app().CALLWINDOW;
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(app().DESCSTATIC, nullptr);
    // A stalled test must end on its own: no wait of the socket layer lasts long.
    app().sockets.receiveTimeout = std::chrono::seconds(20);
    app().sockets.connectTimeout = std::chrono::seconds(20);
  }

  void TearDown() override {
    application.reset();
    runDeferredDeletes();
  }

  // Writes the pending request and has the frame make a browser window for it.
  TLBoxConnect* open(signed char itemflag, const std::string& host, const std::string& port,
                     const std::string& comd, const std::string& title = "Test window") {
    AppState& s = app();
    s.HOST = host;
    s.PORT = port;
    s.COMD = comd;
    s.TITLE = title;
    s.ITEMFLAG = itemflag;
    s.BOOKWINDOW = 0;
    return dynamic_cast<TLBoxConnect*>(frame->CreateChild());
  }

  // The window's close box, as the user clicks it.
  void closeByUser(TLBoxConnect* w) {
    ASSERT_NE(w->subWindow(), nullptr);
    w->subWindow()->close();
    runDeferredDeletes();
  }

  static std::string status() { return app().DESCSTATIC->GetText(); }

  bool itemEnabled(int id) const { return frame->GetMenu()->IsEnabled(id); }

  // 1 when all seven document items are enabled, 0 when all are grayed, -1 when mixed.
  int documentItems() const {
    int enabled = 0;
    for (int id : cmd::DocumentCommands) enabled += itemEnabled(id) ? 1 : 0;
    if (enabled == static_cast<int>(cmd::DocumentCommands.size())) return 1;
    return enabled == 0 ? 0 : -1;
  }

  static std::vector<std::string> entries(TLBoxConnect* w) {
    std::vector<std::string> out;
    for (int i = 0; i < w->menuList()->GetCount(); ++i) {
      std::string s;
      w->menuList()->GetString(s, i);
      out.push_back(s);
    }
    return out;
  }

  static std::vector<std::string> records(TLBoxConnect* w) {
    std::vector<std::string> out;
    for (char* r = w->menuRecords()->AtBottom(); r != nullptr; r = w->menuRecords()->NextWord())
      out.emplace_back(r);
    return out;
  }

  // The window shows nothing but its notice.
  static void expectNoticeOnly(TLBoxConnect* w, const std::string& notice) {
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->boxType(), '2');
    EXPECT_EQ(w->menuList(), nullptr);
    EXPECT_EQ(w->documentView(), nullptr);
    ASSERT_NE(w->notice(), nullptr);
    EXPECT_EQ(w->notice()->GetText(), notice);
    EXPECT_EQ(w->Children().size(), 1u);
    EXPECT_EQ(w->GetLastChild(), w->notice());
  }

  std::unique_ptr<TCMDLGApp> application;
  TMainWindow* frame = nullptr;
};

// Wraps the blocking hook for as long as it lives: before each call of the hook already
// installed, `each` runs. Lets a test watch the status line or press a key while a socket
// call waits, without any timer.
class HookSpy {
 public:
  explicit HookSpy(std::function<void()> each) : inner_(app().sockets.blockingHook) {
    app().sockets.blockingHook = [this, each = std::move(each)] {
      each();
      if (inner_) inner_();
    };
  }
  ~HookSpy() { app().sockets.blockingHook = inner_; }
  HookSpy(const HookSpy&) = delete;
  HookSpy& operator=(const HookSpy&) = delete;

 private:
  std::function<void()> inner_;
};
