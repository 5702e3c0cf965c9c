// Pictures of playing while editing, for the screenshot script: the controller input's menu in
// the MIDI group, controls bound to knobs with their marks, the Controllers dialog, and
// the keyboard strip holding a chord played on the computer keyboard.

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

#include "FormFixture.h"
#include "midi/EmulatedSynth.h"
#include "model/ParameterMap.h"
#include "ui/play/ControllerControls.h"
#include "ui/play/ControllersDialog.h"
#include "ui/play/KeysControls.h"
#include "ui/play/MidiLearn.h"
#include "ui/common/Preferences.h"
#include "ui/widgets/ValueBox.h"

using namespace ws;

namespace {

void Save(const QPixmap& picture, const QDir& dir, const char* name) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  picture.save(path);
  std::printf("saved %s\n", qPrintable(path));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ws::test::UseEditorLook();
  const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  QTemporaryDir preferences;
  ui::UsePreferencesFile(preferences.filePath(QStringLiteral("preferences.ini")));
  SetEditorFlavour(Flavour::AStation);

  ws::test::FormFixture f;
  f.form.show();
  f.form.activateWindow();
  if (!f.ConnectToEmulator()) return 1;
  f.rooms.controller->Choose(kEmulatedKeyboardPort);
  QTest::qWait(100);

  // The controller input's menu, open under its button.
  auto* button = f.Find<QToolButton>("BtnController");
  QTimer::singleShot(300, [&] {
    QMenu* menu = button->menu();
    if (menu == nullptr || !menu->isVisible()) return;
    QWidget* group = button->parentWidget();
    const QPoint offset = menu->pos() - group->mapToGlobal(QPoint(0, 0));
    QPixmap shot(QSize(std::max(group->width(), offset.x() + menu->width()), offset.y() + menu->height()));
    shot.fill(f.form.palette().color(QPalette::Window));
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, group->grab());
    painter.drawPixmap(offset, menu->grab());
    painter.end();
    Save(shot, dir, "controller-input.png");
    menu->close();
  });
  button->showMenu();

  // Filter Freq bound to controller 74, the keys holding a C major chord.
  ui::MidiLearn& learn = (*f.rooms.learn);
  // What the keyboard plays reaches the window through the event loop: a wait after each.
  const auto knob = [&](Bytes cc) {
    f.midi.PlayEmulatedKeyboard(cc);
    QTest::qWait(50);
  };
  learn.Learn(kProgramFields.At("udFltFreq"));
  knob({0xB0, 74, 40});
  knob({0xB0, 74, 90});
  learn.Learn(kProgramFields.At("udFltRes"));
  knob({0xB0, 71, 10});
  learn.Learn(kProgramFields.At("cbFilterType"));
  knob({0xB1, 20, 10});
  f.Find<QToolButton>("BtnKeys")->setChecked(true);
  f.Find<QWidget>("lvPrograms")->setFocus();
  for (const auto& [key, text] : {std::pair{Qt::Key_Z, "z"}, std::pair{Qt::Key_C, "c"}, std::pair{Qt::Key_B, "b"}}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
    QApplication::sendEvent(QApplication::focusWidget(), &press);
  }
  QTest::qWait(200);
  auto* box = f.Find<ui::ValueBox>("udFltFreq");
  QWidget* group = box->parentWidget();
  const QRect filter(group->mapTo(&f.form, QPoint(0, 0)), group->size());
  const QPixmap window = f.form.grab();
  Save(window.copy(filter.adjusted(-4, -4, 4, 4)), dir, "controller-learned.png");
  auto* strip = f.Find<QWidget>("KeyboardStrip");
  Save(f.form.grab(QRect(strip->mapTo(&f.form, QPoint(0, 0)) - QPoint(4, 30), QSize(strip->width() + 8, strip->height() + 36))),
       dir, "keyboard-strip.png");

  ui::ControllersDialog dialog(learn, &f.form);
  dialog.show();
  QTest::qWait(200);
  Save(dialog.grab(), dir, "controllers-dialog.png");
  return 0;
}
