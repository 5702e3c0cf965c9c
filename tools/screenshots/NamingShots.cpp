// Saves pictures of sounds that name themselves into a folder, for the screenshot script: the
// program list after a first Get All from the emulated synthesizer, each nameless row showing
// its suggested name; the list's menu with the naming commands; the Program Buffer's menu with
// "Copy as text", and the line it copied.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

#include "FormFixture.h"
#include "SavePicture.h"
#include "midi/EmulatedSynth.h"
#include "ui/librarian/ListCommands.h"
#include "ui/librarian/ProgramListView.h"

using namespace ws;

namespace {

// A menu is a window of its own: drawn onto the window where it opened.
QPixmap WithMenu(QWidget& window, QMenu& menu) {
  QPixmap picture = window.grab();
  QPainter painter(&picture);
  painter.drawPixmap(window.mapFromGlobal(menu.pos()), menu.grab());
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ws::test::UseEditorLook();
  const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  SetEditorFlavour(Flavour::AStation);

  ws::test::FormFixture f;
  if (!f.ShowWithDeviceLists()) return 1;
  f.Find<QComboBox>("cbMidiIn")->setCurrentText(kEmulatedAStationPort);
  f.Find<QComboBox>("cbMidiOut")->setCurrentText(kEmulatedAStationPort);
  QTest::mouseClick(f.Find<QPushButton>("BtnConnect"), Qt::LeftButton);
  QSignalSpy finished(&f.session.Transfers(), &Transfers::getAllFinished);
  QTest::mouseClick(f.Find<QPushButton>("BtnGetAll"), Qt::LeftButton);
  if (!finished.wait(60000)) return 1;
  f.rooms.editor->ProgramBufferToControls();
  QTest::qWait(100);
  shots::SavePicture(f.form.grab(), dir, "names-suggested-after-get-all");

  auto* list = f.Find<ui::ProgramListView>("lvPrograms");
  list->SelectRow(4);
  QMenu* menu = f.rooms.list->Menu();
  menu->popup(list->viewport()->mapToGlobal(list->visualRect(list->model()->index(4, 1)).center()));
  QTest::qWait(200);
  shots::SavePicture(WithMenu(f.form, *menu), dir, "names-list-menu");
  menu->close();

  // The Program Buffer group's own menu, as a right click on the group opens it.
  QWidget* name = f.Find<QWidget>("ebProgramName");
  QMenu& bufferMenu = *f.rooms.list->BufferMenu();
  bufferMenu.popup(name->mapToGlobal(QPoint(10, name->height())));
  QTest::qWait(200);
  shots::SavePicture(WithMenu(f.form, bufferMenu), dir, "names-copy-as-text-menu");
  bufferMenu.close();
  for (QAction* action : bufferMenu.actions()) {
    if (action->objectName() == QLatin1String("CopyBufferAsText")) action->trigger();
  }
  QTest::qWait(100);
  shots::SavePicture(f.form.grab(), dir, "names-copied-as-text");
  std::printf("copied: %s\n", qPrintable(QApplication::clipboard()->text()));
  return 0;
}
