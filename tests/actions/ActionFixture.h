#pragma once
// A running frame with one menu window whose list the tests extend with entries of their
// own: opening such an entry goes through the window's real list-box handler and item
// dispatch, exactly as a double-click does. The working directory is a fresh temporary one.

#include <QTemporaryDir>
#include <string>

#include "app/word/WordList.h"
#include "browser/BrowserFixture.h"
#include "support/ScriptedServer.h"

// A scripted server for one item. Its port is an ephemeral one of five digits, so every
// item the tests open also shows that a record's five-digit port reaches its server.
struct ItemServer {
  explicit ItemServer(ScriptedServer::Script script) : server(std::move(script)) {}
  bool ok() const { return server.ok(); }
  std::string host() const { return server.host(); }
  std::string portText() const { return server.portText(); }
  ScriptedServer server;
};

class ActionFixture : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    ASSERT_TRUE(workDir.isValid());
    AppState& s = app();
    s.GOPHWKDR = workDir.path().toStdString();
    s.IMAGFLNM = "tempCV";
    ASSERT_TRUE(menuServer.ok());
    menu = open('1', menuServer.host(), menuServer.portText(), "\r\n", "Home Gopher Server");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->menuList(), nullptr);
  }

  // Adds an entry with this text and site record to the menu window and opens it.
  void openEntry(const std::string& entryText, const std::string& record) {
    ASSERT_GE(menu->menuList()->AddString(entryText), 0);
    menu->menuRecords()->Add(record.c_str(), static_cast<int>(limits::SiteRecordMax));
    ASSERT_GE(menu->menuList()->SetSelIndex(menu->menuList()->GetCount() - 1), 0);
    menu->HandleListBox(LBN_DBLCLK);
  }

  // The record of an item on srv: type, selector, host and port.
  template <class Server>
  static std::string record(char type, const std::string& selector, const Server& srv) {
    return std::string(1, type) + "\t" + selector + "\t" + srv.host() + "\t" + srv.portText();
  }

  std::size_t windows() const { return frame->ChildWindows().size(); }
  TLBoxConnect* newest() const {
    const auto all = frame->ChildWindows();
    return all.empty() ? nullptr : dynamic_cast<TLBoxConnect*>(all.back());
  }
  std::string workPath(const std::string& name) const { return joinDir(workDir.path().toStdString(), name); }
  static std::string joinDir(const std::string& d, const std::string& n) { return d + "/" + n; }

  QTemporaryDir workDir;
  ScriptedServer menuServer{ScriptedServer::Script("1Home\t/\t127.0.0.1\t1\r\n")};
  TLBoxConnect* menu = nullptr;
};
