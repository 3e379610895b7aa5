// The Configuration dialog through the frame's menu, with the real widgets and a real
// settings file in a temporary directory.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/SettingsFile.h"
#include "app/Startup.h"
#include "app/TCMDLGApp.h"
#include "app/TMainWindow.h"
#include "config/ConfigActions.h"
#include "config/TDialogConfig.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/LineEdit.h"
#include "platform/system/Profile.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/Menu.h"
#include "platform/windows/WindowsObject.h"
#include "support/Files.h"
#include "support/Modal.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedServer.h"

namespace {

using namespace configactions;

struct Settings {
  std::string host, port, telnet, tn3270, viewer;
  unsigned dele = 0, newg = 0, book = 0;
  bool operator==(const Settings&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Settings& s) {
  return os << "{" << s.host << "|" << s.port << "|" << s.telnet << "|" << s.tn3270 << "|"
            << s.viewer << "|" << s.dele << s.newg << s.book << "}";
}

Settings current() {
  const AppState& s = app();
  return {s.GOPHHOST, s.GOPHPORT, s.GOPHTELN, s.GOPHT327, s.GOPHGRPH,
          s.GOPHDELE, s.GOPHNEWG, s.GOPHBOOK};
}

void load(const Settings& v) {
  AppState& s = app();
  s.GOPHHOST = v.host;
  s.GOPHPORT = v.port;
  s.GOPHTELN = v.telnet;
  s.GOPHT327 = v.tn3270;
  s.GOPHGRPH = v.viewer;
  s.GOPHDELE = v.dele;
  s.GOPHNEWG = v.newg;
  s.GOPHBOOK = v.book;
}

// The settings file as the dialog writes it into an empty directory.
std::string fileFor(const Settings& v) {
  return "[Host Information]\r\nhost=" + v.host + "\r\nport=" + v.port +
         "\r\n[Telnet Application]\r\ntelnet=" + v.telnet + "\r\ntn3270=" + v.tn3270 +
         "\r\n[Image Viewer]\r\nimageviewer=" + v.viewer + "\r\ndelimage=" +
         std::to_string(v.dele) + "\r\n[Startup]\r\nnewgopher=" + std::to_string(v.newg) +
         "\r\nopenbookmark=" + std::to_string(v.book) + "\r\n";
}

const Settings kUsual{"gopher.example.org", "70", "x-terminal-emulator -e telnet", "",
                      "xdg-open", 0, 0, 0};

class ConfigDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    ASSERT_TRUE(dir.isValid());
    application = std::make_unique<TCMDLGApp>("CMDLGAP", 0, nullptr);
    application->InitInstance();
    frame = app().CALLWINDOW;
    ASSERT_NE(frame, nullptr);
    app().CGDESC = settingsPath();
    load(kUsual);
  }

  void TearDown() override {
    application.reset();
    runDeferredDeletes();
  }

  std::string settingsPath() const { return QDir(dir.path()).filePath("skein.ini").toStdString(); }

  // Chooses Configuration from the menu as the user does; the actions answer the dialog.
  void configure(std::vector<modal::Action> actions) {
    const std::size_t expected = actions.size();
    modal::Answers answers(std::move(actions));
    ASSERT_TRUE(frame->GetMenu()->Choose(cmd::Configuration));
    EXPECT_EQ(answers.used(), expected);
    EXPECT_EQ(answers.unexpected(), 0u);
    EXPECT_EQ(answers.seen().size(), 1u);
  }

  QTemporaryDir dir;
  std::unique_ptr<TCMDLGApp> application;
  TMainWindow* frame = nullptr;
};

