#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ActionFixture.h"
#include "RecordingProgram.h"
#include "net/GophState.h"
#include "support/FullDisk.h"
#include "support/Modal.h"

namespace {

using Script = ScriptedServer::Script;

// Every kind of fetch ends its session itself, however it ends: the server sees the client
// close the connection, and no socket is left behind in the session's state.
class SessionClose : public ActionFixture {
 protected:
  QTemporaryDir programDir;
};

Script silent() {
  Script s;
  s.ending = ScriptedServer::Hold;
  return s;
}

TEST_F(SessionClose, EveryKindOfFetchClosesItsConnection) {
  RecordingProgram viewer(programDir.path().toStdString(), "viewer");
  app().GOPHGRPH = viewer.path();
  app().sockets.receiveTimeout = std::chrono::seconds(90);
  const std::string existing = workPath("existing.bin");
  const struct {
    const char* name;
    char type;
    std::string selector;
    Script reply;
    std::vector<modal::Action> answers;
    bool escape = false;           // pressed while the client waits for the reply
    std::optional<rlim_t> room{};  // bytes the disk takes
    std::size_t viewCapacity = DefaultEditCapacity;  // bytes the document view holds
  } cases[] = {
      {"menu", '1', "/m", Script("0Doc\t/d\th\t70\r\n"), {}},
      {"menu with nothing to list", '1', "/m", Script("3Error\t\terror.host\t1\r\n"), {}},
      {"menu ended by Escape", '1', "/m", silent(), {}, true},
      {"text document", '0', "/t", Script("line\r\n.\r\n"), {}},
      {"text document without its end mark", '0', "/t", Script("line\r\n"), {}},
      {"text document ended by Escape", '0', "/t", silent(), {}, true},
      {"text document too large for the view", '0', "/t", Script(std::string(200, 'x') + "\r\n.\r\n"),
       {modal::press("No")}, false, std::nullopt, 100},
      {"search", '7', "/s", Script("0Found\t/f\th\t70\r\n"), {modal::type("words")}},
      {"CSO query", '2', "", Script("501:No matches.\r\n"), {modal::type("ada")}},
      {"CSO query ended by Escape", '2', "", silent(), {modal::type("ada")}, true},
      {"binary", '9', "/b", Script("bytes"), {modal::chooseFile(workPath("saved.bin")), modal::press("OK")}},
      {"binary replacing a file", '9', "/b", Script("bytes"),
       {modal::chooseFile(existing), modal::press("Yes"), modal::press("OK")}},
      {"binary on a full disk", '9', "/b", Script(std::string(300, 'b')),
       {modal::chooseFile(workPath("full.bin")), modal::press("OK")}, false, 100},
      {"binary ended by Escape", '9', "/b", silent(), {modal::chooseFile(workPath("cut.bin"))}, true},
      {"image", 'G', "/i.gif", Script("GIF89a"), {}},
      {"image under a name no file takes", 'G', "/dir.d/i", Script("GIF89a"), {}},
      {"image on a full disk", 'G', "/i.gif", Script(std::string(300, 'g')), {modal::press("OK")}, false, 100},
      {"image ended by Escape", 'G', "/i.gif", silent(), {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(existing) << "old";
    ItemServer item{c.reply};
    ASSERT_TRUE(item.ok());
    app().platform.editCapacity = c.viewCapacity;
    bool pressed = false;
    HookSpy escape([&] {
      if (!c.escape || pressed || status() != "- receiving response -") return;
      pressed = true;
      QCoreApplication::postEvent(frame->HWindow(),
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    modal::Answers answers(c.answers);
    {
      std::optional<FullDiskAfter> full;
      if (c.room) {
        full.emplace(*c.room);
        ASSERT_TRUE(full->ok());
      }
      openEntry("[?] Item", record(c.type, c.selector, item));
    }
    EXPECT_EQ(pressed, c.escape);
    EXPECT_EQ(answers.used(), c.answers.size());
    EXPECT_EQ(answers.unexpected(), 0u);
    EXPECT_TRUE(item.server.closedByClient());
    EXPECT_EQ(item.server.connections(), 1u);
    EXPECT_EQ(gophState().SOCK, sock::INVALID_SOCKET);
  }
}

}  // namespace
