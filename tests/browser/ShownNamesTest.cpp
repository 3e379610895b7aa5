// A server cannot make a name read as something else: control and direction characters in
// menu entries, window titles and documents show as visible marks, while the bytes kept and
// sent stay exactly as received.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <string>
#include <vector>

#include "browser/BrowserFixture.h"
#include "support/ScriptedServer.h"

namespace {

const std::string Override = "\xe2\x80\xae";  // right-to-left override
const std::string Isolate = "\xe2\x81\xa7";   // right-to-left isolate

TEST_F(BrowserFixture, ControlAndDirectionCharactersShowAsMarksAndTravelUnchanged) {
  const std::string name = "report" + Override + "txt.exe";
  const std::string selector = "/sel" + Override + "\x1b";
  const std::string text = "plain" + Isolate + "\x1b[2J\x07 done";
  ScriptedServer doc(ScriptedServer::Script(text + "\r\n.\r\n"));
  ASSERT_TRUE(doc.ok());
  const std::string line = "0" + name + "\t" + selector + "\t" + doc.host() + "\t" + doc.portText();
  ScriptedServer menu(ScriptedServer::Script(line + "\r\n1\x1b]0;bell\x07\t/d\th\t70\r\n.\r\n"));
  ASSERT_TRUE(menu.ok());

  TLBoxConnect* w = open('1', menu.host(), menu.portText(), "\r\n");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->menuList(), nullptr);
  // The entries and records keep the server's bytes ...
  EXPECT_EQ(entries(w), (std::vector<std::string>{"[F] " + name, "[D] \x1b]0;bell\x07"}));
  EXPECT_EQ(records(w).at(0), "0\t" + selector + "\t" + doc.host() + "\t" + doc.portText());
  // ... and the list shows marks where they would act.
  auto* view = qobject_cast<QListView*>(w->menuList()->HWindow());
  ASSERT_NE(view, nullptr);
  const auto shown = [&](int row) { return view->model()->index(row, 0).data().toString(); };
  EXPECT_EQ(shown(0), QStringLiteral(u"[F] report\u21D0txt.exe"));
  EXPECT_EQ(shown(1), QStringLiteral(u"[D] \u241B]0;bell\u2407"));

  ASSERT_GE(w->menuList()->SetSelIndex(0), 0);
  w->HandleListBox(LBN_DBLCLK);
  EXPECT_EQ(doc.request(), selector + "\r\n") << "the request goes out as the record holds it";
  const auto windows = frame->ChildWindows();
  auto* d = dynamic_cast<TLBoxConnect*>(windows.back());
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->documentView(), nullptr);
  EXPECT_EQ(d->Title, " " + name);
  ASSERT_NE(d->subWindow(), nullptr);
  EXPECT_EQ(d->subWindow()->windowTitle(), QStringLiteral(u" report\u21D0txt.exe"));
  // The Window menu lists the titles as shown.
  auto* main = qobject_cast<QMainWindow*>(frame->HWindow());
  ASSERT_NE(main, nullptr);
  QMenu* windowMenu = main->menuBar()->actions().at(4)->menu();
  ASSERT_NE(windowMenu, nullptr);
  emit windowMenu->aboutToShow();
  QStringList listed;
  for (const QAction* a : windowMenu->actions()) listed << a->text();
  EXPECT_TRUE(listed.last().endsWith(QStringLiteral(u" report\u21D0txt.exe")))
      << listed.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(d->documentView()->GetText(), text + "\r\n");
  // The document as the screen shows it, read as a screen reader reads it.
  QAccessibleInterface* shownDoc = QAccessible::queryAccessibleInterface(d->documentView()->HWindow());
  ASSERT_NE(shownDoc, nullptr);
  QAccessibleTextInterface* docText = shownDoc->textInterface();
  ASSERT_NE(docText, nullptr);
  EXPECT_EQ(docText->text(0, docText->characterCount()),
            QStringLiteral(u"plain\u2190\u241B[2J\u2407 done\n"));
}

// The characters of no width, the direction marks and the C1 controls (which a Latin-1
// name brings in from its bytes 0x80 to 0x9F) hide as well as the controls do: they show as
// marks in the list, the title, the Window menu and the document, and travel unchanged.
TEST_F(BrowserFixture, CharactersThatHideShowAsMarksEverywhereAServersTextIsShown) {
  const std::string name = "pay\xe2\x80\x8bpal\xe2\x80\x8f";  // zero width space, right-to-left mark
  const std::string text = "a\xe2\x80\x8f" "b\xef\xbb\xbf" "c\xe2\x81\xa0" "d";
  ScriptedServer doc(ScriptedServer::Script(text + "\r\n.\r\n"));
  ASSERT_TRUE(doc.ok());
  const std::string line = "0" + name + "\t/sel\t" + doc.host() + "\t" + doc.portText();
  ScriptedServer menu(ScriptedServer::Script(line + "\r\n1caf\xe9\x85\t/d\th\t70\r\n.\r\n"));
  ASSERT_TRUE(menu.ok());

  TLBoxConnect* w = open('1', menu.host(), menu.portText(), "\r\n");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->menuList(), nullptr);
  EXPECT_EQ(entries(w), (std::vector<std::string>{"[F] " + name, "[D] caf\xe9\x85"}));
  auto* view = qobject_cast<QListView*>(w->menuList()->HWindow());
  ASSERT_NE(view, nullptr);
  const auto shown = [&](int row) { return view->model()->index(row, 0).data().toString(); };
  EXPECT_EQ(shown(0), QStringLiteral(u"[F] pay\u2423pal\u21BC"));
  EXPECT_EQ(shown(1), QStringLiteral(u"[D] caf\u00E9\uFFFD"));

  ASSERT_GE(w->menuList()->SetSelIndex(0), 0);
  w->HandleListBox(LBN_DBLCLK);
  const auto windows = frame->ChildWindows();
  auto* d = dynamic_cast<TLBoxConnect*>(windows.back());
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->documentView(), nullptr);
  EXPECT_EQ(d->Title, " " + name);
  ASSERT_NE(d->subWindow(), nullptr);
  EXPECT_EQ(d->subWindow()->windowTitle(), QStringLiteral(u" pay\u2423pal\u21BC"));
  auto* main = qobject_cast<QMainWindow*>(frame->HWindow());
  ASSERT_NE(main, nullptr);
  QMenu* windowMenu = main->menuBar()->actions().at(4)->menu();
  ASSERT_NE(windowMenu, nullptr);
  emit windowMenu->aboutToShow();
  QStringList listed;
  for (const QAction* a : windowMenu->actions()) listed << a->text();
  EXPECT_TRUE(listed.last().endsWith(QStringLiteral(u" pay\u2423pal\u21BC")))
      << listed.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(d->documentView()->GetText(), text + "\r\n");
  QAccessibleInterface* shownDoc = QAccessible::queryAccessibleInterface(d->documentView()->HWindow());
  ASSERT_NE(shownDoc, nullptr);
  QAccessibleTextInterface* docText = shownDoc->textInterface();
  ASSERT_NE(docText, nullptr);
  EXPECT_EQ(docText->text(0, docText->characterCount()), QStringLiteral(u"a\u21BCb\u2423c\u2423d\n"));
}

}  // namespace