TEST_F(ConfigDialogTest, ShowsTheSettingsItOpensWith) {
  struct Case {
    const char* name;
    Settings settings;
    bool dele, newg, book;
  };
  const std::string long259(259, 'p');
  const Case cases[] = {
      {"options off", kUsual, false, false, false},
      {"options on", {"h", "7070", "telnet", "tn3270", "feh", 1, 1, 1}, true, true, true},
      // Only 1 means on: a 2 read from the file shows as off.
      {"2 is off", {"h", "70", "t", "", "v", 2, 1, 2}, false, true, false},
      // Longer texts read from the file are shown whole; only Save cuts them.
      {"longer than the fields", {long259, "123456789", long259, long259, long259, 0, 0, 0},
       false, false, false},
  };
  for (const Case& c : cases) {
    load(c.settings);
    Shown shown;
    configure({all({record(shown), modal::press("Cancel")})});
    EXPECT_EQ(shown.caption, "Configuration") << c.name;
    EXPECT_EQ(shown.fields[config::HostId], c.settings.host) << c.name;
    EXPECT_EQ(shown.fields[config::PortId], c.settings.port) << c.name;
    EXPECT_EQ(shown.fields[config::TelnetId], c.settings.telnet) << c.name;
    EXPECT_EQ(shown.fields[config::Tn3270Id], c.settings.tn3270) << c.name;
    EXPECT_EQ(shown.fields[config::ImageViewerId], c.settings.viewer) << c.name;
    EXPECT_EQ(shown.checks[config::DeleteImagesId], c.dele) << c.name;
    EXPECT_EQ(shown.checks[config::NewGopherId], c.newg) << c.name;
    EXPECT_EQ(shown.checks[config::OpenBookmarksId], c.book) << c.name;
    EXPECT_EQ(shown.focusId, config::HostId) << c.name;
    EXPECT_EQ(current(), c.settings) << c.name;
  }
}

TEST_F(ConfigDialogTest, SaveWithNothingChangedStillWritesAllEightKeysInOrder) {
  // "delimage" at 2 shows unchecked, so an untouched Save turns it into 0.
  Settings start = kUsual;
  start.dele = 2;
  start.book = 1;
  load(start);
  configure({modal::press("Save")});
  Settings saved = start;
  saved.dele = 0;
  EXPECT_EQ(current(), saved);
  EXPECT_EQ(readFile(settingsPath()), fileFor(saved));
}

TEST_F(ConfigDialogTest, SaveTakesWhatWasTypedAndChecked) {
  struct Case {
    const char* name;
    std::vector<modal::Action> edits;
    Settings expected;
    Settings start = kUsual;
  };
  const std::string long259(259, 'v');
  const Settings everything{"gopher.quux.org", "7070", "xterm -e telnet", "x3270", "feh", 1, 1,
                            1};
  const Case cases[] = {
      {"every field",
       {typeInto(config::HostId, "gopher.quux.org"), typeInto(config::PortId, "7070"),
        typeInto(config::TelnetId, "xterm -e telnet"), typeInto(config::Tn3270Id, "x3270"),
        typeInto(config::ImageViewerId, "feh"), toggle(config::DeleteImagesId),
        toggle(config::NewGopherId), toggle(config::OpenBookmarksId)},
       everything},
      // No validation: empty texts are taken as they are.
      {"empty fields",
       {typeInto(config::HostId, ""), typeInto(config::PortId, ""),
        typeInto(config::TelnetId, ""), typeInto(config::ImageViewerId, "")},
       {"", "", "", "", "", 0, 0, 0}},
      {"a five-digit port", {typeInto(config::PortId, "43020")},
       {kUsual.host, "43020", kUsual.telnet, "", kUsual.viewer, 0, 0, 0}},
      {"a sixth port digit cannot be typed", {typeInto(config::PortId, "654321")},
       {kUsual.host, "65432", kUsual.telnet, "", kUsual.viewer, 0, 0, 0}},
      {"a pasted line end ends the text", {pasteInto(config::HostId, "gopher.example.net\r\nx")},
       {"gopher.example.net", "70", kUsual.telnet, "", kUsual.viewer, 0, 0, 0}},
      {"the host takes 254 characters", {typeInto(config::HostId, std::string(300, 'h'))},
       {std::string(254, 'h'), "70", kUsual.telnet, "", kUsual.viewer, 0, 0, 0}},
      {"non-ASCII text", {typeInto(config::ImageViewerId, "bildbetrachter-\xc3\xa4")},
       {kUsual.host, "70", kUsual.telnet, "", "bildbetrachter-\xc3\xa4", 0, 0, 0}},
      // A setting the user did not change is written back exactly as it was read, however
      // long; one the user changed is written as the field shows it.
      {"a five-digit port left alone", {},
       {kUsual.host, "43020", kUsual.telnet, "", kUsual.viewer, 0, 0, 0},
       {kUsual.host, "43020", kUsual.telnet, "", kUsual.viewer, 0, 0, 0}},
      {"longer than the fields, left alone", {},
       {long259, "123456789", long259, long259, long259, 0, 0, 0},
       {long259, "123456789", long259, long259, long259, 0, 0, 0}},
      {"Latin-1 bytes left alone", {}, {"h", "70", "caf\xe9 -e telnet", "", "v", 0, 0, 0},
       {"h", "70", "caf\xe9 -e telnet", "", "v", 0, 0, 0}},
      {"longer than the fields, shortened by the user",
       {key(config::HostId, Qt::Key_End), key(config::HostId, Qt::Key_Backspace),
        key(config::PortId, Qt::Key_End), key(config::PortId, Qt::Key_Backspace)},
       {std::string(258, 'v'), "12345678", "t", "", "v", 0, 0, 0},
       {long259, "123456789", "t", "", "v", 0, 0, 0}},
  };
  for (const Case& c : cases) {
    load(c.start);
    std::vector<modal::Action> steps = c.edits;
    steps.push_back(modal::press("Save"));
    configure({all(steps)});
    EXPECT_EQ(current(), c.expected) << c.name;
    EXPECT_EQ(readFile(settingsPath()), fileFor(c.expected)) << c.name;
  }
}

// The eight keys reach the file in one replacement of it, so a crash between two of them
// cannot leave some new and others old.
TEST_F(ConfigDialogTest, SaveReplacesTheFileOnce) {
  writeFile(settingsPath(), fileFor(kUsual));
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir.path().toLocal8Bit().constData(),
                                IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY),
            0);
  configure({all({typeInto(config::HostId, "new.example"), typeInto(config::PortId, "7071"),
                  toggle(config::OpenBookmarksId), modal::press("Save")})});
  int replacements = 0;
  int writesInPlace = 0;
  alignas(inotify_event) char buffer[8192];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* p = buffer; p < buffer + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      const std::string name = e->len > 0 ? e->name : "";
      if (name == "skein.ini" && (e->mask & IN_MOVED_TO)) ++replacements;
      if (name == "skein.ini" && (e->mask & IN_MODIFY)) ++writesInPlace;
      p += sizeof(inotify_event) + e->len;
    }
  }
  ::close(watch);
  EXPECT_EQ(replacements, 1);
  EXPECT_EQ(writesInPlace, 0);
  Settings saved = kUsual;
  saved.host = "new.example";
  saved.port = "7071";
  saved.book = 1;
  EXPECT_EQ(readFile(settingsPath()), fileFor(saved));
}

TEST_F(ConfigDialogTest, ASaveThatCannotBeWrittenIsReported) {
  app().CGDESC = QDir(dir.path()).filePath("no such folder/skein.ini").toStdString();
  modal::Answers answers({all({typeInto(config::HostId, "new.example"), modal::press("Save")}),
                          modal::press("OK")});
  ASSERT_TRUE(frame->GetMenu()->Choose(cmd::Configuration));
  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(answers.seen()[1].text, "Couldn't save file");
  EXPECT_EQ(answers.seen()[1].caption, "Sorry!");
  EXPECT_EQ(answers.unexpected(), 0u);
  EXPECT_EQ(app().GOPHHOST, "new.example") << "the settings serve this run anyway";
}

TEST_F(ConfigDialogTest, SavedValuesKeepOtherSectionsOfTheFile) {
  writeFile(settingsPath(),
            "[bookmark0]\r\nname=Floodgap\r\n[Host Information]\r\nhost=old\r\nport=71\r\n");
  configure({all({typeInto(config::HostId, "new.example"), modal::press("Save")})});
  const std::string text = readFile(settingsPath());
  EXPECT_EQ(text.rfind("[bookmark0]\r\nname=Floodgap\r\n[Host Information]\r\nhost=new.example"
                       "\r\nport=70\r\n[Telnet Application]\r\n",
                       0),
            0u)
      << text;
}

TEST_F(ConfigDialogTest, CancelEscapeAndTheCloseBoxChangeNothing) {
  const std::string before = "[Host Information]\r\nhost=kept\r\n; a comment\r\n";
  const Settings start{"kept", "70", "telnet", "", "viewer", 1, 0, 2};
  struct Case {
    const char* name;
    modal::Action leave;
  };
  const Case cases[] = {
      {"Cancel", modal::press("Cancel")},
      {"Escape in a field", key(config::PortId, Qt::Key_Escape)},
      {"Escape on a check box", key(config::NewGopherId, Qt::Key_Escape)},
      {"close box", closeBox()},
  };
  for (const Case& c : cases) {
    writeFile(settingsPath(), before);
    load(start);
    configure({all({typeInto(config::HostId, "changed"), typeInto(config::PortId, "1"),
                    typeInto(config::TelnetId, "x"), typeInto(config::Tn3270Id, "y"),
                    typeInto(config::ImageViewerId, "z"), toggle(config::DeleteImagesId),
                    toggle(config::NewGopherId), toggle(config::OpenBookmarksId), c.leave})});
    EXPECT_EQ(current(), start) << c.name;
    EXPECT_EQ(readFile(settingsPath()), before) << c.name;
  }
}

TEST_F(ConfigDialogTest, EnterSavesFromAFieldButTheFocusedCancelStillCancels) {
  struct Case {
    const char* name;
    int focus;
    bool saves;
  };
  const Case cases[] = {
      {"host field", config::HostId, true},
      {"port field", config::PortId, true},
      {"image viewer field", config::ImageViewerId, true},
      {"Cancel button", config::CancelId, false},
  };
  for (const Case& c : cases) {
    QFile::remove(QString::fromStdString(settingsPath()));
    load(kUsual);
    configure({all({typeInto(config::TelnetId, "typed"), key(c.focus, Qt::Key_Return)})});
    EXPECT_EQ(app().GOPHTELN, c.saves ? "typed" : kUsual.telnet) << c.name;
    EXPECT_EQ(QFile::exists(QString::fromStdString(settingsPath())), c.saves) << c.name;
  }
}

TEST_F(ConfigDialogTest, AnEmptySavedHostIsWhatTheNextStartReads) {
  const ScopedEnv temp("TEMP", dir.path().toStdString());
  const ScopedEnv config("XDG_CONFIG_HOME", dir.path().toStdString());
  configure({all({typeInto(config::HostId, ""), modal::press("Save")})});
  app().GOPHHOST = "stale";
  StartUp();
  ASSERT_EQ(app().CGDESC, settingsPath());
  EXPECT_EQ(app().GOPHHOST, "");  // the key exists, so its default does not apply
  EXPECT_EQ(app().GOPHPORT, "70");
}

TEST_F(ConfigDialogTest, NewGopherAsksTheSavedHostAndPort) {
  // A free port the system picks: five digits as a rule.
  auto server = std::make_unique<ScriptedServer>(ScriptedServer::Script("iHello\tfake\t(NULL)\t0\r\n"));
  ASSERT_TRUE(server->ok());
  app().sockets.receiveTimeout = std::chrono::seconds(20);
  app().sockets.connectTimeout = std::chrono::seconds(20);
  configure({all({typeInto(config::HostId, server->host()),
                  typeInto(config::PortId, server->portText()), modal::press("Save")})});
  ASSERT_EQ(app().GOPHPORT, server->portText());
  frame->Command(cmd::NewGopher);
  EXPECT_EQ(server->request(), "\r\n");
  EXPECT_EQ(server->connections(), 1u);
  EXPECT_EQ(app().HOST, server->host());
}

TEST_F(ConfigDialogTest, ClosingReleasesTheControlsAndSaveCanRunOnlyOnce) {
  for (const char* button : {"Save", "Cancel"}) {
    TDialogConfig dialog(frame, "DIALOG_1");
    EXPECT_EQ(dialog.Children().size(), 8u);
    modal::Answers answers({modal::press(button)});
    dialog.Execute();
    EXPECT_TRUE(dialog.Children().empty()) << button;
    EXPECT_EQ(dialog.ConHost, nullptr) << button;
    EXPECT_EQ(dialog.ConBook, nullptr) << button;
    // A late Save after the controls are gone changes nothing and does not crash.
    app().GOPHHOST = "after";
    dialog.HandleButton1Msg();
    EXPECT_EQ(app().GOPHHOST, "after");
  }
}

TEST(ConfigSettings, WritesTheEightKeysInTheirSectionsInOrder) {
  resetAppState();
  load({"h", "70", "t", "", "g", 1, 0, 2});
  const std::vector<SettingWrite> writes = settingsToWrite(app());
  const std::vector<std::vector<std::string>> expected = {
      {"Host Information", "host", "h"},       {"Host Information", "port", "70"},
      {"Telnet Application", "telnet", "t"},   {"Telnet Application", "tn3270", ""},
      {"Image Viewer", "imageviewer", "g"},    {"Image Viewer", "delimage", "1"},
      {"Startup", "newgopher", "0"},           {"Startup", "openbookmark", "2"},
  };
  ASSERT_EQ(writes.size(), expected.size());
  for (std::size_t i = 0; i < writes.size(); ++i)
    EXPECT_EQ((std::vector<std::string>{writes[i].section, writes[i].key, writes[i].value}),
              expected[i]);
}

}  // namespace
